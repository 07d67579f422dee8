// The ranking PDF: the layout quantities, what the pages say (read back with poppler's tools),
// and the export operations of the main window.

#include "app/main_window.h"
#include "export/ranking_pdf.h"
#include "export/ranking_pdf_layout.h"
#include "model/clock.h"
#include "support/cli_run.h"
#include "support/pdf_text.h"
#include "support/small_tmpfs.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtPrintSupport/QPrinter>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <cerrno>
#include <cstring>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
/// Lines of a page that are rows: each made of (position, team, value) triples.
QList<QStringList> row_lines(const QString &page_text) {
    QList<QStringList> out;
    for (const QString &line : page_text.split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.size() % 3 == 0 && words.front().toInt() > 0)
            out << words;
    }
    return out;
}

Json worked_example() {
    return Json::parse(read_file_bytes(fixture_path(u"worked_example.vqr.json"_s)).toStdString());
}

std::vector<RankingColumn> columns_of(int teams) {
    std::vector<RankingColumn> cols;
    for (const char *title : {"RANKING", "Accuracy", "CAP", "Speed", "Regularity", "Trial"}) {
        RankingColumn c{QString::fromLatin1(title), {}};
        for (int i = 1; i <= teams; ++i)
            c.rows.emplace_back(QString::number(500 + i), double(i));
        cols.push_back(c);
    }
    return cols;
}

const QStringList HEADERS{u"RANKING"_s, u"Accuracy"_s, u"CAP"_s, u"Speed"_s, u"Regularity"_s, u"Trial"_s};

void prepare(QPrinter &printer, const QString &file) {
    setup_ranking_printer(&printer, file);
}
} // namespace

class TestRankingPdf : public QObject {
    Q_OBJECT
private slots:
    void layout_horizontal_data();
    void layout_horizontal();
    void layout_vertical();
    void values_keep_a_space_before_next_column();
    void proposed_name_footer_and_notice();
    void no_teams_one_page();
    void rows_continue_on_next_page();
    void values_and_title();
    void long_texts_are_not_cut();
    void long_title_is_whole();
    void title_of_event_data();
    void title_of_event();
    void no_event_writes_nothing_data();
    void no_event_writes_nothing();
    void failing_ranking_writes_nothing();
    void dialog_suffix_data();
    void dialog_suffix();
    void dialog_cancelled();
    void unwritable_file_is_reported();
    void export_refuses_the_event_file_data();
    void export_refuses_the_event_file();
    void failed_export_keeps_existing_pdf();
    void command_line_writes_the_same();

private:
    QTemporaryDir dir;
};

void TestRankingPdf::layout_horizontal_data() {
    QTest::addColumn<int>("advance"); // of "−9999,9" in the row font
    QTest::addColumn<int>("val_w");
    QTest::newRow("widened") << 182 << 212;
    QTest::newRow("column share") << 70 << 108;
}

// A paint rectangle 3272 pixels wide at 300 dpi.
void TestRankingPdf::layout_horizontal() {
    QFETCH(int, advance);
    QFETCH(int, val_w);
    const RankingPdfLayout l =
        RankingPdfLayout::compute(QRect(40, 30, 3272, 2300), 300, 6, 80, 66, 55, advance);
    QCOMPARE(l.mx, 225);
    QCOMPARE(l.my, 255);
    QCOMPARE(l.w, 2822);
    QCOMPARE(l.col_gap, 112);
    QCOMPARE(l.col_w, 377);
    QCOMPARE(l.pos_w, 82);
    QCOMPARE(l.pos_team_gap, 45);
    QCOMPARE(l.team_w, 75);
    QCOMPARE(l.mid_gap, 67);
    QCOMPARE(l.val_w, val_w);
    const int starts[] = {0, 489, 978, 1467, 1956, 2445};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(l.cx(i), 40 + 225 + starts[i]);
}

