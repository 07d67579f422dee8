#include "pages/ranking_page.h"

#include "style/repolish.h"

#include "model/value_text.h"
#include "pages/fitted_label.h"
#include "pages/ranking_row_delegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    for (const QString &title : TITLES) {
        auto *box = new QWidget(this);
        auto *col = new QVBoxLayout(box);
        col->setSpacing(8);

        auto *hdr = new FittedLabel(heading(title), box);
        hdr->setObjectName(QStringLiteral("rkHdr"));
        hdr->setAlignment(Qt::AlignCenter);
        hdr->setProperty("active", false);
        hdr->setCursor(Qt::PointingHandCursor);
        hdr->installEventFilter(this);
        col->addWidget(hdr);

        auto *list = new QListWidget(box);
        list->setObjectName(QStringLiteral("rkList"));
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

bool RankingPage::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Resize) {
        if (auto *list = qobject_cast<QListWidget *>(watched->parent()); list && list->viewport() == watched)
            _fit_rows(list);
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

QString RankingPage::_column_for(const QString &title) const {
    if (cols.contains(title))
        return title;
    QString capitalised = title.left(1).toUpper() + title.mid(1).toLower();
    if (cols.contains(capitalised))
        return capitalised;
    return QString();
}

void RankingPage::set_column(const QString &title, const std::vector<RankingRow> &rows) {
    const QString name = _column_for(title);
    if (name.isEmpty())
        return;
    QListWidget *list = cols.value(name);
    list->clear();
    int pos = 0;
    for (const RankingRow &r : rows) {
        ++pos;
        const QString value = ranking_value_text(name, r);
        // Data is set before the item joins the list, so no change signal is sent per role.
        auto *item = new QListWidgetItem;
        item->setData(Qt::DisplayRole, QStringLiteral("%1  %2  %3").arg(pos).arg(r.team, value));
        item->setData(RankingRole::Position, pos);
        item->setData(RankingRole::Team, r.team);
        item->setData(RankingRole::Value, value);
        list->addItem(item);
    }
    _fit_rows(list);
    auto it = _pagers.find(name);
    if (it != _pagers.end()) {
        const int pages = std::max(1, (list->count() + it->size - 1) / it->size);
        it->page = fill_keeps_page ? std::min(it->page, pages - 1) : 0;
        if (it->timer->isActive() && list->count() > 0)
            list->scrollToItem(list->item(it->page * it->size), QAbstractItemView::PositionAtTop);
    }
}

void RankingPage::clear_all() {
    for (QListWidget *list : std::as_const(cols)) {
        list->clear();
        _fit_rows(list);
    }
}

void RankingPage::set_type_scale(double scale) {
    for (QListWidget *list : std::as_const(cols)) {
        static_cast<RankingRowDelegate *>(list->itemDelegate())->set_type_scale(scale);
        _fit_rows(list);
    }
    for (QLabel *hdr : std::as_const(hdrs))
        static_cast<FittedLabel *>(hdr)->set_type_scale(scale);
}

void RankingPage::_fit_rows(QListWidget *list) {
    static_cast<RankingRowDelegate *>(list->itemDelegate())->fit_to(list);
}

int RankingPage::rows_per_tick(const QListWidget *list) {
    if (list->count() == 0)
        return Pager().size;
    const int row_h = list->visualItemRect(list->item(0)).height();
    const int whole_rows = row_h > 0 ? list->viewport()->height() / row_h : Pager().size;
    return std::clamp(whole_rows, 1, Pager().size);
}

void RankingPage::toggle_pager(const QString &title) {
    QLabel *hdr = hdrs.value(title);
    if (!cols.value(title) || !hdr)
        return;
    auto it = _pagers.find(title);
    if (it == _pagers.end()) {
        Pager p;
        p.timer = new QTimer(this);
        p.timer->setInterval(PAGER_INTERVAL_MS);
        connect(p.timer, &QTimer::timeout, this, [this, title] { next_page(title); });
        it = _pagers.insert(title, p);
    }
    if (it->timer->isActive()) {
        it->timer->stop();
        hdr->setProperty("active", false);
    } else {
        it->page = 0;
        it->timer->start();
        hdr->setProperty("active", true);
    }
    repolish(hdr);
}

void RankingPage::next_page(const QString &title) {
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
    it->page = (top / step + 1) % pages;
    list->scrollToItem(list->item(it->page * step), QAbstractItemView::PositionAtTop);
}
