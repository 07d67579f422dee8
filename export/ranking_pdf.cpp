/*
 * Draws the ranking columns as PDF pages on a QPrinter. setup_ranking_printer() must run first,
 * because draw_ranking_pdf() reads the resolution and the page layout back from the printer. The
 * geometry is then computed once, from fonts measured on that printer, and every page uses it for
 * title, stamp, footer, headers and its own slice of the rows. The drawing helpers share one
 * painter and leave their pen set on it, so each piece of text picks its colour before it is
 * drawn.
 */
#include "export/ranking_pdf.h"

#include "export/ranking_pdf_layout.h"
#include "model/clock.h"
#include "model/event_document.h"
#include "model/results_issue.h"
#include "model/value_text.h"
#include "style/look.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int ONE_LINE_CENTRED = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

// Draws text in its box on one line. A text wider than its box (a long title or team key, a
// position from 1000 on) is drawn in a smaller size of the same font instead of being cut, which
// would show another number: "1234" must never read as "123".
void draw_fitted(QPainter &p, const QRect &box, int flags, const QString &text) {
    const QFont normal = p.font();
    // Measured on the painter's own device: the box is in printer pixels, and widths taken at
    // screen resolution would make a text seem to fit when it does not. The old font comes back
    // afterwards, so one shrunk cell does not shrink the next.
    const FittedText fitted = fit_text(normal, text, box.width(), MIN_PRINT_PT, p.device());
    p.setFont(fitted.font);
    p.drawText(box, flags | Qt::TextSingleLine, fitted.text);
    p.setFont(normal);
}

// Under the rows, in the bottom margin: when the rankings were taken, of which event and in which
// state, and where this page stands.
void draw_footer(QPainter &p, const RankingPdfLayout &l, const QString &exported_at, const QString &note,
                 int page, int pages) {
    const QFont normal = p.font();
    QFont font = pdf_row_font();
    font.setPointSizeF(font.pointSizeF() * 0.75);
    p.setFont(font);
    p.setPen(PDF_FOOTER_INK);
    const QRect box(l.x0, l.y0 + l.h + l.my / 8, l.w, QFontMetrics(font, p.device()).height());
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QCoreApplication::translate("RankingPdf", "Esportato il %1").arg(exported_at));
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QCoreApplication::translate("RankingPdf", "pagina %1 di %2").arg(page).arg(pages));
    if (!note.isEmpty())
        p.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, note);
    p.setFont(normal);
}

// In the space between the title and the headers, so that nothing of the rankings moves.
void draw_stamp(QPainter &p, const RankingPdfLayout &l, const PdfEventNotes &notes) {
    // The protest time is only an addition to the stamp: without a stamp it is not drawn either.
    if (notes.stamp.isEmpty())
        return;
    const QFont normal = p.font();
    QFont font = pdf_header_font();
    font.setPointSizeF(font.pointSizeF() * 0.6);
    p.setFont(font);
    p.setPen(PDF_INK);
    const QString text =
        notes.protest.isEmpty() ? notes.stamp : notes.stamp + u"  \u00b7  "_s + notes.protest;
    // The box is exactly the gap that compute() leaves between title and headers, a quarter of an
    // inch: 75 pixels at 300 dpi.
    draw_fitted(p, QRect(l.x0, l.y0 + l.title_h, l.w, l.top_y - l.y0 - l.title_h), ONE_LINE_CENTRED, text);
    p.setFont(normal);
}

// Leaves the title font set on the painter, unlike draw_footer() and draw_stamp(); the page loop
// selects the header and row fonts itself before it needs them.
void draw_title(QPainter &p, const RankingPdfLayout &l, const QFont &font, const QString &title) {
    p.setFont(font);
    p.setPen(PDF_INK);
    draw_fitted(p, QRect(l.x0, l.y0, l.w, l.title_h), ONE_LINE_CENTRED, title);
}
} // namespace

void setup_ranking_printer(QPrinter *printer, const QString &file_name) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file_name);
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setResolution(300);
    printer->setFullPage(false);
}

QString ranking_pdf_title(const Json &db) {
    return event_title(db, QCoreApplication::translate("RankingPdf", "Ranking"));
}

PdfEventNotes pdf_event_notes(const Json &db) {
    // The values go in by position and are all strings, so the compiler would not notice a swap:
    // keep the order of the fields in PdfEventNotes.
    return {shown_event_date(db), results_stamp(db), protest_deadline_text(db)};
}

