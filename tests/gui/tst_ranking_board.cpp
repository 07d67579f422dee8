// The RANKING board: rows and their texts, column lookup, the pagers, and the board refresh of
// the main window (order, no event, a value the ranking cannot convert).

#include "app/main_window.h"
#include "model/value_text.h"
#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "style/app_style.h"
#include "style/look.h"
#include "support/board_widgets.h"
#include "support/ranking_row_widget.h"
#include "support/test_support.h"
#include "support/window_fixture.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

using namespace Qt::StringLiterals;

namespace {
std::vector<RankingRow> numbered_rows(int n) {
    std::vector<RankingRow> rows;
    for (int i = 1; i <= n; ++i)
        rows.emplace_back(QString::number(100 + i), double(i));
    return rows;
}

QStringList column_texts(const QListWidget *list, int role) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(role).toString();
    return out;
}

QImage grab_rgb(QWidget *w) {
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// Row index at the top of the list's view.
int top_row(const QListWidget *list) {
    return list->indexAt(QPoint(4, 2)).row();
}

/// Rows wholly inside the list's view.
QList<int> shown_rows(const QListWidget *list) {
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->viewport()->rect().contains(list->visualItemRect(list->item(i))))
            out << i;
    return out;
}

/// The top row after scrolling row to the top: row itself, unless the view ends before that.
int reachable_top(const QListWidget *list, int row) {
    const int whole = list->viewport()->height() / list->visualItemRect(list->item(0)).height();
    return qMin(row, qMax(0, list->count() - whole));
}

/// Rows with the longest texts a board gets: keys of 1 to 5 digits and one of 12 characters,
/// positions up to 1000, values such as -1234,5.
std::vector<RankingRow> long_rows() {
    std::vector<RankingRow> rows;
    rows.reserve(1000);
    const QStringList keys{u"7"_s, u"99"_s, u"123"_s, u"4567"_s, u"88888"_s, u"ABCDEFGHIJKL"_s};
    for (int i = 0; i < 1000; ++i)
        rows.emplace_back(keys.at(i % keys.size()), i % 2 ? -1234.5 : 99999.0);
    return rows;
}

/// Columns of pixels of one row where a colour class has ink.
struct Ink {
    int lo = INT_MAX, hi = -1;
    void add(int x) {
        lo = qMin(lo, x);
        hi = qMax(hi, x);
    }
    bool any() const { return hi >= 0; }
};

Json worked_example() {
    return Json::parse(
        read_file_bytes(fixture_path(QStringLiteral("worked_example.vqr.json"))).toStdString());
}

/// An event whose single team "99" differs from every team of the worked example.
Json other_event() {
    Json db = worked_example();
    db["teams"] = Json::object();
    db["teams"]["99"] = worked_example()["teams"]["7"];
    return db;
}
} // namespace

class TestRankingBoard : public QObject {
    Q_OBJECT
private slots:
    void init() { page = std::make_unique<RankingPage>(); }
    void cleanup() { page.reset(); }

    void builds_six_columns();
    void value_texts_data();
    void value_texts();
    void positions_never_shared();
    void set_column_title_lookup_data();
    void set_column_title_lookup();
    void clear_all_keeps_pagers();
    void row_look();
    void three_digit_positions_are_not_cut();
    void rows_look_like_row_widgets_data();
    void rows_look_like_row_widgets();
    void header_press_toggles_pager();
    void nothing_is_cut_data();
    void nothing_is_cut();
    void headers_fit_their_column_data();
    void headers_fit_their_column();
    void pager_short_list_never_scrolls();
    void pager_pages_through_25_rows();
    void pager_shows_every_row_data();
    void pager_shows_every_row();
    void pager_off_and_on_again();
    void refill_while_paging_returns_to_top();

    void refresh_shows_every_column();
    void refresh_rounds_total_first();
    void refresh_without_event_empties_board();
    void refresh_is_repeatable();
    void refresh_stops_at_unconvertible_value_data();
    void refresh_stops_at_unconvertible_value();

private:
    /// Shows the page at the size of a 1920 x 1080 screen, where ten rows or more fit in a list.
    void show_full() {
        page->resize(1920, 1080);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }
    std::unique_ptr<RankingPage> page;
};

