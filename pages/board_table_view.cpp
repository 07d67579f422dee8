/*
 * Shows a ranking as a paged table of full-width rows whose columns are fitted to the width of the
 * list. set_table() builds the columns and finds the widest text of each; _fit() turns these into
 * a type scale, column places and a row height; _fill_page() puts the current page's rows into the
 * list. The row delegate and the header only read the shared Layout, which keeps headings and
 * cells aligned. A resize of the list's viewport or a new type scale runs _fit() again, and
 * pages_changed() is emitted when the number of rows on a page changes.
 */
#include "pages/board_table_view.h"

#include "pages/ranking_page.h"
#include "pages/ranking_row_delegate.h"
#include "style/look.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
const QColor CREW_COLOR(0xe6, 0xe6, 0xe6);
const QColor DETAIL_COLOR(0xa8, 0xa8, 0xa8);
const QColor CRITERION_COLOR(0xff, 0x9a, 0x8f);
const QColor HEADING_COLOR(0x9a, 0x9a, 0x9a);

/// Row geometry at full size, in pixels, as the side-by-side rows have it.
constexpr int MARGIN_H = 16;
constexpr int MARGIN_V = 10;
constexpr int SPACING = 16;
constexpr int HEADER_PAD = 8;
/// Letters of a name, car and class the board keeps room for; where the numbers leave less, the
/// fewer letters of the second set, and only then does the type get smaller.
constexpr int MIN_CREW_CHARS[] = {6, 3};
constexpr int MIN_CAR_CHARS[] = {5, 3};
constexpr int MIN_CLASS_CHARS[] = {3, 2};

// The rectangle has no width, but without a word-wrap flag the text is not broken to fit it, so
// the result is the text's full width. Fitting, painting and headings all measure with this
// function; a different measure in one of them would cut or shift texts that were given just
// enough room.
int label_width(const QFontMetrics &fm, const QString &text) {
    if (text.isEmpty())
        return 0;
    return fm.boundingRect(0, 0, 0, 2000, Qt::AlignLeft | Qt::AlignTop, text).width();
}

QFont detail_font(double s) {
    return scaled_font(board_team_font(), s * BoardTableView::DETAIL_RATIO);
}
QFont heading_font(double s) {
    return scaled_font(board_position_font(), s * 0.6);
}

// Tier 0 is the roomier set of letters and tier 1 the smaller one. Asked only for the columns that
// elide, so the default branch stands for the class.
int min_chars(BoardTableView::Kind kind, int tier) {
    switch (kind) {
    case BoardTableView::Kind::Crew:
        return MIN_CREW_CHARS[tier];
    case BoardTableView::Kind::Car:
        return MIN_CAR_CHARS[tier];
    default:
        return MIN_CLASS_CHARS[tier];
    }
}
} // namespace

/// The columns at the fitted scale, shared by the list's painter and the headings.
struct BoardTableView::Layout {
    double scale = 1.0;
    int margin_h = MARGIN_H;
    int row_w = 0; ///< a row's width: the list's room
    int row_h = 0;
    int header_h = 0;
    QFont heading;
    std::vector<Column> columns;
    std::vector<QString> widest; ///< per column, its widest text at full size
};

namespace {
/// Paints a full-width row: the style's item, then each column's text in its box.
class TableRowDelegate : public WholeRowDelegate {
public:
    // Keeps the address of the view's shared_ptr, not a copy of it: set_table() puts a new Layout
    // in its place, and a copy would go on painting with the old columns.
    TableRowDelegate(std::shared_ptr<BoardTableView::Layout> *layout, QObject *parent)
        : WholeRowDelegate(parent)
        , layout(layout) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        if (!paint_whole_row_panel(painter, option, index))
            return;