void TestRankingPdf::layout_vertical() {
    // y0 = 30 + 255; title_h = 155; top_y = 285 + 155 + 75 = 515; header_h = 96;
    // first_row_y = 515 + 96 + 30 = 641; row_h = 97; (285 + 1790 - 641) / 97 = 14.8.
    const RankingPdfLayout l = RankingPdfLayout::compute(QRect(40, 30, 3272, 2300), 300, 6, 80, 66, 55, 182);
    QCOMPARE(l.y0, 285);
    QCOMPARE(l.h, 1790);
    QCOMPARE(l.title_h, 155);
    QCOMPARE(l.top_y, 515);
    QCOMPARE(l.header_h, 96);
    QCOMPARE(l.first_row_y, 641);
    QCOMPARE(l.row_h, 97);
    QCOMPARE(l.rows_per_pg, 14);
    QCOMPARE(l.pages(0), 1);
    QCOMPARE(l.pages(14), 1);
    QCOMPARE(l.pages(15), 2);
    QCOMPARE(l.pages(29), 3);
    // A gap of 0.35 inch wins on a narrow page.
    QCOMPARE(RankingPdfLayout::compute(QRect(0, 0, 2000, 1000), 300, 6, 80, 66, 55, 182).col_gap, 105);
    // Never fewer than one row a page.
    QCOMPARE(RankingPdfLayout::compute(QRect(0, 0, 2000, 600), 300, 6, 80, 66, 55, 182).rows_per_pg, 1);
}

// The worked example's value box would end 8 pixels before the next column; a space of the row
// font (14 pixels) must stay clear.
void TestRankingPdf::values_keep_a_space_before_next_column() {
    const RankingPdfLayout l =
        RankingPdfLayout::compute(QRect(40, 30, 3272, 2300), 300, 6, 80, 66, 55, 182, 14);
    const int value_end = l.pos_w + l.pos_team_gap + l.team_w + l.mid_gap + l.val_w;
    QCOMPARE(l.val_w, 206);
    for (int i = 0; i < 5; ++i)
        QVERIFY(l.cx(i) + value_end <= l.cx(i + 1) - 14);
    // "−9999,9" (182) still fits its box.
    QVERIFY(l.val_w >= 182);
}

// Ctrl+P on an event: the event's name proposed in its folder, the time of the export and the
// page on every page, and a word in the window that names the file.
void TestRankingPdf::proposed_name_footer_and_notice() {
    set_fixed_clock(QDateTime(QDate(2024, 5, 25), QTime(17, 45, 9)));
    WindowFixture f;
    QVERIFY(f.create_event({u"Accuracy"_s}));
    for (int team = 1; team <= 40; ++team)
        f.scan(WindowFixture::meta_line(QString::number(team)));
    const QString proposed = QDir(f.dir.path()).filePath(u"spring-rally-2024-classifica.pdf"_s);
    f.answers << proposed;
    f.calls.clear();
    QTest::keyClick(f.win.get(), Qt::Key_P, Qt::ControlModifier);
    set_fixed_clock(QDateTime());
    QCOMPARE(f.titles(u"save"_s), QStringList{u"Salva ranking come PDF"_s});
    QCOMPARE(f.calls.front().text, proposed);
    QVERIFY(f.titles(u"warning"_s).isEmpty());
    const int pages = pdf_pages(proposed);
    QVERIFY(pages >= 2);
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdf_text(proposed, page);
        QVERIFY2(text.contains(u"Esportato il 25/05/2024 17:45:09"_s), qPrintable(text));
        QVERIFY2(text.contains(u"pagina %1 di %2"_s.arg(page).arg(pages)), qPrintable(text));
    }
    QVERIFY(done_notice_of(*f.win)->isVisible());
    QCOMPARE(done_notice_of(*f.win)->text(), u"PDF salvato: "_s + QDir::toNativeSeparators(proposed));
    // Brief: it goes by itself.
    QCOMPARE(done_timer_of(*f.win)->interval(), MainWindow::DONE_NOTICE_MS);
    done_timer_of(*f.win)->setInterval(1);
    done_timer_of(*f.win)->start();
    QTRY_VERIFY(!done_notice_of(*f.win)->isVisible());
}