void TestRankingBoard::builds_six_columns() {
    QCOMPARE(ranking_lists_of(page.get()).size(), 6);
    const auto hdrs = page->findChildren<QLabel *>(QStringLiteral("rkHdr"));
    QStringList titles;
    for (const QLabel *h : hdrs) {
        titles << h->text();
        QCOMPARE(h->property("active").toBool(), false);
    }
    QCOMPARE(titles, RankingPage::TITLES);
    const auto lists = page->findChildren<QListWidget *>(QStringLiteral("rkList"));
    QCOMPARE(lists.size(), 6);
    for (const QListWidget *l : lists) {
        QVERIFY(l->uniformItemSizes());
        QCOMPARE(l->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    QVERIFY(page->pagers().isEmpty());
}

void TestRankingBoard::value_texts_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("80") << u"RANKING"_s << 80.0 << u"80,0"_s;
    QTest::newRow("42.25") << u"RANKING"_s << 42.25 << u"42,2"_s;
    QTest::newRow("42.75") << u"RANKING"_s << 42.75 << u"42,8"_s;
    QTest::newRow("-71.25") << u"RANKING"_s << -71.25 << u"-71,2"_s;
    QTest::newRow("2.4499999999999997") << u"RANKING"_s << 2.4499999999999997 << u"2,5"_s;
    QTest::newRow("whole") << u"Accuracy"_s << 130.0 << u"130"_s;
    QTest::newRow("whole negative") << u"Trial"_s << -40.0 << u"-40"_s;
}

void TestRankingBoard::value_texts() {
    QFETCH(QString, title);
    QFETCH(double, value);
    QFETCH(QString, text);
    page->set_column(title, {{u"7"_s, value}});
    const QListWidget *list = ranking_list_of(page.get(), title);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->data(RankingRole::Value).toString(), text);
    QCOMPARE(list->item(0)->text(), u"1  7  "_s + text);
}

