/*
 * Lays score sheets out as PDF pages. draw_score_sheets opens the painter and hands each sheet to
 * one SheetPainter, which writes the page head, the sections row by row, the signatures and the
 * footer. A shared vertical position moves down as blocks are drawn, and a block that would cross
 * the body's lower limit first closes the page and opens a continuation. Lengths are in printer
 * pixels worked out once from the resolution, so the printer must be set up before drawing starts.
 */
#include "export/score_sheet_pdf.h"

#include "model/clock.h"
#include "style/look.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

QFont sized(QFont font, double pt) {
    font.setPointSizeF(pt);
    return font;
}

// Writes a sheet from top to bottom, starting a new page where the next block would not fit.
class SheetPainter {
public:
    // The resolution is read only here. At 300 dpi the margin is 150 pixels (half an inch) and the
    // gap 25.
    SheetPainter(QPainter &p, QPrinter *printer)
        : m_p(p)
        , m_printer(printer) {
        const int dpi = printer->resolution();
        const QRect paint = printer->pageLayout().paintRectPixels(dpi);
        const int margin = dpi / 2;
        m_area = paint.adjusted(margin, margin, -margin, -margin);
        // Metrics are taken against the printer, so heights come out in its pixels rather than the
        // screen's. The extra tenth of an inch leaves room for the gap above the footer text.
        m_footer_h = QFontMetrics(footer_font(), printer).height() + dpi / 10;
        m_gap = dpi / 12;
        // Read once, so every page of every sheet in one run bears the same print time.
        const QString now = now_iso_seconds();
        m_printed_at = QDateTime::fromString(now, Qt::ISODate).toString(u"dd/MM/yyyy HH:mm:ss"_s);
    }

    void sheet(const ScoreSheet &s, bool first) {
        m_sheet = &s;
        // Beginning to paint has already opened the first page; another newPage() there would
        // leave a blank one in front.
        if (!first)
            m_printer->newPage();
        // Page numbers start again with each sheet, since each is a document of its own.
        m_page = 1;
        page_head(false);
        for (const SheetSection &section : s.sections) {
            heading(section.heading);
            for (const SheetRow &row : section.rows)
                line(row);
            m_y += m_gap;
        }
        signatures();
        footer();
    }

private:
    static QFont footer_font() { return sized(pdf_row_font(), 8); }
    QFont body_font() const { return sized(pdf_row_font(), 10); }
    // The lowest point the body may reach; the strip below it is kept for the footer.
    int bottom() const { return m_area.bottom() - m_footer_h; }

    void centred(const QFont &font, const QString &text) {
        m_p.setFont(font);
        // The height comes from the font asked for, not the fitted one, so a long title takes the
        // same vertical space as a short one.
        const int h = QFontMetrics(font, m_printer).height();
        const FittedText fitted = fit_text(font, text, m_area.width(), MIN_PRINT_PT, m_printer);
        m_p.setFont(fitted.font);
        m_p.drawText(QRect(m_area.left(), m_y, m_area.width(), h), Qt::AlignCenter | Qt::TextSingleLine,
                     fitted.text);
        m_y += h;
    }

    // Title, crew, event date and the results' state: the sheet stands on its own on every page.
    void page_head(bool continued) {
        m_p.setPen(PDF_INK);
        m_y = m_area.top();
        centred(pdf_title_font(), m_sheet->title);
        centred(sized(pdf_header_font(), 13),
                continued ? QCoreApplication::translate("ScoreSheet", "%1 (segue)").arg(m_sheet->crew)
                          : m_sheet->crew);
        // Without a date the stamp stands alone, with no separator before it.
        QStringList notes;
        if (!m_sheet->event_date.isEmpty())
            notes << m_sheet->event_date;
        notes << m_sheet->stamp;
        centred(sized(pdf_row_font(), 11), notes.join(u"  \u00b7  "_s));
        m_y += 2 * m_gap;
    }

    // The footer goes first because it belongs to the page being left and prints m_page before it
    // is raised. The page head then resets m_y, and leaves its own font and pen set, so callers
    // choose theirs again afterwards.
    void new_page() {
        footer();
        m_printer->newPage();
        ++m_page;
        page_head(true);
    }

