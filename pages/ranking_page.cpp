/*
 * Shows the rankings as lists side by side under a class bar. Incoming rows are first stored in
 * shown as ready text, and the lists are filled from there, so a page turn or a refit needs no new
 * data. The lists share one row scale, the smallest that a column needs. Long lists are read in
 * one of two ways: unpaged, a click on a header starts a timer that scrolls that one list; paged,
 * the lists hold just the rows of one common page, turned by show_page().
 */
#include "pages/ranking_page.h"

#include "style/repolish.h"

#include "model/value_text.h"
#include "pages/fitted_label.h"
#include "pages/ranking_row_delegate.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// The order is that of the columns from left to right. These texts are also the keys of cols,
// hdrs, shown and _pagers, so they stay untranslated; a new title needs its entry in HEADINGS too.
const QStringList RankingPage::TITLES = {QStringLiteral("RANKING"),    QStringLiteral("Accuracy"),
                                         QStringLiteral("CAP"),        QStringLiteral("Speed"),
                                         QStringLiteral("Regularity"), QStringLiteral("Trial")};

namespace {
// The titles name the columns; their headings are the same texts, marked here for translation.
[[maybe_unused]] const char *const HEADINGS[] = {
    QT_TRANSLATE_NOOP("RankingPage", "RANKING"),    QT_TRANSLATE_NOOP("RankingPage", "Accuracy"),
    QT_TRANSLATE_NOOP("RankingPage", "CAP"),        QT_TRANSLATE_NOOP("RankingPage", "Speed"),
    QT_TRANSLATE_NOOP("RankingPage", "Regularity"), QT_TRANSLATE_NOOP("RankingPage", "Trial")};
} // namespace

QString RankingPage::heading(const QString &title) {
    return tr(title.toUtf8().constData());
}

RankingPage::RankingPage(QWidget *parent)
    : QWidget(parent) {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(24, 24, 24, 24);
    page->setSpacing(12);
    page->addWidget(_build_class_bar());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    page->addLayout(row, 1);
    for (const QString &title : TITLES) {
        auto *box = new QWidget(this);
        auto *col = new QVBoxLayout(box);
        col->setSpacing(8);

        auto *hdr = new FittedLabel(heading(title), box);
        hdr->setObjectName(QStringLiteral("rkHdr"));
        hdr->setAlignment(Qt::AlignCenter);
        // The style sheet can test this property; toggle_pager() sets it while the column's timer
        // runs.
        hdr->setProperty("active", false);
        hdr->setCursor(Qt::PointingHandCursor);
        hdr->installEventFilter(this);
        col->addWidget(hdr);

        auto *list = new QListWidget(box);
        list->setObjectName(QStringLiteral("rkList"));
        list->setAccessibleName(tr("Classifica %1").arg(heading(title)));
        // rows_per_tick() measures the first row alone and takes the others to be as tall.
        list->setUniformItemSizes(true);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setItemDelegate(new RankingRowDelegate(list));
        // A resize of the rows' room refits them; the list's own resize comes before its
        // viewport has the new size.
        list->viewport()->installEventFilter(this);
        col->addWidget(list, 1);

        row->addWidget(box, 1);
        cols.insert(title, list);
        hdrs.insert(title, hdr);
    }
}

void RankingPage::set_display_only() {
    for (QListWidget *list : std::as_const(cols)) {
        list->setFocusPolicy(Qt::NoFocus);
        list->setSelectionMode(QAbstractItemView::NoSelection);
    }
}

QWidget *RankingPage::_build_class_bar() {
    _class_bar = new QWidget(this);
    auto *lay = new QHBoxLayout(_class_bar);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(12);
    auto *caption = new QLabel(tr("Classe:"), _class_bar);
    caption->setObjectName(QStringLiteral("rankingClassCaption"));
    class_box = new QComboBox(_class_bar);
    class_box->setObjectName(QStringLiteral("rankingClassBox"));
    class_box->setAccessibleName(tr("Classe delle classifiche"));
    class_box->setMinimumWidth(260);
    // A click picks a class; the scanner's keys never land here.
    class_box->setFocusPolicy(Qt::NoFocus);
    class_box->addItem(tr("Tutte le classi"));
    class_pdf_btn = new QPushButton(tr("PDF PER CLASSE\u2026"), _class_bar);
    class_pdf_btn->setObjectName(QStringLiteral("rankingClassPdfBtn"));
    class_pdf_btn->setFocusPolicy(Qt::NoFocus);
    class_pdf_btn->setAccessibleName(tr("Salva i risultati per classe come PDF"));
    lay->addWidget(caption);
    lay->addWidget(class_box);
    lay->addWidget(class_pdf_btn);
    lay->addStretch(1);
    // activated comes from the user's choice alone, so set_classes() never causes class_changed.
    connect(class_box, &QComboBox::activated, this, [this] { emit class_changed(); });
    connect(class_pdf_btn, &QPushButton::clicked, this, &RankingPage::class_pdf_requested);
    // Without classes the tab is the six columns alone.
    _class_bar->hide();
    return _class_bar;
}

