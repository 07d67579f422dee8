#pragma once

#include "model/ranking.h"

#include <QString>

class QPrinter;

/// Draws the ranking columns onto a prepared printer (landscape, 300 dpi, PDF output):
/// title and column headers on every page, rows continued over as many pages as needed.
/// title is the event title, or "Ranking" when the event has none.
void draw_ranking_pdf(QPrinter *printer, const QString &title, const std::vector<RankingColumn> &columns);