    void heading(const QString &text) {
        const QFont font = sized(pdf_header_font(), 11);
        const int h = QFontMetrics(font, m_printer).height();
        const int row_h = QFontMetrics(body_font(), m_printer).height();
        if (m_y + h + row_h > bottom()) // a heading never stands alone at the foot of a page
            new_page();
        m_p.setFont(font);
        m_p.setPen(PDF_INK);
        m_p.drawText(QRect(m_area.left(), m_y, m_area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, text);
        m_y += h;
        m_p.drawLine(m_area.left(), m_y, m_area.right(), m_y);
        m_y += m_gap / 2;
    }

    // Label, meaning and value side by side; the meaning wraps onto further lines when long.
    void line(const SheetRow &row) {
        const QFont font = body_font();
        m_p.setFont(font);
        const int w = m_area.width();
        // The label gets 15% of the width, the value 12%, the meaning the rest less two gaps: with
        // a width of 2000 and a gap of 25, that is 300, 240 and 1410.
        const int label_w = w * 15 / 100;
        const int value_w = w * 12 / 100;
        const int meaning_w = w - label_w - value_w - 2 * m_gap;
        // The huge height leaves the wrapping bounded by width alone, so boundingRect returns the
        // full height of the text. It measures with the painter's current font, which is why the
        // body font is set beforehand.
        const QRect meaning_room(m_area.left() + label_w + m_gap, m_y, meaning_w, 1 << 20);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        // At least one text line, so a row with an empty meaning still has room for its label and
        // value.
        const int h = std::max(QFontMetrics(font, m_printer).height(),
                               m_p.boundingRect(meaning_room, flags, row.meaning).height());
        if (m_y + h > bottom()) {
            new_page();
            m_p.setFont(font);
        }
        // The previous row leaves the pen in the value's colour.
        m_p.setPen(PDF_INK);
        const FittedText label = fit_text(font, row.label, label_w, MIN_PRINT_PT, m_printer);
        m_p.setFont(label.font);
        m_p.drawText(QRect(m_area.left(), m_y, label_w, h), Qt::AlignLeft | Qt::AlignTop, label.text);
        m_p.setFont(font);
        m_p.drawText(QRect(meaning_room.left(), m_y, meaning_w, h), flags, row.meaning);
        const FittedText value = fit_text(font, row.value, value_w, MIN_PRINT_PT, m_printer);
        m_p.setFont(value.font);
        m_p.setPen(VALUE_COLOR);
        m_p.drawText(QRect(m_area.right() - value_w, m_y, value_w, h), Qt::AlignRight | Qt::AlignTop,
                     value.text);
        m_p.setFont(font);
        m_y += h + m_gap / 3;
    }

    void signatures() {
        const QFont font = body_font();
        const int h = QFontMetrics(font, m_printer).height();
        // Two lines of space for signing, one for the captions and one spare.
        const int room = 4 * h;
        if (m_y + room > bottom())
            new_page();
        m_p.setFont(font);
        m_p.setPen(PDF_INK);
        // Puts the signature lines near the foot of the page. With h 50, bottom 3000 and m_y 2500,
        // y is the larger of 2600 and 2900, so 2900, and the captions end at 2950. From m_y 2850
        // the block would need 3050, so it moves to a new page.
        const int y = std::max(m_y + 2 * h, bottom() - 2 * h);
        const int half = (m_area.width() - 2 * m_gap) / 2;
        m_p.drawLine(m_area.left(), y, m_area.left() + half, y);
        m_p.drawLine(m_area.right() - half, y, m_area.right(), y);
        m_p.drawText(QRect(m_area.left(), y, half, h), Qt::AlignLeft | Qt::AlignTop,
                     QCoreApplication::translate("ScoreSheet", "Firma dell'equipaggio"));
        m_p.drawText(QRect(m_area.right() - half, y, half, h), Qt::AlignLeft | Qt::AlignTop,
                     QCoreApplication::translate("ScoreSheet", "Firma della direzione di gara"));
        m_y = y + h;
    }

    void footer() {
        const QFont font = footer_font();
        m_p.setFont(font);
        m_p.setPen(PDF_FOOTER_INK);
        // Starts one gap below bottom(), so the footer stays apart from the last row.
        const QRect box(m_area.left(), m_area.bottom() - m_footer_h + m_gap, m_area.width(),
                        m_footer_h - m_gap);
        m_p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QCoreApplication::translate("ScoreSheet", "Stampata il %1").arg(m_printed_at));
        m_p.drawText(
            box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
            QCoreApplication::translate("ScoreSheet", "%1 \u00b7 foglio %2").arg(m_sheet->crew).arg(m_page));
    }

    QPainter &m_p;
    QPrinter *m_printer;
    // Borrowed from the caller for the length of sheet(), which sets it before the page head or
    // the footer reads it.
    const ScoreSheet *m_sheet = nullptr;
    QRect m_area;
    int m_footer_h = 0;
    int m_gap = 0;
    int m_y = 0;
    int m_page = 1;
    QString m_printed_at;
};

} // namespace

void setup_score_sheet_printer(QPrinter *printer, const QString &file_name) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file_name);
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setResolution(300);
    printer->setFullPage(false);
}

bool draw_score_sheets(QPrinter *printer, const std::vector<ScoreSheet> &sheets) {
    QPainter p;
    if (!p.begin(printer))
        return false;
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    SheetPainter painter(p, printer);
    for (size_t i = 0; i < sheets.size(); ++i)
        painter.sheet(sheets[i], i == 0);
    // A failure to finish is reported as well, so false can also come after the sheets have been
    // drawn.
    return p.end();
}
