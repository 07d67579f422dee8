#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

/// Installs the program's translation for locale, ve-zuvuzid_<language>.qm from a translations
/// folder among the data folders (beside the program first, then the installed data folder), and
/// the toolkit's own translation of its dialogs in the window's language: the program's
/// translation's when one was found, else Italian, the language of the texts written in the code.
/// The translators belong to app. True when the program's own translation was found.
bool install_translations(QCoreApplication &app, const QString &program_dir,
                          const QLocale &locale = QLocale());
