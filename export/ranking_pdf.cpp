#include "export/ranking_pdf.h"

// Stand-in until the PDF writer is built.
void draw_ranking_pdf(QPrinter *, const QString &, const std::vector<RankingColumn> &) {}
