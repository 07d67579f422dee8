#include "app/main_window.h"

#include <QPrinter>

// Stand-ins until the board and the export are built.
std::vector<RankingColumn> MainWindow::_build_ranking_columns() const { return {}; }
void MainWindow::_rebuild_ranking_trial() {}
void MainWindow::_rebuild_ranking_basic() {}
void MainWindow::_rebuild_ranking_regularity() {}
void MainWindow::_rebuild_ranking_total() {}
void MainWindow::_refresh_board() {}
void MainWindow::print_ranking_pdf_dialog() {}
void MainWindow::print_ranking_pdf(QPrinter *) {}