void TestRankingBoard::positions_never_shared() {
    page->set_column(u"CAP"_s, {{u"3"_s, 10}, {u"7"_s, 20}, {u"12"_s, 20}, {u"5"_s, 20}});
    const QListWidget *list = ranking_list_of(page.get(), u"CAP"_s);
    QCOMPARE(column_texts(list, RankingRole::Position), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    QCOMPARE(column_texts(list, RankingRole::Team), (QStringList{u"3"_s, u"7"_s, u"12"_s, u"5"_s}));
    QCOMPARE(column_texts(list, Qt::DisplayRole),
             (QStringList{u"1  3  10"_s, u"2  7  20"_s, u"3  12  20"_s, u"4  5  20"_s}));
}

void TestRankingBoard::set_column_title_lookup_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("filled"); // empty: no column is filled
    QTest::newRow("exact") << u"Regularity"_s << u"Regularity"_s;
    QTest::newRow("exact upper") << u"RANKING"_s << u"RANKING"_s;
    QTest::newRow("lower case") << u"speed"_s << u"Speed"_s;
    QTest::newRow("upper case") << u"TRIAL"_s << u"Trial"_s;
    QTest::newRow("capitalised is not RANKING") << u"ranking"_s << QString();
    QTest::newRow("capitalised is not CAP") << u"cap"_s << QString();
    QTest::newRow("unknown") << u"Total"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestRankingBoard::set_column_title_lookup() {
    QFETCH(QString, given);
    QFETCH(QString, filled);
    page->set_column(given, numbered_rows(2));
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(ranking_list_of(page.get(), title)->count(), title == filled ? 2 : 0);
}

void TestRankingBoard::clear_all_keeps_pagers() {
    for (const QString &title : RankingPage::TITLES)
        page->set_column(title, numbered_rows(3));
    page->toggle_pager(u"Speed"_s);
    page->clear_all();
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(ranking_list_of(page.get(), title)->count(), 0);
    QVERIFY(page->pagers().value(u"Speed"_s).timer->isActive());
    QCOMPARE(ranking_header_of(page.get(), u"Speed"_s)->property("active").toBool(), true);
}

// Position in light grey at the left, team in green after it, value in red at the right edge.
void TestRankingBoard::row_look() {
    page->resize(1920, 400); // room for the row at full size
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->set_column(u"RANKING"_s, {{u"7"_s, 42.25}});
    QListWidget *list = ranking_list_of(page.get(), u"RANKING"_s);
    const QRect row = list->visualRect(list->model()->index(0, 0));
    const int min_h = qMax(QFontMetrics(RankingRowDelegate::team_font()).height(),
                           QFontMetrics(RankingRowDelegate::value_font()).height()) +
                      RankingRowDelegate::MIN_EXTRA_H;
    QVERIFY2(row.height() >= min_h, qPrintable(QStringLiteral("%1 < %2").arg(row.height()).arg(min_h)));

    const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto span = [&](QRgb colour) {
        int lo = img.width(), hi = -1;
        for (int y = row.top(); y <= row.bottom() && y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                if ((img.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                    lo = qMin(lo, x);
                    hi = qMax(hi, x);
                }
            }
        }
        return std::pair{lo, hi};
    };
    const auto [pos_lo, pos_hi] = span(qRgb(0xe6, 0xe6, 0xe6));
    const auto [team_lo, team_hi] = span(qRgb(0x1d, 0xb9, 0x54));
    const auto [val_lo, val_hi] = span(qRgb(0xff, 0x3b, 0x30));
    QVERIFY(pos_hi >= 0 && team_hi >= 0 && val_hi >= 0);
    QVERIFY(pos_lo >= RankingRowDelegate::MARGIN_H && pos_hi < team_lo);
    QVERIFY(team_lo >=
            RankingRowDelegate::MARGIN_H + RankingRowDelegate::POS_W + RankingRowDelegate::SPACING);
    QVERIFY(team_hi < val_lo);
    // The value ends at the right margin, far from the team; the style's text margin of the item
    // and the glyph's own side bearing lie between.
    QVERIFY(val_hi <= row.right() - RankingRowDelegate::MARGIN_H);
    QVERIFY2(val_hi > row.right() - RankingRowDelegate::MARGIN_H - 12,
             qPrintable(u"value ends at %1, row at %2"_s.arg(val_hi).arg(row.right())));
}

// From the hundredth crew on the position needs more than the usual box: the whole list widens
// it, so no position is cut and the team column stays aligned.
void TestRankingBoard::three_digit_positions_are_not_cut() {
    page->setStyleSheet(app_style_sheet()); // the board's dark lists
    page->resize(1920, 400);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    std::vector<RankingRow> rows;
    for (int i = 1; i <= 120; ++i)
        rows.emplace_back(QString::number(i), double(i));
    page->set_column(u"CAP"_s, rows);
    QListWidget *list = ranking_list_of(page.get(), u"CAP"_s);

    // Where the green team starts in one row, and the columns of the grey position before it
    // (its smoothed edges included: bright and colourless), as painted.
    const auto spans = [list](int row_index) {
        list->scrollToItem(list->item(row_index), QAbstractItemView::PositionAtTop);
        const QRect r = list->visualItemRect(list->item(row_index));
        const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int top = qMax(0, r.top());
        const int bottom = qMin(r.bottom(), img.height() - 1);
        int team_lo = img.width();
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xffffff) == (qRgb(0x1d, 0xb9, 0x54) & 0xffffff))
                    team_lo = qMin(team_lo, x);
        int pos_lo = team_lo, pos_hi = -1;
        for (int y = top; y <= bottom; ++y) {
            for (int x = 0; x < team_lo; ++x) {
                const QRgb c = img.pixel(x, y);
                const int red = qRed(c), green = qGreen(c), blue = qBlue(c);
                if (red > 0x40 && qAbs(red - green) < 12 && qAbs(green - blue) < 12) {
                    pos_lo = qMin(pos_lo, x);
                    pos_hi = qMax(pos_hi, x);
                }
            }
        }
        return std::tuple{pos_lo, pos_hi, team_lo};
    };
    const auto [first_lo, first_hi, first_team] = spans(0);
    const auto [lo, hi, team] = spans(99);
    // All of the ink of "100" is there: a cut position loses the right part of its last digit.
    const int ink = QFontMetrics(RankingRowDelegate::position_font(), list->viewport())
                        .tightBoundingRect(u"100"_s)
                        .width();
    QVERIFY2(hi - lo + 1 >= ink - 2,
             qPrintable(u"\"100\" drawn %1 px wide of %2"_s.arg(hi - lo + 1).arg(ink)));
    QCOMPARE(team, first_team);
    QVERIFY(first_hi >= first_lo);
}