void TestRankingPdf::no_teams_one_page() {
    const QString file = dir.filePath(u"empty.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    QVERIFY(draw_ranking_pdf(&printer, u"Spring Rally 2024"_s, columns_of(0)));
    QCOMPARE(pdf_pages(file), 1);
    const QString text = pdf_text(file, 1);
    QVERIFY(text.contains(u"Spring Rally 2024"_s));
    for (const QString &h : HEADERS)
        QVERIFY2(text.contains(h), qPrintable(h));
    QVERIFY(row_lines(text).isEmpty());
}

void TestRankingPdf::rows_continue_on_next_page() {
    const QString file = dir.filePath(u"long.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    QCOMPARE(printer.resolution(), 300);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The page as the export measures it: fonts on the printer, the page layout's paint rectangle.
    auto height_of = [&](const char *family, int pt) {
        QFont f(QString::fromLatin1(family));
        f.setPointSize(pt);
        return QFontMetrics(f, &printer).height();
    };
    QFont row_font(u"Arial"_s);
    row_font.setPointSize(12);
    const RankingPdfLayout l = RankingPdfLayout::compute(
        printer.pageLayout().paintRectPixels(300), 300, 6, height_of("Arial Black", 18),
        height_of("Arial Black", 15), height_of("Arial", 12),
        QFontMetrics(row_font, &printer).horizontalAdvance(u"\u22129999,9"_s));
    const int per_page = l.rows_per_pg;
    QVERIFY(per_page > 5);
    QVERIFY(draw_ranking_pdf(&printer, u"Long"_s, columns_of(per_page + 3)));

    QCOMPARE(pdf_pages(file), 2);
    const QList<QStringList> first = row_lines(pdf_text(file, 1));
    const QString second_text = pdf_text(file, 2);
    const QList<QStringList> second = row_lines(second_text);
    QCOMPARE(first.size(), per_page);
    QCOMPARE(second.size(), 3);
    QVERIFY(second_text.contains(u"Long"_s));
    for (const QString &h : HEADERS)
        QVERIFY(second_text.contains(h));
    for (qsizetype col = 0; col < 6; ++col) {
        QCOMPARE(first.back().at(3 * col), QString::number(per_page));
        QCOMPARE(second.front().at(3 * col), QString::number(per_page + 1));
        QCOMPARE(second.front().at(3 * col + 1), QString::number(500 + per_page + 1));
        QCOMPARE(second.back().at(3 * col), QString::number(per_page + 3));
    }
}

// The window's export of the worked example: values, orders and negative totals as on the board.
void TestRankingPdf::values_and_title() {
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    const QString file = dir.filePath(u"worked.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    f.win->print_ranking_pdf(&printer);
    QCOMPARE(pdf_pages(file), 1);
    const QString text = pdf_text(file, 1);
    QVERIFY(text.contains(u"Spring Rally 2024"_s));
    QVERIFY(!text.contains(u"\u2212"_s));
    const QList<QStringList> rows = row_lines(text);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).join(u' '), u"1 3 -71,2 1 12 120 1 3 10 1 12 0 1 3 15 1 3 300"_s);
    QCOMPARE(rows.at(1).join(u' '), u"2 7 42,2 2 7 130 2 7 20 2 3 3 2 7 31 2 7 180"_s);
    QCOMPARE(rows.at(2).join(u' '), u"3 12 80,0 3 3 130 3 12 20 3 7 5 3 12 40 3 12 120"_s);
}

// Texts wider than their boxes are written whole: a four-digit position, a long team key and a
// large total.
void TestRankingPdf::long_texts_are_not_cut() {
    std::vector<RankingColumn> cols = columns_of(1005);
    cols[0].rows.back() = {u"123456"_s, -98765.5};
    const QString file = dir.filePath(u"long.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    QVERIFY(draw_ranking_pdf(&printer, u"Lunghi"_s, cols));
    const QList<QStringList> rows = row_lines(pdf_text(file, pdf_pages(file)));
    QVERIFY(!rows.isEmpty());
    const QStringList &last = rows.last();
    QCOMPARE(last.mid(0, 3), (QStringList{u"1005"_s, u"123456"_s, u"-98765,5"_s}));
    QCOMPARE(last.mid(3, 3), (QStringList{u"1005"_s, u"1505"_s, u"1005"_s}));
}

// A title wider than the page is written smaller: centred at full size it would run off both
// edges of the page and lose its start and its end.
void TestRankingPdf::long_title_is_whole() {
    const QString title =
        u"CAMPIONATO REGIONALE DI REGOLARITA TURISTICA - TROFEO DELLE VALLI ALTE 2026 (XV)"_s;
    QCOMPARE(title.size(), 80);
    const QString file = dir.filePath(u"title.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    QVERIFY(draw_ranking_pdf(&printer, title, columns_of(3)));
    // Word boxes of the first page: the title's words are the top line, all on the page.
    const QString boxes = pdf_word_boxes(file, 1);
    const double page_w =
        QRegularExpression(u"<page width=\"([0-9.]+)\""_s).match(boxes).captured(1).toDouble();
    QVERIFY(page_w > 0);
    const QRegularExpression word_re(
        u"<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" yMax=\"[0-9.-]+\">([^<]*)</word>"_s);
    QStringList words;
    double top = -1;
    for (auto it = word_re.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double y = m.captured(2).toDouble();
        if (top < 0)
            top = y;
        if (qAbs(y - top) > 1)
            continue;
        QVERIFY2(m.captured(1).toDouble() >= 0 && m.captured(3).toDouble() <= page_w,
                 qPrintable(m.captured(4)));
        words << m.captured(4);
    }
    QCOMPARE(words.join(u' '), title);
}

void TestRankingPdf::title_of_event_data() {
    QTest::addColumn<bool>("has_title");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("absent") << false << QString() << u"Ranking"_s;
    QTest::newRow("present") << true << u"Coppa delle Valli"_s << u"Coppa delle Valli"_s;
}

void TestRankingPdf::title_of_event() {
    QFETCH(bool, has_title);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    Json db = worked_example();
    if (has_title)
        db["event_title"] = title.toStdString();
    else
        db.erase("event_title");
    QCOMPARE(ranking_pdf_title(db), shown);

    WindowFixture f;
    QVERIFY(f.open_event(db));
    const QString file = dir.filePath(u"title.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    f.win->print_ranking_pdf(&printer);
    const QString first_line = pdf_text(file, 1).trimmed().section(u'\n', 0, 0).trimmed();
    QCOMPARE(first_line, shown);
}

// Before an event exists, and on an empty document opened from a file, there is nothing to rank.
void TestRankingPdf::no_event_writes_nothing_data() {
    QTest::addColumn<Json>("db");
    QTest::newRow("no database") << Json();
    QTest::newRow("empty document") << Json::object();
}

void TestRankingPdf::no_event_writes_nothing() {
    QFETCH(Json, db);
    WindowFixture f;
    if (!db.is_null()) // a new window holds no database at all
        QVERIFY(f.open_event(db));
    const QString file = dir.filePath(u"none.pdf"_s);
    f.answers << file;
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.titles(u"save"_s), QStringList{u"Salva ranking come PDF"_s});
    QVERIFY(!QFile::exists(file));
    QVERIFY(f.titles(u"warning"_s).isEmpty());
}

void TestRankingPdf::failing_ranking_writes_nothing() {
    WindowFixture f;
    Json db = worked_example();
    db["teams"]["12"]["meta"]["P_CAP"] = "venti";
    QVERIFY(f.open_event(db));
    f.calls.clear(); // the RANKING tab has told it already as the event opened there
    const QString file = dir.filePath(u"failed.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, file);
    f.win->print_ranking_pdf(&printer);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(f.titles(u"warning"_s), QStringList{u"Ranking non calcolabile"_s});
    QVERIFY(f.calls.back().text.contains(u"P_CAP"_s));
    QVERIFY(f.calls.back().text.contains(u"12"_s));
}

void TestRankingPdf::dialog_suffix_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << u"classifica"_s << u"classifica.pdf"_s;
    QTest::newRow("other suffix") << u"classifica.txt"_s << u"classifica.txt.pdf"_s;
    QTest::newRow("lower") << u"a.pdf"_s << u"a.pdf"_s;
    QTest::newRow("upper") << u"B.PDF"_s << u"B.PDF"_s;
    QTest::newRow("mixed") << u"c.Pdf"_s << u"c.Pdf"_s;
}

void TestRankingPdf::dialog_suffix() {
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir out;
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    f.answers << out.filePath(chosen);
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.calls.size(), 1);
    QCOMPARE(f.calls.front().kind, u"save"_s);
    QCOMPARE(f.calls.front().title, u"Salva ranking come PDF"_s);
    QCOMPARE(f.calls.front().text, f.dir.filePath(u"opened-classifica.pdf"_s));
    QCOMPARE(f.calls.front().filter, u"PDF (*.pdf)"_s);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
    const QString file = out.filePath(written);
    QCOMPARE(pdf_pages(file), 1);
    const QString info = pdf_info(file);
    const QRegularExpressionMatch size =
        QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_s).match(info);
    QVERIFY(size.hasMatch());
    QVERIFY2(size.captured(1).toDouble() > size.captured(2).toDouble(), "landscape");
}

void TestRankingPdf::dialog_cancelled() {
    QTemporaryDir out;
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    f.answers << QString();
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.calls.size(), 1);
    QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
}

