#include "export/ranking_pdf.h"

#include "export/ranking_pdf_layout.h"
#include "model/clock.h"
#include "model/event_document.h"
#include "model/value_text.h"
#include "style/look.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {
constexpr int ONE_LINE_CENTRED = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

// Draws text in its box on one line. A text wider than its box (a long title or team key, a
// position from 1000 on) is drawn in a smaller size of the same font instead of being cut, which
// would show another number: "1234" must never read as "123".
void draw_fitted(QPainter &p, const QRect &box, int flags, const QString &text) {
    const QFont normal = p.font();
    const FittedText fitted = fit_text(normal, text, box.width(), MIN_PRINT_PT, p.device());
    p.setFont(fitted.font);
    p.drawText(box, flags | Qt::TextSingleLine, fitted.text);
    p.setFont(normal);
}

// Under the rows, in the bottom margin: when the rankings were taken, and where this page stands.
void draw_footer(QPainter &p, const RankingPdfLayout &l, const QString &exported_at, int page, int pages) {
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
    p.setFont(normal);
}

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

bool draw_ranking_pdf(QPrinter *printer, const QString &title, const std::vector<RankingColumn> &columns) {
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
    const QString exported_at = now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    draw_title(p, l, title_font, title);
    const int pages = l.pages(longest);
    for (int pg = 0; pg < pages; ++pg) {
        if (pg > 0) {
            printer->newPage();
            draw_title(p, l, title_font, title);
        }
        draw_footer(p, l, exported_at, pg + 1, pages);
        p.setFont(header_font);
        p.setPen(PDF_INK);
        for (int ci = 0; ci < int(columns.size()); ++ci)
            draw_fitted(p, QRect(l.cx(ci), l.top_y, l.col_w, l.header_h), ONE_LINE_CENTRED,
                        // The headings the board shows, in the same translation.
                        QCoreApplication::translate(
                            "RankingPage", columns[static_cast<size_t>(ci)].title.toUtf8().constData()));

        p.setFont(row_font);
        const int start = pg * l.rows_per_pg;
        const int end = std::min(start + l.rows_per_pg, longest);
        for (int ci = 0; ci < int(columns.size()); ++ci) {
            const RankingColumn &col = columns[static_cast<size_t>(ci)];
            const int cx = l.cx(ci);
            const int team_x = cx + l.pos_w + l.pos_team_gap;
            const int value_x = team_x + l.team_w + l.mid_gap;
            const int col_end = std::min(end, int(col.rows.size()));
            for (int idx = start; idx < col_end; ++idx) {
                const RankingRow &row = col.rows[static_cast<size_t>(idx)];
                const int y = l.first_row_y + (idx - start) * l.row_h;
                p.setPen(PDF_INK);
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
    return p.end();
}