void TestRankingBoard::rows_look_like_row_widgets_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<double>("step");
    QTest::newRow("totals") << u"RANKING"_s << 13.55;
    QTest::newRow("whole numbers") << u"Regularity"_s << 37.0;
}

// Pixel for pixel, also for the current row of a focused list: the style's item (panel,
// selection, focus frame) with the three labels on top.
void TestRankingBoard::rows_look_like_row_widgets() {
    QFETCH(QString, title);
    QFETCH(double, step);
    // Two windows under the application's sheet: the board at full width, the reference list.
    QWidget root, ref_root;
    for (QWidget *w : {&root, &ref_root}) {
        w->setObjectName(u"root"_s);
        w->setStyleSheet(app_style_sheet());
    }
    auto *board = new RankingPage(&root);
    root.resize(1900, 700);
    board->resize(root.size());
    auto *ref = new QListWidget(&ref_root);
    ref->setObjectName(u"rkList"_s);
    ref->setUniformItemSizes(true);
    ref->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ref->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    std::vector<RankingRow> rows;
    rows.reserve(12);
    for (int i = 0; i < 12; ++i)
        rows.emplace_back(QString::number(7 * i + 1), -1000.0 + step * i * i);
    board->set_column(title, rows);
    for (int i = 0; i < int(rows.size()); ++i) {
        QWidget *w = ranking_row_widget(i + 1, rows[i].team, ranking_value_text(title, rows[i].value));
        auto *item = new QListWidgetItem(ref);
        item->setSizeHint(w->minimumSizeHint());
        ref->setItemWidget(item, w);
    }
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    QListWidget *list = ranking_list_of(board, title);
    ref->resize(list->size());
    ref_root.resize(list->size());
    ref_root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ref_root));
    for (QListWidget *l : {list, ref}) {
        l->clearFocus();
        l->setCurrentRow(-1);
    }
    QVERIFY(list->width() > 250);
    QCOMPARE(list->visualRect(list->model()->index(1, 0)), ref->visualRect(ref->model()->index(1, 0)));
    // Down to the last whole row: the board leaves a row its edge cuts out, the widgets do not.
    const int row_h = list->visualItemRect(list->item(0)).height();
    const QRect whole(QPoint(0, 0), QSize(list->width(), list->viewport()->mapTo(list, QPoint(0, 0)).y() +
                                                             list->viewport()->height() / row_h * row_h));
    const auto whole_rows = [&whole](QWidget *w) { return grab_rgb(w).copy(whole); };
    QCOMPARE(whole_rows(list), whole_rows(ref));

    list->setCurrentRow(2);
    ref->setCurrentRow(2);
    root.activateWindow();
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    const QImage current = whole_rows(list);
    ref_root.activateWindow();
    ref->setFocus();
    QTRY_VERIFY(ref->hasFocus());
    QCOMPARE(current, whole_rows(ref));
}

