#include "export/ranking_pdf_layout.h"

#include <algorithm>

namespace {
int trunc_of(double x) {
    return static_cast<int>(x);
}
} // namespace

int RankingPdfLayout::pages(int longest_rows) const {
    return std::max(1, (longest_rows + rows_per_pg - 1) / rows_per_pg);
}

RankingPdfLayout RankingPdfLayout::compute(const QRect &paint, int dpi, int columns, int title_font_h,
                                           int header_font_h, int row_font_h, int widest_value_advance,
                                           int space_advance) {
    RankingPdfLayout l;
    l.mx = trunc_of(0.75 * dpi);
    l.my = trunc_of(0.85 * dpi);
    l.x0 = paint.left() + l.mx;
    l.y0 = paint.top() + l.my;
    l.w = paint.width() - 2 * l.mx;
    l.h = paint.height() - 2 * l.my;
    l.title_h = title_font_h + trunc_of(0.25 * dpi);
    l.top_y = l.y0 + l.title_h + trunc_of(0.25 * dpi);
    l.col_gap = std::max(trunc_of(0.04 * l.w), trunc_of(0.35 * dpi));
    l.col_w = (l.w - (columns - 1) * l.col_gap) / columns;
    l.pos_w = trunc_of(0.22 * l.col_w);
    l.pos_team_gap = trunc_of(0.12 * l.col_w);
    l.team_w = trunc_of(0.20 * l.col_w);
    l.mid_gap = trunc_of(0.18 * l.col_w);
    // A narrow column still gets room for a four-digit negative value; the box then reaches
    // into the gap after its column and nothing else moves.
    const int min_val_w = widest_value_advance + trunc_of(0.1 * dpi);
    const int before_value = l.pos_w + l.pos_team_gap + l.team_w + l.mid_gap;
    l.val_w = std::max(l.col_w - before_value, min_val_w);
    // ...but never closer than a space to the next column's positions: "0" and "10" must not
    // read as "010". A value still too wide is drawn smaller (draw_fitted).
    l.val_w = std::min(l.val_w, l.col_w + l.col_gap - space_advance - before_value);
    l.header_h = header_font_h + trunc_of(0.1 * dpi);
    l.row_h = row_font_h + trunc_of(0.14 * dpi);
    l.first_row_y = l.top_y + l.header_h + trunc_of(0.1 * dpi);
    l.rows_per_pg = std::max(1, (l.y0 + l.h - l.first_row_y) / l.row_h);
    return l;
}