// A failed export is told, naming the file and the reason; nothing is left behind.
void TestRankingPdf::unwritable_file_is_reported() {
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    const QString target = dir.filePath(u"no/such/folder/r.pdf"_s);
    f.answers << target;
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.titles(u"warning"_s), QStringList{u"Salvataggio non riuscito"_s});
    const QString text = f.calls.back().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));
    QVERIFY(!QFile::exists(target));
}

void TestRankingPdf::export_refuses_the_event_file_data() {
    QTest::addColumn<bool>("symbolic");
    QTest::newRow("hard link named .pdf") << false;
    QTest::newRow("symbolic link named .pdf") << true;
}

// A PDF name that leads to the open event's own file is refused; the event file stays whole.
void TestRankingPdf::export_refuses_the_event_file() {
    QFETCH(bool, symbolic);
    WindowFixture f;
    QVERIFY(f.create_event({u"Accuracy"_s}));
    const QString event = f.event_file();
    const QByteArray stored = read_file_bytes(event);
    const QString link = f.dir.filePath(u"classifica.pdf"_s);
    if (symbolic)
        QVERIFY(QFile::link(event, link));
    else
        QVERIFY(::link(QFile::encodeName(event).constData(), QFile::encodeName(link).constData()) == 0);
    f.answers << link;
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.titles(u"warning"_s), QStringList{u"Salvataggio non riuscito"_s});
    QVERIFY2(f.calls.back().text.contains(u"è il file dell'evento"_s), qPrintable(f.calls.back().text));
    QCOMPARE(read_file_bytes(event), stored);
}

