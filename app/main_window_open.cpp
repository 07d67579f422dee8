#include "app/main_window.h"

// Stand-ins until opening a saved event is built.
void MainWindow::open_db_dialog() {}
void MainWindow::_migrate_db() {}