void TestRankingBoard::nothing_is_cut_data() {
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Every shown row of every column, at the top and at the end of the lists, read back from the
// painted pixels: the grey position, the green team and the red value each lie inside the row,
// apart and in this order, and each is as wide as its text; a narrower team ends in the three
// dots of "…", and only where the row is already at its smallest size.
void TestRankingBoard::nothing_is_cut() {
    QFETCH(QSize, screen);
    QWidget root;
    root.setObjectName(u"root"_s);
    root.setStyleSheet(app_style_sheet());
    auto *board = new RankingPage(&root);
    root.resize(screen);
    board->resize(screen);
    const std::vector<RankingRow> rows = long_rows();
    for (const QString &title : RankingPage::TITLES)
        board->set_column(title, rows);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));

    int elided = 0;
    for (const QString &title : RankingPage::TITLES) {
        QListWidget *list = ranking_list_of(board, title);
        const auto *delegate = static_cast<RankingRowDelegate *>(list->itemDelegate());
        const double scale = delegate->row_scale();
        QVERIFY(scale >= RankingRowDelegate::minimum_scale());
        const QFontMetrics pos_fm(scaled_font(RankingRowDelegate::position_font(), scale), list->viewport());
        const QFontMetrics team_fm(scaled_font(RankingRowDelegate::team_font(), scale), list->viewport());
        const QFontMetrics value_fm(scaled_font(RankingRowDelegate::value_font(), scale), list->viewport());
        for (const int scroll_to : {0, list->count() - 1}) {
            list->scrollToItem(list->item(scroll_to));
            const QImage img = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QList<int> shown = shown_rows(list);
            QVERIFY(shown.size() >= 3);
            for (const int i : shown) {
                const QRect r = list->visualItemRect(list->item(i));
                const QString where = u"%1 row %2"_s.arg(title).arg(i + 1);
                Ink pos, team, value;
                bool ink_on_edge = false;
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QRgb c = img.pixel(x, y);
                        const int red = qRed(c), green = qGreen(c), blue = qBlue(c);
                        Ink *ink = nullptr;
                        if (red > 0x60 && qAbs(red - green) < 16 && qAbs(green - blue) < 16)
                            ink = &pos;
                        else if (green > red + 50 && green > blue + 30)
                            ink = &team;
                        else if (red > green + 80 && red > blue + 80)
                            ink = &value;
                        if (!ink)
                            continue;
                        ink->add(x);
                        ink_on_edge |= x == r.left() || x == r.right() || y == r.top() || y == r.bottom();
                    }
                }
                QVERIFY2(pos.any() && team.any() && value.any(), qPrintable(where));
                QVERIFY2(!ink_on_edge, qPrintable(where));
                QVERIFY2(pos.hi < team.lo && team.hi < value.lo,
                         qPrintable(u"%1: position %2-%3, team %4-%5, value %6-%7"_s.arg(where)
                                        .arg(pos.lo)
                                        .arg(pos.hi)
                                        .arg(team.lo)
                                        .arg(team.hi)
                                        .arg(value.lo)
                                        .arg(value.hi)));
                const QListWidgetItem *item = list->item(i);
                const QString pos_text = QString::number(item->data(RankingRole::Position).toInt());
                const QString team_text = item->data(RankingRole::Team).toString();
                const QString value_text = item->data(RankingRole::Value).toString();
                // The faint edges of smoothed glyphs fall below the ink thresholds; a cut text
                // loses far more than these pixels.
                constexpr int FAINT = 3;
                QVERIFY2(pos.hi - pos.lo + 1 >= pos_fm.tightBoundingRect(pos_text).width() - FAINT,
                         qPrintable(where));
                QVERIFY2(value.hi - value.lo + 1 >= value_fm.tightBoundingRect(value_text).width() - FAINT,
                         qPrintable(where));
                if (team.hi - team.lo + 1 >= team_fm.tightBoundingRect(team_text).width() - FAINT)
                    continue;
                // Shortened: only a key longer than five digits, only at the smallest size, and
                // it shows, with three dots at its end.
                ++elided;
                QVERIFY2(team_text.size() > 5, qPrintable(where));
                QCOMPARE(scale, RankingRowDelegate::minimum_scale());
                const int dots_w = team_fm.tightBoundingRect(u"\u2026"_s).width();
                int runs = 0;
                bool in_run = false;
                for (int x = team.hi - dots_w; x <= team.hi; ++x) {
                    bool inked = false;
                    for (int y = r.top(); y <= r.bottom() && !inked; ++y) {
                        const QRgb c = img.pixel(x, y);
                        inked = qGreen(c) > qRed(c) + 50 && qGreen(c) > qBlue(c) + 30;
                    }
                    runs += inked && !in_run;
                    in_run = inked;
                }
                QVERIFY2(runs >= 3, qPrintable(u"%1: %2 dots"_s.arg(where).arg(runs)));
            }
        }
    }
    // Five-digit keys always fit; the twelve-character key is shortened only on small screens.
    if (screen.width() >= 1920)
        QCOMPARE(elided, 0);
}

void TestRankingBoard::headers_fit_their_column_data() {
    nothing_is_cut_data();
}