// A disk that fills during the export: the warning names the file and the reason, and the PDF
// written earlier under that name is still there as it was.
void TestRankingPdf::failed_export_keeps_existing_pdf() {
    SmallTmpfs disk(64 * 1024);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.why()));
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    const QString target = disk.file_path(u"classifica.pdf"_s);
    QVERIFY(write_file_bytes(target, "%PDF-1.4 the earlier export"));
    QVERIFY(disk.fill_leaving(4096));
    f.answers << target;
    f.win->print_ranking_pdf_dialog();
    QCOMPARE(f.titles(u"warning"_s), QStringList{u"Salvataggio non riuscito"_s});
    const QString text = f.calls.back().text;
    QVERIFY2(text.contains(QDir::toNativeSeparators(target)), qPrintable(text));
    QVERIFY2(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(text));
    QCOMPARE(read_file_bytes(target), QByteArray("%PDF-1.4 the earlier export"));
    QVERIFY(!QFile::exists(target + u".tmp"_s));
}

// The command-line tool and the window write the same pages for the same event file.
void TestRankingPdf::command_line_writes_the_same() {
    if (!QFile::exists(QStringLiteral(VZ_CLI_PATH)))
        QSKIP("the command-line tool is not built");
    const QString event = fixture_path(u"worked_example.vqr.json"_s);
    const QString from_cli = dir.filePath(u"cli.pdf"_s);
    QCOMPARE(run_cli({u"pdf"_s, event, from_cli}).code, 0);

    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    const QString from_window = dir.filePath(u"window.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    prepare(printer, from_window);
    f.win->print_ranking_pdf(&printer);

    // The footers name the second of each export, which two runs on a loaded machine need not share.
    const auto without_export_time = [](QString page) {
        static const QRegularExpression time(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
        return page.replace(time, QStringLiteral("<time>"));
    };
    const QString text = without_export_time(pdf_text(from_window, 1));
    QVERIFY(!text.isEmpty());
    QCOMPARE(without_export_time(pdf_text(from_cli, 1)), text);
    QCOMPARE(pdf_pages(from_cli), pdf_pages(from_window));
}

QTEST_MAIN(TestRankingPdf)
#include "tst_ranking_pdf.moc"
