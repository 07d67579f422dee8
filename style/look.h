#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPaintDevice;

// The colours and type drawn outside the style sheet: the ranking rows, on screen and in the PDF
// alike, and the labels that the sheet's selectors cannot reach. Qt Gui only, so that the PDF
// export shares them without the window's widgets.

inline const QColor POSITION_COLOR(0xe6, 0xe6, 0xe6); ///< a board position (light grey)
inline const QColor TEAM_COLOR(0x1d, 0xb9, 0x54);     ///< a team key (green), board and PDF
inline const QColor VALUE_COLOR(0xff, 0x3b, 0x30);    ///< a value (red), board and PDF
inline const QColor PDF_INK(0, 0, 0);                 ///< PDF title, headers and positions
inline const QColor PDF_FOOTER_INK(0x55, 0x55, 0x55); ///< PDF page footer
/// Text of labels that the style sheet cannot reach through a selector (the root's text colour).
inline const QColor PLAIN_TEXT_COLOR(0xbf, 0xff, 0xbf);

/// Board row fonts at their full size.
QFont board_position_font();
QFont board_team_font();
QFont board_value_font();
/// PDF fonts.
QFont pdf_title_font();
QFont pdf_header_font();
QFont pdf_row_font();

/// Below this a shrunk text is no longer readable on a projected board: a text still too wide at
/// this size is elided instead.
constexpr double MIN_READABLE_PT = 8.0;
/// The same limit on paper.
constexpr double MIN_PRINT_PT = 5.0;

/// f at scale times its point size; exactly f at scale 1, so the full-size look stays the same.
QFont scaled_font(const QFont &f, double scale);

/// A text and the font to draw it with in a box width pixels wide on device.
struct FittedText {
    QFont font;
    QString text;
};
/// font and text when the text fits; else the same font made as much smaller as needed, never
/// below min_pt; at min_pt a text still too wide is elided at its end with "…", so it is never
/// silently cut.
FittedText fit_text(const QFont &font, const QString &text, int width, double min_pt,
                    const QPaintDevice *device);