// A header wider than its column is drawn smaller, whole and inside its label.
void TestRankingBoard::headers_fit_their_column() {
    QFETCH(QSize, screen);
    QWidget root;
    root.setObjectName(u"root"_s);
    root.setStyleSheet(app_style_sheet());
    auto *board = new RankingPage(&root);
    root.resize(screen);
    board->resize(screen);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    int right_of_last = -1;
    const QImage shot = grab_rgb(&root);
    for (const QString &title : RankingPage::TITLES) {
        QLabel *hdr = ranking_header_of(board, title);
        const QImage img = shot.copy(QRect(hdr->mapTo(&root, QPoint(0, 0)), hdr->size()));
        Ink ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qRed(img.pixel(x, y)) > 0x60)
                    ink.add(x);
        QVERIFY2(ink.any() && ink.lo > 0 && ink.hi < img.width() - 1, qPrintable(title));
        QFont smallest = hdr->font();
        smallest.setPointSizeF(MIN_READABLE_PT);
        QVERIFY2(ink.hi - ink.lo + 1 >= QFontMetrics(smallest).tightBoundingRect(title).width() - 2,
                 qPrintable(title));
        const int left = hdr->mapTo(&root, QPoint(0, 0)).x();
        QVERIFY(left > right_of_last);
        right_of_last = left + hdr->width() - 1;
    }
    QVERIFY(right_of_last < screen.width());
}

void TestRankingBoard::header_press_toggles_pager() {
    QLabel *hdr = ranking_header_of(page.get(), u"Accuracy"_s);
    QTest::mousePress(hdr, Qt::LeftButton);
    QVERIFY(page->pagers().contains(u"Accuracy"_s));
    const RankingPage::Pager p = page->pagers().value(u"Accuracy"_s);
    QVERIFY(p.timer->isActive());
    QCOMPARE(p.timer->interval(), 18000);
    QVERIFY(!p.timer->isSingleShot());
    QCOMPARE(p.timer->parent(), page.get());
    QCOMPARE(hdr->property("active").toBool(), true);

    QTest::mousePress(hdr, Qt::RightButton);
    QVERIFY(!page->pagers().value(u"Accuracy"_s).timer->isActive());
    QCOMPARE(hdr->property("active").toBool(), false);
    // Still one timer for the column: pressing again reuses it.
    QTest::mousePress(hdr, Qt::LeftButton);
    QCOMPARE(page->findChildren<QTimer *>().size(), 1);
    QCOMPARE(page->pagers().size(), 1);
    // Two quick presses: the second arrives as a double click and switches back.
    QTest::mouseRelease(hdr, Qt::LeftButton);
    QTest::mouseDClick(hdr, Qt::LeftButton);
    QVERIFY(!page->pagers().value(u"Accuracy"_s).timer->isActive());
    QCOMPARE(hdr->property("active").toBool(), false);
}

void TestRankingBoard::pager_short_list_never_scrolls() {
    show_full();
    page->set_column(u"Trial"_s, numbered_rows(10));
    page->toggle_pager(u"Trial"_s);
    QCOMPARE(ranking_header_of(page.get(), u"Trial"_s)->property("active").toBool(), true);
    for (int tick = 0; tick < 3; ++tick) {
        page->step_pager(u"Trial"_s);
        QCOMPARE(top_row(ranking_list_of(page.get(), u"Trial"_s)), 0);
        QCOMPARE(page->pagers().value(u"Trial"_s).page, 0);
    }
}

void TestRankingBoard::pager_pages_through_25_rows() {
    show_full();
    page->set_column(u"Trial"_s, numbered_rows(25));
    const QListWidget *list = ranking_list_of(page.get(), u"Trial"_s);
    page->toggle_pager(u"Trial"_s);
    QCOMPARE(top_row(list), 0); // starting does not scroll
    QTimer *timer = page->pagers().value(u"Trial"_s).timer;
    // Ticks as the timer delivers them.
    for (const int expected : {10, 20, 0, 10}) {
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(top_row(list), reachable_top(list, expected));
        QVERIFY(shown_rows(list).contains(expected));
        QCOMPARE(page->pagers().value(u"Trial"_s).page, expected / 10);
    }
}

void TestRankingBoard::pager_shows_every_row_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("step"); // rows a tick moves on by; 0: fewer than ten, as many as fit
    // The room of the RANKING tab on a 1024 x 768 projector and a 1366 x 768 laptop.
    QTest::newRow("1024x768") << QSize(1024, 420) << 0;
    QTest::newRow("1366x768") << QSize(1366, 470) << 0;
    QTest::newRow("1400x320") << QSize(1400, 320) << 0;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << 10;
}

