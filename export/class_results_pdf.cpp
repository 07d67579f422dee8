/*
 * Draws result tables onto a printer, page by page. The columns are chosen from the enabled
 * criteria, then one Layout is computed from the page size and the font heights and shared by all
 * pages. Each table is split into runs of rows_per_page rows, and every page repeats the title,
 * heading, column headers and footer. The page total is summed before drawing, since the footer of
 * the first page already needs it.
 */
#include "export/class_results_pdf.h"

#include "model/clock.h"
#include "model/value_text.h"
#include "style/look.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("ClassResultsPdf", text);
}

// Where everything goes, in device pixels at the printer's resolution.
struct Layout {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    int title_h = 0, heading_h = 0, header_h = 0, row_h = 0;
    int first_row_y = 0;
    int rows_per_page = 1;
    int pad = 0;
    std::vector<int> column_x; ///< left edge of each column, and the right edge of the last at the end

    // Rounds up, and gives an empty table one page so that its heading still appears. With 20 rows
    // a page, 45 rows make (45 + 19) / 20 = 3 pages.
    int pages(size_t rows) const { return std::max(1, int((int(rows) + rows_per_page - 1) / rows_per_page)); }
};

enum Align { Left, Right };

struct Column {
    QString header;
    double share; ///< of the table's width
    Align align;
};

// The order here must match row_texts, because headers and cells are paired by index.
std::vector<Column> table_columns(const ClassResults &results) {
    std::vector<Column> columns{{tr("Pos."), 0.05, Right},
                                {tr("N."), 0.06, Right},
                                {tr("Equipaggio"), 0.28, Left},
                                {tr("Auto"), 0.22, Left}};
    // The four fixed columns take 0.61 of the width; the criteria and the total share the
    // remaining 0.39 equally. With five criteria each gets 0.39 / 6 = 0.065.
    const double value_share = 0.39 / double(results.criteria.size() + 1);
    for (const QString &title : results.criteria)
        // The headings the board shows, in the same translation.
        columns.push_back(
            {QCoreApplication::translate("RankingPage", title.toUtf8().constData()), value_share, Right});
    columns.push_back({tr("Totale"), value_share, Right});
    return columns;
}

// Measures the fonts against the printer, so heights come out in its pixels and not in the
// screen's. The fonts passed must be those used for drawing, or rows would overlap or leave gaps.
Layout layout_for(QPrinter *printer, const std::vector<Column> &columns, const QFont &title_font,
                  const QFont &heading_font, const QFont &header_font, const QFont &row_font) {
    const int dpi = printer->resolution();
    const QRect paint = printer->pageLayout().paintRectPixels(dpi);
    Layout l;
    const int mx = int(0.75 * dpi);
    const int my = int(0.85 * dpi);
    l.x0 = paint.left() + mx;
    l.y0 = paint.top() + my;
    l.w = paint.width() - 2 * mx;
    l.h = paint.height() - 2 * my;
    l.title_h = QFontMetrics(title_font, printer).height() + int(0.15 * dpi);
    l.heading_h = QFontMetrics(heading_font, printer).height() + int(0.2 * dpi);
    l.header_h = QFontMetrics(header_font, printer).height() + int(0.1 * dpi);
    l.row_h = QFontMetrics(row_font, printer).height() + int(0.1 * dpi);
    // The extra 0.05 inch leaves room for the rule under the headers: 15 pixels at 300 dpi, for a
    // rule of 3.
    l.first_row_y = l.y0 + l.title_h + l.heading_h + l.header_h + int(0.05 * dpi);
    // Whole rows only; the minimum of 1 keeps the division in pages() valid and the page loop
    // advancing on a very small page.
    l.rows_per_page = std::max(1, (l.y0 + l.h - l.first_row_y) / l.row_h);
    l.pad = int(0.04 * dpi);
    // Kept as a double so that rounding does not add up from column to column; only the stored
    // edges are cut to whole pixels.
    double x = l.x0;
    for (const Column &c : columns) {
        l.column_x.push_back(int(x));
        x += c.share * l.w;
    }
    // The last edge is set from the table width itself, not from the sum of shares, so the right
    // column ends flush with the rule and the shading.
    l.column_x.push_back(l.x0 + l.w);
    return l;
}

// One line in its box; a text too wide is drawn smaller, never cut (a number must not lose a digit).
void draw_fitted(QPainter &p, const QRect &box, int flags, const QString &text) {
    const QFont normal = p.font();
    const FittedText fitted = fit_text(normal, text, box.width(), MIN_PRINT_PT, p.device());
    p.setFont(fitted.font);
    p.drawText(box, flags | Qt::AlignVCenter | Qt::TextSingleLine, fitted.text);
    // The smaller font must not leak into the next cell, which is fitted from the painter's
    // current font.
    p.setFont(normal);
}

void draw_cell(QPainter &p, const Layout &l, size_t column, int y, int height, Align align,
               const QString &text) {
    const QRect box(l.column_x[column] + l.pad, y, l.column_x[column + 1] - l.column_x[column] - 2 * l.pad,
                    height);
    draw_fitted(p, box, align == Left ? Qt::AlignLeft : Qt::AlignRight, text);
}

QString heading_of(const ResultTable &table) {
    switch (table.kind) {
    case ResultTable::OneClass:
        return tr("Classe %1").arg(table.crew_class);
    case ResultTable::NoClass:
        return tr("Senza classe");
    case ResultTable::WholeEvent:
        break;
    }
    return tr("Classifica generale");
}

