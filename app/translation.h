#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

/// Installs the program's translation for locale, ve-zuvuzid_<language>.qm from a translations
/// folder among the data folders (beside the program first, then the installed data folder), and
/// the toolkit's own for its dialogs. The translators belong to app. True when the program's own
/// translation was found; without one every text stays as written in the code.
bool install_translations(QCoreApplication &app, const QString &program_dir,
                          const QLocale &locale = QLocale());
