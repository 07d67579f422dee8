#include "app/translation.h"

#include "app/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool install_translations(QCoreApplication &app, const QString &program_dir, const QLocale &locale) {
    QLocale window_language(QLocale::Italian, QLocale::Italy);
    bool found = false;
    for (const QString &folder : data_folders(program_dir)) {
        auto *own = new QTranslator(&app);
        if (own->load(locale, QStringLiteral("ve-zuvuzid"), QStringLiteral("_"),
                      QDir(folder).filePath(QStringLiteral("translations")))) {
            QCoreApplication::installTranslator(own);
            window_language = own->language().isEmpty() ? locale : QLocale(own->language());
            found = true;
            break;
        }
        delete own;
    }

    // The toolkit's texts (standard buttons, file dialog) in the same language as the window's, so
    // that "Sì" and "No" stand under an Italian question; where Qt's translation for it is not
    // installed they stay in English.
    auto *toolkit = new QTranslator(&app);
    if (toolkit->load(window_language, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    return found;
}