        const BoardTableView::Layout &l = **layout;
        const QStringList cells = index.data(BoardTableRole::Cells).toStringList();
        painter->save();
        const int left = option.rect.left() + l.margin_h;
        // Cell i belongs to column i. The loop stops at the shorter of the two lists, so a row
        // filled for another set of columns is not read past its end.
        for (std::size_t i = 0; i < l.columns.size() && int(i) < cells.size(); ++i) {
            const BoardTableView::Column &c = l.columns[i];
            QString text = cells.at(int(i));
            const QFontMetrics fm(c.font, painter->device());
            // Only names, cars and classes are shortened. A number is drawn whole even when its
            // column is too narrow, since a cut number would read as another value.
            if (c.elides && label_width(fm, text) > c.width)
                text = fm.elidedText(text, Qt::ElideRight, c.width);
            const int w = label_width(fm, text);
            // Numbers stand against their column's right edge, in a box of their own width, as a
            // label draws them.
            const int x = left + c.x + (c.right ? c.width - w : 0);
            painter->setFont(c.font);
            painter->setPen(c.colour);
            painter->drawText(QRect(x, option.rect.top(), std::max(w, 1), option.rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {(*layout)->row_w, (*layout)->row_h};
    }

private:
    std::shared_ptr<BoardTableView::Layout> *layout;
};

/// The column headings over the list, at the columns' places.
class TableHeader : public QWidget {
public:
    TableHeader(std::shared_ptr<BoardTableView::Layout> *layout, const QListWidget *list, QWidget *parent)
        : QWidget(parent)
        , layout(layout)
        , list(list) {}

    QSize sizeHint() const override { return {100, (*layout)->header_h}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override {
        const BoardTableView::Layout &l = **layout;
        QPainter painter(this);
        painter.setPen(HEADING_COLOR);
        // Finds the left edge of the list's viewport in the header's own coordinates, by way of
        // the parent of both. mapTo() needs an ancestor of the viewport, so the header must stay
        // in the same parent as the list.
        const int left = list->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x() + l.margin_h;
        for (const BoardTableView::Column &c : l.columns) {
            if (c.heading.isEmpty() || c.width <= 0)
                continue;
            const FittedText fitted = fit_text(l.heading, c.heading, c.width, MIN_READABLE_PT, this);
            painter.setFont(fitted.font);
            // Measured again on the fitted font and text, since either may differ from what was
            // asked for; right alignment would be off with the original heading's width.
            const int w = label_width(QFontMetrics(fitted.font, this), fitted.text);
            const int x = left + c.x + (c.right ? c.width - w : 0);
            painter.drawText(QRect(x, 0, std::max(w, 1), height()),
                             Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, fitted.text);
        }
    }

private:
    std::shared_ptr<BoardTableView::Layout> *layout;
    const QListWidget *list;
};
} // namespace

BoardTableView::BoardTableView(QWidget *parent)
    : QWidget(parent)
    , layout(std::make_shared<Layout>()) {
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("rkList"));
    list->setUniformItemSizes(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // The delegate and the header both get the address of the layout member, so a Layout put there
    // later reaches them without further notice.
    list->setItemDelegate(new TableRowDelegate(&layout, list));
    list->viewport()->installEventFilter(this);
    header = new TableHeader(&layout, list, this);
    header->setObjectName(QStringLiteral("boardTableHeader"));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 12, 24, 24);
    lay->setSpacing(4);
    lay->addWidget(header);
    lay->addWidget(list, 1);
    // Last, because it measures the list's viewport and sets the header's height, so both must
    // exist.
    _fit();
}

bool BoardTableView::eventFilter(QObject *watched, QEvent *event) {
    // Watches the viewport rather than this widget, because its size is what the columns and the
    // rows on a page are fitted to. The event itself is passed on.
    if (watched == list->viewport() && event->type() == QEvent::Resize)
        _fit();
    return QWidget::eventFilter(watched, event);
}

double BoardTableView::row_scale() const {
    return layout->scale;
}
const std::vector<BoardTableView::Column> &BoardTableView::columns() const {
    return layout->columns;
}
int BoardTableView::content_left() const {
    return layout->margin_h;
}
int BoardTableView::row_height() const {
    return layout->row_h;
}

void BoardTableView::set_type_scale(double scale) {
    if (scale == type_scale)
        return;
    // This is the scale that _fit() starts from; where the columns do not fit, row_scale() ends up
    // lower. The wish is kept, so a wider window brings the larger type back.
    type_scale = scale;
    _fit();
}

void BoardTableView::clear() {
    set_table(BoardTable{}, false);
}

// Columns come from next, but widths come from fit_on when it is given, so that different tables
// measured on the same rows keep the same widths. A measured row must not have more criteria than
// next has titles: consider() uses the column number as an index without checking it.
void BoardTableView::set_table(BoardTable next, bool with_crews, const BoardTable *fit_on) {
    const int pages_before = page_count();
    const int page_before = page;
    table = std::move(next);
    crews = with_crews;

    // Starts from a copy, so the scale and heights of the last fit stay until _fit() sets new
    // ones; only the columns and their widest texts are rebuilt.
    auto l = std::make_shared<Layout>(*layout);
    l->columns.clear();
    l->widest.clear();
    const auto add = [&](Kind kind, const QString &heading, bool right, bool elides) {
        Column c;
        c.kind = kind;
        c.heading = heading;
        c.right = right;
        c.elides = elides;
        l->columns.push_back(c);
    };
    // The order of these calls is the order of the cells in _fill_page(), and the delegate pairs
    // them by number. Columns set to the right must come after all the others, because _fit()
    // places everything from the first of them on against the right edge.
    add(Kind::Position, QString(), false, false);
    add(Kind::Team, tr("N."), false, false);
    if (crews) {
        add(Kind::Crew, tr("Equipaggio"), false, true);
        add(Kind::Car, tr("Auto"), false, true);
        add(Kind::Class, tr("Classe"), false, true);
    }
    for (const QString &title : std::as_const(table.criteria))
        add(Kind::Criterion, RankingPage::heading(title), true, false);
    add(Kind::Value, table.ranking.isEmpty() ? QString() : RankingPage::heading(table.ranking), true, false);

    // The widest text of each column, by its characters' advances at full size, each measured
    // once: a table of the first 256 characters, the others in a hash.
    struct Advances {
        explicit Advances(const QFont &f, const QPaintDevice *device)
            : metrics(f, device) {
            latin.fill(-1);
        }
        qreal of(QChar ch) {
            const char16_t u = ch.unicode();
            if (u < 256) {
                if (latin[u] < 0)
                    latin[u] = metrics.horizontalAdvance(ch);
                return latin[u];
            }
            auto it = others.find(u);
            if (it == others.end())
                it = others.insert(u, metrics.horizontalAdvance(ch));
            return it.value();
        }
        QFontMetricsF metrics;
        std::array<qreal, 256> latin{};
        QHash<char16_t, qreal> others;
    };
    std::vector<Advances> advances;
    std::vector<qreal> widest_adv(l->columns.size(), -1);
    l->widest.assign(l->columns.size(), QString());
    advances.reserve(l->columns.size());
    for (const Column &c : l->columns) {
        // The same choice of font by kind as in _fit(), here at full size. With another font, the
        // text picked as widest might not be the widest one drawn.
        const QFont f = c.kind == Kind::Position ? board_position_font()
                        : c.kind == Kind::Team   ? board_team_font()
                        : c.kind == Kind::Value  ? board_value_font()
                                                 : detail_font(1.0);
        advances.emplace_back(f, list->viewport());
    }
    // Adding up single advances ignores kerning, which is enough to choose a candidate; its real
    // width is measured by _fit() with label_width().
    const auto consider = [&](std::size_t i, const QString &text) {
        qreal sum = 0;
        for (const QChar ch : text)
            sum += advances[i].of(ch);
        if (sum > widest_adv[i]) {
            widest_adv[i] = sum;
            l->widest[i] = text;
        }
    };
    // The widest position is the last one.
    const BoardTable &measured = fit_on ? *fit_on : table;
    // Covers both tables: 8 rows shown and 120 measured reserve room for "120". An empty table
    // still reserves one digit.
    l->widest[0] = QString::number(std::max({std::size_t(1), table.rows.size(), measured.rows.size()}));
    for (const BoardTable::Row &row : measured.rows) {
        std::size_t i = 1;
        consider(i++, row.team);
        if (crews) {
            consider(i++, row.crew);
            consider(i++, row.car);
            consider(i++, row.crew_class);
        }
        for (const QString &value : row.criteria)
            consider(i++, value);
        consider(i, row.value);
    }
    // The new layout must be in place before _fit(), which works on the member. The page is then
    // clamped, as the new table may have fewer pages, and filled in any case: _fit() refills it
    // only when the number of rows on a page changes.
    layout = l;
    _fit();
    page = std::clamp(page, 0, page_count() - 1);
    _fill_page();
    if (page != page_before || page_count() != pages_before)
        emit pages_changed();
}

// Chooses the largest scale, from type_scale downwards, at which the numbers and a few letters of
// each name fit. It then shares out the width left over, places the columns and derives the row
// and header heights. The number of rows on a page follows from those heights and so is settled
// last.
void BoardTableView::_fit() {
    Layout &l = *layout;
    const int room = std::max(0, list->viewport()->width());
    const double min_scale = RankingRowDelegate::minimum_scale();
    const QPaintDevice *device = list->viewport();

    struct Widths {
        std::vector<int> want;     ///< each column's widest text
        std::vector<int> at_least; ///< for names: the few letters kept before the type shrinks
        int fixed = 0;             ///< numbers, gaps and margins
        int elastic_min = 0;
    };
    const auto widths_at = [&](double s, int tier) {
        Widths w;
        const int margin = qRound(MARGIN_H * s);
        const int spacing = qRound(SPACING * s);
        w.fixed = 2 * margin + spacing * std::max<int>(0, int(l.columns.size()) - 1);
        for (std::size_t i = 0; i < l.columns.size(); ++i) {
            const Column &c = l.columns[i];
            const QFont f = c.kind == Kind::Position ? scaled_font(board_position_font(), s)
                            : c.kind == Kind::Team   ? scaled_font(board_team_font(), s)
                            : c.kind == Kind::Value  ? scaled_font(board_value_font(), s)
                                                     : detail_font(s);
            const QFontMetrics fm(f, device);
            int want = label_width(fm, l.widest[i]);
            // The position column keeps at least the scaled POS_W, so a short table with one-digit
            // positions does not pull the team numbers to the left.
            if (c.kind == Kind::Position)
                want = std::max(want, qRound(RankingRowDelegate::POS_W * s));
            w.want.push_back(want);
            // A column that elides asks only for its few letters, or for its whole text where that
            // is narrower. The others count in full under fixed, as they cannot be shortened.
            if (c.elides) {
                const int least = std::min(want, fm.averageCharWidth() * min_chars(c.kind, tier));
                w.at_least.push_back(least);
                w.elastic_min += least;
            } else {
                w.at_least.push_back(want);
                w.fixed += want;
            }
        }
        return w;
    };

    double s = type_scale;
    Widths w = widths_at(s, 0);
    // Fewer letters are tried before smaller type, at the unchanged scale.
    if (w.fixed + w.elastic_min > room)
        w = widths_at(s, 1);
    // Before the list has its room (hidden, not yet laid out) there is nothing to fit to.
    while (room > 0 && s > min_scale && w.fixed + w.elastic_min > room) {
        // Shrinks in proportion to the excess: 1200 pixels wanted in 900 multiply the scale by
        // 0.75. The factor 0.97 makes sure of progress when rounding leaves only a pixel or two
        // too many, and min_scale ends the loop even if the columns still do not fit.
        s = std::max(min_scale, std::min(s * 0.97, s * room / double(std::max(1, w.fixed + w.elastic_min))));
        w = widths_at(s, 1);
    }
    l.scale = s;
    l.row_w = room;
    l.margin_h = qRound(MARGIN_H * s);
    const int spacing = qRound(SPACING * s);

    // What the numbers leave goes to the names (each at least its few letters) in shares, so
    // that a short text (the class) gets all it needs and the longer ones the rest; what the
    // names leave widens the numbers' columns for their whole headings.
    const QFontMetrics heading_fm(heading_font(s), device);
    std::vector<int> width = w.at_least;
    // Negative when even the smallest scale is too wide; share_out() then returns at once and the
    // columns keep their least widths.
    int left_over = room - w.fixed - w.elastic_min;
    // The crew's names count twice: they are what the hall reads after the numbers.
    const auto weight = [&](std::size_t i) { return l.columns[i].kind == Kind::Crew ? 2 : 1; };
    // Works in rounds, because a column that needs less than its share leaves the rest to the
    // others. With 100 pixels left and wants of 80 (crew, weight 2), 50 (car) and 10 (class), the
    // share is 25: they get 50, 25 and 10. The remaining 15 give a share of 5, so the crew ends
    // with 60 and the car with 30.
    const auto share_out = [&](std::vector<int> more) {
        for (;;) {
            int open = 0;
            for (std::size_t i = 0; i < more.size(); ++i)
                open += more[i] > 0 ? weight(i) : 0;
            if (open == 0 || left_over <= 0)
                return;
            // At least one pixel, so that a remainder smaller than the number of open columns is
            // still handed out and the loop ends.
            const int share = std::max(1, left_over / open);
            for (std::size_t i = 0; i < more.size() && left_over > 0; ++i) {
                const int given = std::min({more[i], share * weight(i), left_over});
                width[i] += given;
                more[i] -= given;
                left_over -= given;
            }
        }
    };
    // First room for the headings at three quarters of their size, so that none is drawn tiny.
    std::vector<int> names(l.columns.size(), 0), small_headings(l.columns.size(), 0),
        headings(l.columns.size(), 0);
    // Works out what each column would still like beyond its least width. A heading 100 wide over
    // numbers 50 wide asks for 25 at first, up to three quarters of the heading, and for the other
    // 25 in the last round.
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
        if (l.columns[i].elides) {
            names[i] = w.want[i] - w.at_least[i];
        } else if (l.columns[i].kind == Kind::Criterion || l.columns[i].kind == Kind::Value) {
            const int heading_w = label_width(heading_fm, l.columns[i].heading);
            small_headings[i] = std::max(0, heading_w * 3 / 4 - w.want[i]);
            headings[i] = std::max(0, heading_w - w.want[i] - small_headings[i]);
        }
    }
    // The order is the priority: each call takes from the same left_over, so whole headings get
    // only what the names did not need.
    share_out(small_headings);
    share_out(names);
    share_out(headings);
    // Left group (position to class) from the left edge; numbers against the right edge.
    const int content_w = std::max(0, room - 2 * l.margin_h);
    int x = 0;
    // Stays at the column count when no column is set to the right; the second loop then places
    // nothing.
    std::size_t first_right = l.columns.size();
    for (std::size_t i = 0; i < l.columns.size(); ++i) {
        if (l.columns[i].right) {
            first_right = i;
            break;
        }
        l.columns[i].x = x;
        l.columns[i].width = width[i];
        x += width[i] + spacing;
    }
    int rx = content_w;
    // Runs from the last column back to first_right. With 500 pixels of content, a spacing of 16
    // and widths of 60 and 40, the last column starts at 460 and the one before it at 384. Unused
    // width thus falls between the names and the numbers.
    for (std::size_t i = l.columns.size(); i-- > first_right;) {
        l.columns[i].width = width[i];
        rx -= width[i];
        l.columns[i].x = rx;
        rx -= spacing;
    }

