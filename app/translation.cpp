#include "app/translation.h"

#include "app/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

bool install_translations(QCoreApplication &app, const QString &program_dir, const QLocale &locale) {
    // The toolkit's texts (file dialog, standard buttons) follow the locale where Qt's own
    // translations are installed; a missing one leaves them in English.
    auto *toolkit = new QTranslator(&app);
    if (toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;

    for (const QString &folder : data_folders(program_dir)) {
        auto *own = new QTranslator(&app);
        if (own->load(locale, QStringLiteral("ve-zuvuzid"), QStringLiteral("_"),
                      QDir(folder).filePath(QStringLiteral("translations")))) {
            QCoreApplication::installTranslator(own);
            return true;
        }
        delete own;
    }
    return false;
}