// Over one round of ticks every row is on screen at some tick, and each tick moves on by the
// rows the view shows (ten where more fit).
void TestRankingBoard::pager_shows_every_row() {
    QFETCH(QSize, screen);
    QFETCH(int, step);
    page->setStyleSheet(app_style_sheet());
    page->resize(screen);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    page->set_column(u"Speed"_s, numbered_rows(25));
    const QListWidget *list = ranking_list_of(page.get(), u"Speed"_s);
    const int fit = list->viewport()->height() / list->visualItemRect(list->item(0)).height();
    if (step == 0) {
        QVERIFY2(fit < 10, qPrintable(QString::number(fit)));
        step = fit;
    }
    page->toggle_pager(u"Speed"_s);
    QSet<int> seen;
    for (const int r : shown_rows(list))
        seen.insert(r);
    const int ticks = (25 + step - 1) / step;
    for (int tick = 1; tick <= ticks; ++tick) {
        page->step_pager(u"Speed"_s);
        const int expected = (tick * step) % (ticks * step);
        QCOMPARE(top_row(list), reachable_top(list, expected));
        for (const int r : shown_rows(list))
            seen.insert(r);
    }
    QCOMPARE(top_row(list), 0); // round complete
    QCOMPARE(seen.size(), 25);
}

void TestRankingBoard::pager_off_and_on_again() {
    show_full();
    page->set_column(u"CAP"_s, numbered_rows(25));
    const QListWidget *list = ranking_list_of(page.get(), u"CAP"_s);
    page->toggle_pager(u"CAP"_s);
    page->step_pager(u"CAP"_s);
    QCOMPARE(top_row(list), reachable_top(list, 10));
    page->toggle_pager(u"CAP"_s); // off: stays where it is
    QCOMPARE(top_row(list), reachable_top(list, 10));
    QCOMPARE(page->pagers().value(u"CAP"_s).page, 1);
    page->toggle_pager(u"CAP"_s); // on again: page 0, no scrolling
    QCOMPARE(page->pagers().value(u"CAP"_s).page, 0);
    QCOMPARE(top_row(list), reachable_top(list, 10));
    page->step_pager(u"CAP"_s);
    QCOMPARE(top_row(list), reachable_top(list, 10));
}

void TestRankingBoard::refill_while_paging_returns_to_top() {
    show_full();
    page->set_column(u"RANKING"_s, numbered_rows(25));
    const QListWidget *list = ranking_list_of(page.get(), u"RANKING"_s);
    page->toggle_pager(u"RANKING"_s);
    page->step_pager(u"RANKING"_s);
    page->step_pager(u"RANKING"_s);
    QCOMPARE(top_row(list), reachable_top(list, 20));
    page->set_column(u"RANKING"_s, numbered_rows(25));
    QCOMPARE(top_row(list), 0);
    QCOMPARE(page->pagers().value(u"RANKING"_s).page, 0);
    QVERIFY(page->pagers().value(u"RANKING"_s).timer->isActive());
    page->step_pager(u"RANKING"_s);
    QCOMPARE(top_row(list), reachable_top(list, 10));
}

