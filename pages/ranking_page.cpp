#include "pages/ranking_page.h"

// Stand-in until the board is built.
RankingPage::RankingPage(QWidget *parent)
    : QWidget(parent)
{
}

void RankingPage::set_column(const QString &, const std::vector<RankingRow> &) {}
void RankingPage::clear_all() {}