// The protest time is left out here, as it stands under the title. With neither date nor stamp the
// result is empty and draw_footer() skips the middle text.
QString pdf_footer_note(const PdfEventNotes &notes) {
    QStringList parts;
    if (!notes.event_date.isEmpty())
        parts << QCoreApplication::translate("RankingPdf", "Evento del %1").arg(notes.event_date);
    if (!notes.stamp.isEmpty())
        parts << notes.stamp;
    return parts.join(u"  \u00b7  "_s);
}

// Needs at least one column, since the layout divides the width by their number. Columns without
// rows are fine and give one page with title and headers.
bool draw_ranking_pdf(QPrinter *printer, const QString &title, const std::vector<RankingColumn> &columns,
                      const PdfEventNotes &notes) {
    QPainter p;
    if (!p.begin(printer))
        return false;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);

    const int dpi = printer->resolution();
    const QFont title_font = pdf_title_font();
    const QFont header_font = pdf_header_font();
    const QFont row_font = pdf_row_font();
    const QFontMetrics row_fm(row_font, printer);
    const RankingPdfLayout l = RankingPdfLayout::compute(
        printer->pageLayout().paintRectPixels(dpi), dpi, int(columns.size()),
        QFontMetrics(title_font, printer).height(), QFontMetrics(header_font, printer).height(),
        row_fm.height(), row_fm.horizontalAdvance(QStringLiteral("\u22129999,9")),
        row_fm.horizontalAdvance(u' '));

    int longest = 0;
    for (const RankingColumn &c : columns)
        longest = std::max(longest, int(c.rows.size()));

    // "YYYY-MM-DDTHH:MM:SS" of the clock, shown as the operator reads a date.
    const QDateTime now = QDateTime::fromString(now_iso_seconds(), Qt::ISODate);
    // Taken once before the page loop, so that all pages carry the same time however long the
    // drawing takes.
    const QString exported_at = now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString footer_note = pdf_footer_note(notes);
    draw_title(p, l, title_font, title);
    draw_stamp(p, l, notes);
    const int pages = l.pages(longest);
    for (int pg = 0; pg < pages; ++pg) {
        // begin() has already opened the first page, and its title and stamp are drawn above;
        // calling newPage() for it too would leave a page without rankings in front.
        if (pg > 0) {
            printer->newPage();
            draw_title(p, l, title_font, title);
            draw_stamp(p, l, notes);
        }
        draw_footer(p, l, exported_at, footer_note, pg + 1, pages);
        p.setFont(header_font);
        p.setPen(PDF_INK);
        for (int ci = 0; ci < int(columns.size()); ++ci)
            draw_fitted(p, QRect(l.cx(ci), l.top_y, l.col_w, l.header_h), ONE_LINE_CENTRED,
                        // The headings the board shows, in the same translation.
                        QCoreApplication::translate(
                            "RankingPage", columns[static_cast<size_t>(ci)].title.toUtf8().constData()));

        p.setFont(row_font);
        // With 20 rows per page and a longest column of 45, there are 3 pages, and the second (pg
        // 1) takes the indexes 20 to 39.
        const int start = pg * l.rows_per_pg;
        const int end = std::min(start + l.rows_per_pg, longest);
        for (int ci = 0; ci < int(columns.size()); ++ci) {
            const RankingColumn &col = columns[static_cast<size_t>(ci)];
            const int cx = l.cx(ci);
            const int team_x = cx + l.pos_w + l.pos_team_gap;
            const int value_x = team_x + l.team_w + l.mid_gap;
            // Columns may differ in length. One with 12 rows has col_end 12 on a second page
            // starting at 20, so the loop draws nothing and only its header stands there.
            const int col_end = std::min(end, int(col.rows.size()));
            for (int idx = start; idx < col_end; ++idx) {
                const RankingRow &row = col.rows[static_cast<size_t>(idx)];
                const int y = l.first_row_y + (idx - start) * l.row_h;
                p.setPen(PDF_INK);
                // The position is the index in the whole column plus one: it runs on across pages,
                // and equal values still get different numbers.
                draw_fitted(p, QRect(cx, y, l.pos_w, l.row_h), Qt::AlignRight | Qt::AlignVCenter,
                            QString::number(idx + 1));
                p.setPen(TEAM_COLOR);
                draw_fitted(p, QRect(team_x, y, l.team_w, l.row_h), Qt::AlignLeft | Qt::AlignVCenter,
                            row.team);
                p.setPen(VALUE_COLOR);
                draw_fitted(p, QRect(value_x, y, l.val_w, l.row_h), Qt::AlignRight | Qt::AlignVCenter,
                            ranking_value_text(col.title, row));
            }
        }
    }
    // Success here does not prove that the file is complete; write_checked_pdf() reads it back for
    // that.
    return p.end();
}