// Gives one text per column of table_columns: four fixed ones, one per criterion, then the total.
// row.criteria must hold a value for each entry of results.criteria, in the same order.
std::vector<QString> row_texts(const ResultRow &row, const ClassResults &results) {
    std::vector<QString> texts{QString::number(row.position), row.team, crew_names(row.entry), row.entry.car};
    for (size_t i = 0; i < results.criteria.size(); ++i)
        texts.push_back(ranking_value_text(results.criteria[i], row.criteria[i]));
    texts.push_back(ranking_value_text(QStringLiteral("RANKING"), row.total));
    return texts;
}

} // namespace

bool draw_class_results_pdf(QPrinter *printer, const QString &title, const ClassResults &results,
                            const PdfEventNotes &notes) {
    QPainter p;
    if (!p.begin(printer))
        return false;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const QFont title_font = pdf_title_font();
    const QFont heading_font = pdf_header_font();
    QFont header_font = pdf_row_font();
    header_font.setBold(true);
    const QFont row_font = pdf_row_font();
    QFont footer_font = pdf_row_font();
    footer_font.setPointSizeF(footer_font.pointSizeF() * 0.75);
    const std::vector<Column> columns = table_columns(results);
    const Layout l = layout_for(printer, columns, title_font, heading_font, header_font, row_font);
    // A hundredth of an inch, and at least one pixel so that the line never vanishes at a low
    // resolution.
    const int rule = std::max(1, printer->resolution() / 100);

    int pages = 0;
    // Uses the same l.pages() as the drawing loop below, so "pagina %1 di %2" ends with both
    // numbers equal.
    for (const ResultTable &table : results.tables)
        pages += l.pages(table.rows.size());
    // "YYYY-MM-DDTHH:MM:SS" of the clock, shown as the operator reads a date.
    const QString exported_at =
        QDateTime::fromString(now_iso_seconds(), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));

    const QString footer_note = pdf_footer_note(notes);
    const QString stamp =
        notes.protest.isEmpty() ? notes.stamp : notes.stamp + QStringLiteral("  \u00b7  ") + notes.protest;
    int page = 0;
    for (const ResultTable &table : results.tables) {
        const int table_pages = l.pages(table.rows.size());
        for (int tp = 0; tp < table_pages; ++tp) {
            // begin() already opened the first page, so newPage() is called only from the second
            // on. After the increment, page is the number printed in the footer.
            if (page++ > 0)
                printer->newPage();
            // Set again on each page because the footer of the page before left its own ink in the
            // painter.
            p.setPen(PDF_INK);
            p.setFont(title_font);
            draw_fitted(p, QRect(l.x0, l.y0, l.w, l.title_h), Qt::AlignHCenter, title);
            p.setFont(heading_font);
            if (stamp.isEmpty()) {
                draw_fitted(p, QRect(l.x0, l.y0 + l.title_h, l.w, l.heading_h), Qt::AlignLeft,
                            heading_of(table));
            } else {
                // The heading keeps the left half of the line, the results' state the right.
                draw_fitted(p, QRect(l.x0, l.y0 + l.title_h, l.w / 2, l.heading_h), Qt::AlignLeft,
                            heading_of(table));
                QFont stamp_font = heading_font;
                stamp_font.setPointSizeF(heading_font.pointSizeF() * 0.6);
                p.setFont(stamp_font);
                // The width is what the left half leaves over, so an odd l.w loses no pixel: 1001
                // splits into 500 and 501.
                draw_fitted(p, QRect(l.x0 + l.w / 2, l.y0 + l.title_h, l.w - l.w / 2, l.heading_h),
                            Qt::AlignRight, stamp);
            }

            const int header_y = l.y0 + l.title_h + l.heading_h;
            p.setFont(header_font);
            for (size_t c = 0; c < columns.size(); ++c)
                draw_cell(p, l, c, header_y, l.header_h, columns[c].align, columns[c].header);
            p.fillRect(QRect(l.x0, header_y + l.header_h, l.w, rule), PDF_INK);

            p.setFont(row_font);
            const size_t from = size_t(tp) * size_t(l.rows_per_page);
            // The last page stops at the table's end: 45 rows at 20 a page give rows 40 to 44 on
            // the third page, and an empty table gives none.
            const size_t to = std::min(table.rows.size(), from + size_t(l.rows_per_page));
            for (size_t r = from; r < to; ++r) {
                const int y = l.first_row_y + int(r - from) * l.row_h;
                // Counted on the row's index in the table, so the alternation carries on over a
                // page break. The shade is painted before the texts, which it would otherwise
                // cover.
                if (r % 2 == 1) // every other row shaded, to follow a row across the page
                    p.fillRect(QRect(l.x0, y, l.w, l.row_h), QColor(0xee, 0xee, 0xee));
                const std::vector<QString> texts = row_texts(table.rows[r], results);
                for (size_t c = 0; c < columns.size(); ++c)
                    draw_cell(p, l, c, y, l.row_h, columns[c].align, texts[c]);
            }

            p.setFont(footer_font);
            p.setPen(PDF_FOOTER_INK);
            // Lies below the table area, a tenth of an inch into the bottom margin, so a full page
            // of rows does not reach it. The export time, the note and the page number share this
            // one box and differ only in alignment.
            const QRect footer(l.x0, l.y0 + l.h + int(0.1 * printer->resolution()), l.w,
                               QFontMetrics(footer_font, printer).height());
            p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       tr("Esportato il %1").arg(exported_at));
            p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                       tr("pagina %1 di %2").arg(page).arg(pages));
            if (!footer_note.isEmpty())
                p.drawText(footer, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, footer_note);
        }
    }
    // False here means that painting began but could not be finished.
    return p.end();
}
