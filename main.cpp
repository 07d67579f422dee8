#include "app/main_window.h"
#include "app/translation.h"
#include "model/replacing_file.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[]) {
    // Silence the image plug-ins' log lines before the toolkit starts.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio.*=false");
    // A file-size limit then fails the save with its reason instead of ending the session.
    report_file_size_limit_as_error();
    QApplication app(argc, argv);
    // The names give the program its own standard folders and window class (matched by the desktop
    // entry's StartupWMClass; the desktop file name is the window's id on Wayland); the trial values
    // keep their own store, named where they are saved. (The toolkit's file dialog keeps its
    // history in QtProject.conf whatever these names are.)
    QCoreApplication::setOrganizationName(QStringLiteral("VE_Zuvuzid"));
    QCoreApplication::setApplicationName(QStringLiteral("ve-zuvuzid"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VZ_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vezuvuzid.VeZuvuzid"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/ve-zuvuzid-256.png")));
    // One event file may be given, as the desktop does for a file opened with the program.
    const QStringList files = QCoreApplication::arguments().mid(1);
    if (files.size() > 1) {
        std::fputs("Uso: ve-zuvuzid [FILE]\n", stderr);
        return 2;
    }
    // Before the first widget, so that every text is taken from the translation.
    install_translations(app, QCoreApplication::applicationDirPath());
    MainWindow window;
    window.showMaximized();
    // Opened once the window is up, exactly as OPEN… opens the file chosen in its dialog.
    if (!files.isEmpty()) {
        const QString path = QFileInfo(files.front()).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, path] { window.open_db_file(path); });
    }
    // Lets the package test see the installed program come up and then leave on its own.
    if (qEnvironmentVariableIsSet("VZ_QUIT_AFTER_START"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
