#pragma once

#include <QRect>

/// Where everything of the ranking PDF goes, in device pixels at the printer's resolution.
struct RankingPdfLayout {
    int mx = 0, my = 0; ///< margins inside the paint rectangle
    int x0 = 0, y0 = 0, w = 0, h = 0;
    int title_h = 0;
    int top_y = 0; ///< top of the header row
    int col_gap = 0;
    int col_w = 0;
    int pos_w = 0, pos_team_gap = 0, team_w = 0, mid_gap = 0, val_w = 0;
    int header_h = 0;
    int row_h = 0;
    int first_row_y = 0;
    int rows_per_pg = 1;

    /// Left edge of column i (0 = RANKING).
    int cx(int i) const { return x0 + i * (col_w + col_gap); }
    /// Pages needed for a longest column of this many rows; at least one.
    int pages(int longest_rows) const;

    /// Font heights and the advance of "−9999,9" are measured by the caller on the printer.
    /// space_advance, the width of a space in the row font, is what a value keeps clear of the
    /// next column.
    static RankingPdfLayout compute(const QRect &paint, int dpi, int columns, int title_font_h,
                                    int header_font_h, int row_font_h, int widest_value_advance,
                                    int space_advance = 0);
};