void TestRankingBoard::refresh_shows_every_column() {
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    QVERIFY(f.titles(u"warning"_s).isEmpty());
    const QMap<QString, QStringList> expected{
        {u"RANKING"_s, {u"1  3  -71,2"_s, u"2  7  42,2"_s, u"3  12  80,0"_s}},
        {u"Accuracy"_s, {u"1  12  120"_s, u"2  7  130"_s, u"3  3  130"_s}},
        {u"CAP"_s, {u"1  3  10"_s, u"2  7  20"_s, u"3  12  20"_s}},
        {u"Speed"_s, {u"1  12  0"_s, u"2  3  3"_s, u"3  7  5"_s}},
        {u"Regularity"_s, {u"1  3  15"_s, u"2  7  31"_s, u"3  12  40"_s}},
        {u"Trial"_s, {u"1  3  300"_s, u"2  7  180"_s, u"3  12  120"_s}},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(column_texts(ranking_list_of(ranking_page_of(*f.win), it.key()), Qt::DisplayRole),
                 it.value());
}

// 0.35 * 7 is 2.4499999999999997 in double precision: rounded to 2.45 it shows as 2,5.
void TestRankingBoard::refresh_rounds_total_first() {
    WindowFixture f;
    Json db = worked_example();
    db["criteria"] = Json::parse(R"({"accuracy": {"enabled": true, "weight": 0.35}})");
    db["teams"] = Json::parse(R"({"5": {"meta": {"punti_T": 7}}})");
    QVERIFY(f.open_event(db));
    QCOMPARE(column_texts(ranking_list_of(ranking_page_of(*f.win), u"RANKING"_s), Qt::DisplayRole),
             QStringList{u"1  5  2,5"_s});
}

void TestRankingBoard::refresh_without_event_empties_board() {
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    ranking_page_of(*f.win)->toggle_pager(u"Regularity"_s);
    QVERIFY(f.open_event(Json::object()));
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(ranking_list_of(ranking_page_of(*f.win), title)->count(), 0);
    QVERIFY(ranking_page_of(*f.win)->pagers().value(u"Regularity"_s).timer->isActive());
    QVERIFY(f.titles(u"warning"_s).isEmpty());
    for (const RankingColumn &column : build_ranking_columns(db_of(*f.win)))
        QVERIFY(column.rows.empty());
}

void TestRankingBoard::refresh_is_repeatable() {
    WindowFixture f;
    QVERIFY(f.open_event(worked_example()));
    QMap<QString, QStringList> first;
    for (const QString &title : RankingPage::TITLES)
        first.insert(title, column_texts(ranking_list_of(ranking_page_of(*f.win), title), Qt::DisplayRole));
    QVERIFY(f.open_event(worked_example())); // the same event again, on the RANKING tab
    for (const QString &title : RankingPage::TITLES)
        QCOMPARE(column_texts(ranking_list_of(ranking_page_of(*f.win), title), Qt::DisplayRole),
                 first.value(title));
}

void TestRankingBoard::refresh_stops_at_unconvertible_value_data() {
    QTest::addColumn<QString>("pointer");   // where the bad value goes
    QTest::addColumn<QString>("team");      // the team the warning names; empty for criteria
    QTest::addColumn<QString>("key");       // the last key the warning names
    QTest::addColumn<QStringList>("fresh"); // columns that show the new event
    QTest::newRow("accuracy penalty")
        << u"/teams/12/meta/punti_T"_s << u"12"_s << u"punti_T"_s << QStringList{u"Trial"_s};
    QTest::newRow("average speed") << u"/teams/7/meta/AVG"_s << u"7"_s << u"AVG"_s
                                   << QStringList{u"Trial"_s, u"Accuracy"_s, u"CAP"_s, u"Speed"_s};
    QTest::newRow("weight") << u"/criteria/cap/weight"_s << QString() << u"weight"_s
                            << QStringList{u"Trial"_s, u"Accuracy"_s, u"CAP"_s, u"Speed"_s, u"Regularity"_s};
}

// The columns handed over before the failure are new, the rest keep the previous event, and the
// operator is told which value stopped the ranking.
void TestRankingBoard::refresh_stops_at_unconvertible_value() {
    QFETCH(QString, pointer);
    QFETCH(QString, team);
    QFETCH(QString, key);
    QFETCH(QStringList, fresh);
    WindowFixture f;
    QVERIFY(f.open_event(other_event()));
    Json bad = worked_example();
    bad[Json::json_pointer(pointer.toStdString())] = "x1";
    QVERIFY(f.open_event(bad));

    for (const QString &title : RankingPage::TITLES) {
        const QListWidget *list = ranking_list_of(ranking_page_of(*f.win), title);
        QCOMPARE(list->count(), fresh.contains(title) ? 3 : 1);
        QCOMPARE(list->item(0)->data(RankingRole::Team).toString() == u"99"_s, !fresh.contains(title));
    }
    QCOMPARE(f.titles(u"warning"_s), QStringList{u"Ranking non calcolabile"_s});
    const QString text = f.calls.back().text;
    QVERIFY2(text.contains(key), qPrintable(text));
    if (!team.isEmpty())
        QVERIFY2(text.contains(u"squadra "_s + team), qPrintable(text));
}

QTEST_MAIN(TestRankingBoard)
#include "tst_ranking_board.moc"