    int text_h = 0;
    for (Column &c : l.columns) {
        c.font = c.kind == Kind::Position ? scaled_font(board_position_font(), s)
                 : c.kind == Kind::Team   ? scaled_font(board_team_font(), s)
                 : c.kind == Kind::Value  ? scaled_font(board_value_font(), s)
                                          : detail_font(s);
        c.colour = c.kind == Kind::Position    ? POSITION_COLOR
                   : c.kind == Kind::Team      ? TEAM_COLOR
                   : c.kind == Kind::Value     ? VALUE_COLOR
                   : c.kind == Kind::Criterion ? CRITERION_COLOR
                   : c.kind == Kind::Crew      ? CREW_COLOR
                                               : DETAIL_COLOR;
        // The tallest font sets the row height, so no column's text is clipped.
        text_h = std::max(text_h, QFontMetrics(c.font, device).height());
    }
    if (l.columns.empty())
        text_h = QFontMetrics(scaled_font(board_team_font(), s), device).height();
    l.row_h = text_h + 2 * qRound(MARGIN_V * s);
    l.heading = heading_font(s);
    l.header_h = QFontMetrics(l.heading, device).height() + qRound(HEADER_PAD * s);
    // A changed header height alters the viewport's height, which comes back through eventFilter()
    // as another _fit(). That settles, because the scale depends on the width and not on the
    // height.
    header->setFixedHeight(l.header_h);
    header->update();