void RankingPage::set_classes(const QStringList &classes) {
    // Read before _classes is replaced, because the box's index has a meaning only against the old
    // list.
    const QString chosen = chosen_class();
    _class_bar->setVisible(!classes.isEmpty());
    QStringList items{tr("Tutte le classi")};
    for (const QString &c : classes)
        items << tr("Classe %1").arg(c);
    // An unchanged list leaves the box alone, so a refresh does not disturb it.
    if (_classes == classes)
        return;
    _classes = classes;
    const QSignalBlocker block(class_box);
    class_box->clear();
    class_box->addItems(items);
    // The class shown stays while the list still has it; otherwise all classes are shown again.
    class_box->setCurrentIndex(int(classes.indexOf(chosen)) + 1);
}

QString RankingPage::chosen_class() const {
    // Undoes the offset of the first entry: index 0 becomes -1 and gives an empty string, which
    // stands for all classes.
    const int at = class_box->currentIndex() - 1;
    return at >= 0 && at < int(_classes.size()) ? _classes.at(at) : QString();
}

bool RankingPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        // Headers are watched too, but their parent is no list, so their resizes fall through. The
        // event is passed on, as the list still has to handle its viewport's new size.
        if (auto *list = qobject_cast<QListWidget *>(watched->parent()); list && list->viewport() == watched)
            _fit_rows();
        return QWidget::eventFilter(watched, event);
    }
    // The second press of a quick pair arrives as a double click: it is a press all the same.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        for (auto it = hdrs.cbegin(); it != hdrs.cend(); ++it) {
            if (it.value() == watched) {
                toggle_pager(it.key());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Finds the column key for a title, first as given, then with one capital: "ACCURACY" becomes
// "Accuracy". RANKING and CAP match only as spelled, since "cap" would become "Cap". An empty
// result means no such column, and callers skip it.
QString RankingPage::_column_for(const QString &title) const {
    if (cols.contains(title))
        return title;
    QString capitalised = title.left(1).toUpper() + title.mid(1).toLower();
    if (cols.contains(capitalised))
        return capitalised;
    return QString();
}

RankingRowDelegate *RankingPage::_delegate(const QListWidget *list) {
    return static_cast<RankingRowDelegate *>(list->itemDelegate());
}

// Stores the column's text and the widest texts its scale is fitted on, without touching the list.
// The name must be a key of cols, since the list's viewport is used unchecked. With fit_on the
// column's own rows are not measured, so fit_on should include them or rows as wide; this lets one
// class be shown at the size of a longer ranking.
void RankingPage::_store_column(const QString &name, const std::vector<RankingRow> &rows,
                                const std::vector<RankingRow> *fit_on) {
    ShownColumn &col = shown[name];
    col.rows.clear();
    col.rows.reserve(rows.size());
    RankingRowDelegate::WidestPicker widest(cols.value(name)->viewport());
    int pos = 0;
    for (const RankingRow &r : rows) {
        // The position is the row's place in the order given, so equal values still get successive
        // numbers.
        ShownRow row{++pos, r.team, ranking_value_text(name, r)};
        if (!fit_on)
            widest.add(row.team, row.value);
        col.rows.push_back(std::move(row));
    }
    if (fit_on) {
        for (const RankingRow &r : *fit_on)
            widest.add(r.team, ranking_value_text(name, r));
    }
    // The larger count is taken: 8 rows fitted on 40 are sized as 40.
    col.widest = widest.result(int(fit_on ? std::max(fit_on->size(), rows.size()) : rows.size()));
}

void RankingPage::_fill_list(const QString &name) {
    QListWidget *list = cols.value(name);
    const std::vector<ShownRow> &rows = shown[name].rows;
    std::size_t first = 0, end = rows.size();
    if (paged) {
        // With 10 rows a page and page 2, a column of 25 rows shows indexes 20 to 24. A column of
        // 12 has both ends cut to 12 and shows an empty list.
        first = std::min(rows.size(), std::size_t(page) * std::size_t(page_rows));
        end = std::min(rows.size(), first + std::size_t(page_rows));
    }
    list->clear();
    for (std::size_t i = first; i < end; ++i) {
        const ShownRow &r = rows[i];
        // Data is set before the item joins the list, so no change signal is sent per role.
        auto *item = new QListWidgetItem;
        // Team and value go in with one arg() call, so a "%3" inside a team's name is not taken
        // for a place to fill.
        item->setData(Qt::DisplayRole, QStringLiteral("%1  %2  %3").arg(r.position).arg(r.team, r.value));
        item->setData(RankingRole::Position, r.position);
        item->setData(RankingRole::Team, r.team);
        item->setData(RankingRole::Value, r.value);
        list->addItem(item);
    }
}

void RankingPage::set_column(const QString &title, const std::vector<RankingRow> &rows) {
    const QString name = _column_for(title);
    if (name.isEmpty())
        return;
    _store_column(name, rows);
    _after_fill({name});
}

// Stores the columns first and fits once at the end, so the common scale is worked out from the
// new rows of all of them.
void RankingPage::set_columns(const std::vector<RankingColumn> &columns) {
    QStringList names;
    for (const RankingColumn &col : columns) {
        const QString name = _column_for(col.title);
        if (name.isEmpty())
            continue;
        _store_column(name, col.rows);
        names << name;
    }
    _after_fill(names);
}

void RankingPage::set_columns(const std::vector<RankingColumn> &columns,
                              const std::vector<RankingColumn> &fit_on) {
    QStringList names;
    for (const RankingColumn &col : columns) {
        const QString name = _column_for(col.title);
        if (name.isEmpty())
            continue;
        // Matched on the title as the caller wrote it, so both lists must spell it alike; a column
        // without a match is fitted on its own rows.
        const auto wider = std::find_if(fit_on.begin(), fit_on.end(),
                                        [&](const RankingColumn &c) { return c.title == col.title; });
        _store_column(name, col.rows, wider == fit_on.end() ? nullptr : &wider->rows);
        names << name;
    }
    _after_fill(names);
}

void RankingPage::_after_fill(const QStringList &names) {
    const int pages_before = page_count();
    const int page_before = page;
    // The rows' size first: it decides how many rows a page holds.
    _fit_rows();
    if (paged) {
        // Fewer rows can leave the page past the end: page 3 with two pages left becomes page 1.
        // The page is common, so every list is refilled, not just the named ones.
        page = std::min(page, page_count() - 1);
        for (const QString &name : TITLES)
            _fill_list(name);
        if (page != page_before || page_count() != pages_before)
            emit pages_changed();
        return;
    }
    for (const QString &name : names) {
        _fill_list(name);
        QListWidget *list = cols.value(name);
        auto it = _pagers.find(name);
        if (it == _pagers.end())
            continue;
        // New rows are read from the top again; a running timer keeps running and goes on from
        // there.
        it->page = 0;
        if (it->timer->isActive() && list->count() > 0)
            list->scrollToItem(list->item(it->page * it->size), QAbstractItemView::PositionAtTop);
    }
}

void RankingPage::clear_all() {
    for (const QString &name : TITLES) {
        shown[name] = {};
        cols.value(name)->clear();
    }
    // Set before the fit, which works out the first row on screen from page.
    page = 0;
    _fit_rows();
}

void RankingPage::set_type_scale(double scale) {
    // All delegates get the new scale before the fit, because the common row scale is taken across
    // every column.
    for (QListWidget *list : std::as_const(cols))
        _delegate(list)->set_type_scale(scale);
    _fit_rows();
    // The cast holds because the constructor puts nothing but FittedLabel objects in hdrs.
    for (QLabel *hdr : std::as_const(hdrs))
        static_cast<FittedLabel *>(hdr)->set_type_scale(scale);
}

// Works in two passes: the first finds the smallest scale, the second gives it to every list.
// Columns that need 1.0, 0.8 and 0.9 are all drawn at 0.8. The rows per page are counted after
// that, since they depend on the row heights just set.
void RankingPage::_fit_rows() {
    // Below zero means that no column has been measured yet.
    double scale = -1.0;
    for (auto it = cols.cbegin(); it != cols.cend(); ++it) {
        RankingRowDelegate *delegate = _delegate(it.value());
        const int room = delegate->measure_room(it.value());
        const double s = delegate->fitting_scale(shown[it.key()].widest, room, it.value()->viewport());
        scale = scale < 0 ? s : std::min(scale, s);
    }
    for (auto it = cols.cbegin(); it != cols.cend(); ++it)
        _delegate(it.value())->set_row_scale(scale, shown[it.key()].widest.rows, it.value());
    if (!paged)
        return;
    const int rows = rows_per_page();
    if (rows == page_rows)
        return;
    // The same first row stays on screen: the page it now falls on.
    const int first = page * page_rows;
    page_rows = rows;
    page = std::min(first / rows, page_count() - 1);
    for (const QString &name : TITLES)
        _fill_list(name);
    emit pages_changed();
}

// The column with the least room decides, and a row cut off at the bottom does not count. The
// result is at least 1, even before the lists have a height, so it can be divided by.
int RankingPage::rows_per_page() const {
    int fit = -1;
    for (const QListWidget *list : cols) {
        const int row_h = std::max(1, _delegate(list)->row_height());
        const int whole = list->viewport()->height() / row_h;
        fit = fit < 0 ? whole : std::min(fit, whole);
    }
    return std::max(1, fit);
}

int RankingPage::page_count() const {
    if (!paged || page_rows <= 0)
        return 1;
    int longest = 0;
    for (const ShownColumn &col : shown)
        longest = std::max(longest, int(col.rows.size()));
    // Rounds up on the longest column: 25 rows at 10 a page give 34 / 10 = 3. Empty columns still
    // count as one page, which keeps the modulo in show_page() valid.
    return std::max(1, (longest + page_rows - 1) / page_rows);
}

void RankingPage::show_page(int p) {
    if (!paged)
        return;
    const int pages = page_count();
    // Wraps both ways: with three pages, 3 goes to 0 and -1 to 2. The added pages are needed
    // because % keeps the minus sign in C++.
    const int next = ((p % pages) + pages) % pages;
    if (next == page)
        return;
    page = next;
    for (const QString &name : TITLES)
        _fill_list(name);
}

void RankingPage::set_paged(bool on) {
    if (on == paged)
        return;
    paged = on;
    page = 0;
    for (QLabel *hdr : std::as_const(hdrs))
        hdr->setCursor(on ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Comes before the lists are filled, as _fill_list() cuts by page_rows. When paging is turned
    // off, paged is already false and the lists get all their rows back.
    page_rows = on ? rows_per_page() : 0;
    for (const QString &name : TITLES)
        _fill_list(name);
    emit pages_changed();
}

// Counts the whole rows in view, from 1 up to the default page size: 300 px with rows of 40 px
// give 7. The default also serves when there is no row to measure.
int RankingPage::rows_per_tick(const QListWidget *list) {
    if (list->count() == 0)
        return Pager().size;
    const int row_h = list->visualItemRect(list->item(0)).height();
    const int whole_rows = row_h > 0 ? list->viewport()->height() / row_h : Pager().size;
    return std::clamp(whole_rows, 1, Pager().size);
}

void RankingPage::toggle_pager(const QString &title) {
    // Paged lists turn together, by the board's own clock.
    if (paged)
        return;
    QLabel *hdr = hdrs.value(title);
    if (!cols.value(title) || !hdr)
        return;
    auto it = _pagers.find(title);
    // The timer is made at the first click and kept for later ones; the page owns it.
    if (it == _pagers.end()) {
        Pager p;
        p.timer = new QTimer(this);
        p.timer->setInterval(PAGER_INTERVAL_MS);
        connect(p.timer, &QTimer::timeout, this, [this, title] { step_pager(title); });
        it = _pagers.insert(title, p);
    }
    if (it->timer->isActive()) {
        it->timer->stop();
        hdr->setProperty("active", false);
    } else {
        // The list does not move yet: the first tick, one interval later, goes to the second page.
        it->page = 0;
        it->timer->start();
        hdr->setProperty("active", true);
    }
    // A style sheet rule on a property is looked up when the widget is polished, so the new value
    // shows only after this.
    repolish(hdr);
}

void RankingPage::step_pager(const QString &title) {
    QListWidget *list = cols.value(title);
    auto it = _pagers.find(title);
    if (!list || it == _pagers.end())
        return;
    // Where fewer than ten rows fit, a tick moves on by as many as fit, so that no row is skipped.
    const int step = rows_per_tick(list);
    const int rows = list->count();
    if (rows <= step)
        return;
    const int top = it->page * it->size; // where the last tick went, kept across a resize
    const int pages = (rows + step - 1) / step;
    it->size = step;
    // Without a resize, 25 rows at step 10 go through rows 0, 10, 20 and back to 0. If the last
    // tick went to row 20 and 7 rows now fit, 20 / 7 + 1 = 3 goes on at row 21. The scroll
    // position could not serve instead: a last page that is not full cannot bring its first row to
    // the top.
    it->page = (top / step + 1) % pages;
    list->scrollToItem(list->item(it->page * step), QAbstractItemView::PositionAtTop);
}
