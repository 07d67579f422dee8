#include "app/main_window.h"
#include "model/replacing_file.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // Silence the image plug-ins' log lines before the toolkit starts.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio.*=false");
    // A file-size limit then fails the save with its reason instead of ending the session.
    report_file_size_limit_as_error();
    QApplication app(argc, argv);
    MainWindow window;
    window.showMaximized();
    return app.exec();
}