    const int rows = rows_per_page();
    if (rows != page_rows) {
        // The same first row stays on screen: the page it now falls on.
        const int first = page * page_rows;
        // Set before page_count(), which divides by it. Page 2 with 10 rows a page starts at row
        // 20; with 8 rows a page, 20 / 8 is again page 2, now rows 16 to 23.
        page_rows = rows;
        page = std::clamp(first / rows, 0, page_count() - 1);
        _fill_page();
        emit pages_changed();
    } else if (list->model()) {
        // Same number of rows but perhaps another row size: the signal makes the view lay out its
        // items again with the new sizeHint(), and update() repaints the columns at their new
        // places.
        emit list->itemDelegate()->sizeHintChanged(list->model()->index(0, 0));
        list->viewport()->update();
    }
}

int BoardTableView::rows_per_page() const {
    // At least one row, even in a viewport lower than a row, so that dividing by page_rows stays
    // possible; the inner max covers a row height not yet worked out.
    return std::max(1, list->viewport()->height() / std::max(1, layout->row_h));
}

int BoardTableView::page_count() const {
    if (page_rows <= 0)
        return 1;
    // Rounds up: 21 rows at 10 a page make 3 pages. An empty table still has one page, which keeps
    // the clamps and the modulo in show_page() valid.
    return std::max(1, (int(table.rows.size()) + page_rows - 1) / page_rows);
}

void BoardTableView::show_page(int p) {
    const int pages = page_count();
    // Wraps round in both directions: with 4 pages, 4 leads to page 0 and -1 to page 3. The added
    // pages are needed because % keeps the sign of a negative p.
    const int next = ((p % pages) + pages) % pages;
    if (next == page)
        return;
    page = next;
    _fill_page();
}

void BoardTableView::_fill_page() {
    list->clear();
    if (page_rows <= 0)
        return;
    // Both bounds are held to the table's size, so a page beyond the end leaves the list empty.
    const std::size_t first = std::min(table.rows.size(), std::size_t(page) * std::size_t(page_rows));
    const std::size_t end = std::min(table.rows.size(), first + std::size_t(page_rows));
    for (std::size_t i = first; i < end; ++i) {
        const BoardTable::Row &r = table.rows[i];
        QStringList cells;
        // Must follow the column order of set_table(), with the three crew cells under the same
        // condition; otherwise texts would appear under the wrong headings.
        cells << QString::number(r.position) << r.team;
        if (crews)
            cells << r.crew << r.car << r.crew_class;
        cells << r.criteria << r.value;
        auto *item = new QListWidgetItem;
        item->setData(Qt::DisplayRole, cells.join(QStringLiteral("  ")));
        item->setData(RankingRole::Position, r.position);
        item->setData(RankingRole::Team, r.team);
        item->setData(RankingRole::Value, r.value);
        item->setData(BoardTableRole::Cells, cells);
        // The list takes ownership of the item, and the clear() at the next filling deletes it.
        list->addItem(item);
    }
}
