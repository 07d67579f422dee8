#include "app/main_window.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    // Silence the image plug-ins' log lines before the toolkit starts.
    qputenv("QT_LOGGING_RULES", "qt.gui.imageio.*=false");
    QApplication app(argc, argv);
    MainWindow window;
    window.showMaximized();
    return app.exec();
}
