#include "pages/ranking_row_delegate.h"

#include "style/look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
/// Width a label takes for this text: its bounding box in whole pixels, which can be a pixel more
/// than the advance.
int label_width(const QFontMetrics &fm, const QString &text) {
    return fm.boundingRect(0, 0, 0, 2000, Qt::AlignLeft | Qt::AlignTop, text).width();
}

/// A full-size length at this scale; unchanged at full size.
int scaled(int px, double scale) {
    return scale == 1.0 ? px : qRound(px * scale);
}

/// The three fonts and the gaps of a row at one scale. The gaps shrink faster than the type
/// (with the scale to the power 1.5), so that a narrow column spends its room on the texts.
struct RowType {
    explicit RowType(double s)
        : pos(scaled_font(RankingRowDelegate::position_font(), s))
        , team(scaled_font(RankingRowDelegate::team_font(), s))
        , value(scaled_font(RankingRowDelegate::value_font(), s))
        , margin_h(scaled(RankingRowDelegate::MARGIN_H, gap_scale(s)))
        , margin_v(scaled(RankingRowDelegate::MARGIN_V, s))
        , spacing(scaled(RankingRowDelegate::SPACING, gap_scale(s)))
        , pos_w(scaled(RankingRowDelegate::POS_W, s))
        , min_extra_h(scaled(RankingRowDelegate::MIN_EXTRA_H, s)) {}
    static double gap_scale(double s) { return s < 1.0 ? s * std::sqrt(s) : s; }
    QFont pos, team, value;
    int margin_h, margin_v, spacing, pos_w, min_extra_h;

    int minimum_row_height(const QPaintDevice *device) const {
        return qMax(QFontMetrics(team, device).height(), QFontMetrics(value, device).height()) + min_extra_h;
    }
    /// Width of the position box: pos_w, widened for the whole list once its positions no
    /// longer fit (100 and beyond), so that no position is cut and the team column stays aligned.
    int position_width(int rows, const QPaintDevice *device) const {
        return qMax(pos_w, label_width(QFontMetrics(pos, device), QString::number(rows)));
    }
    /// Width of a whole row with these texts, margins included.
    int row_width(int rows, const QString &team_text, const QString &value_text,
                  const QPaintDevice *device) const {
        return margin_h + position_width(rows, device) + spacing +
               label_width(QFontMetrics(team, device), team_text) + spacing +
               label_width(QFontMetrics(value, device), value_text) + margin_h;
    }
};

} // namespace

struct RankingRowDelegate::PaintType {
    explicit PaintType(double s)
        : scale(s)
        , type(s)
        , min_row_h(type.minimum_row_height(nullptr)) {}
    double scale;
    RowType type;
    int min_row_h;
};

namespace {
int row_count(const QModelIndex &index) {
    return index.model() ? index.model()->rowCount(index.parent()) : 0;
}
} // namespace

RankingRowDelegate::RankingRowDelegate(QObject *parent)
    : WholeRowDelegate(parent) {}

QFont RankingRowDelegate::position_font() {
    return board_position_font();
}
QFont RankingRowDelegate::team_font() {
    return board_team_font();
}
QFont RankingRowDelegate::value_font() {
    return board_value_font();
}

double RankingRowDelegate::minimum_scale() {
    return MIN_READABLE_PT / std::min(team_font().pointSizeF(), value_font().pointSizeF());
}

void RankingRowDelegate::set_type_scale(double s) {
    if (s == type_scale)
        return;
    type_scale = s;
    scale = s;
    slot_width = 0;
}

RankingRowDelegate::WidestPicker::Measure::Measure(const QFont &font, const QPaintDevice *device)
    : metrics(font, device) {}

qreal RankingRowDelegate::WidestPicker::Measure::advance(const QString &text) {
    qreal sum = 0;
    for (const QChar c : text) {
        auto it = chars.find(c.unicode());
        if (it == chars.end())
            it = chars.insert(c.unicode(), metrics.horizontalAdvance(c));
        sum += it.value();
    }
    return sum;
}

RankingRowDelegate::WidestPicker::WidestPicker(const QPaintDevice *device)
    : team_measure(team_font(), device)
    , value_measure(value_font(), device) {}

void RankingRowDelegate::WidestPicker::add(const QString &team_text, const QString &value_text) {
    if (const qreal a = team_measure.advance(team_text); a > team_adv) {
        team_adv = a;
        team = team_text;
    }
    if (const qreal a = value_measure.advance(value_text); a > value_adv) {
        value_adv = a;
        value = value_text;
    }
}

RankingRowDelegate::WidestTexts RankingRowDelegate::WidestPicker::result(int rows) const {
    return {rows, team, value};
}

int RankingRowDelegate::measure_room(const QListWidget *list) {
    QStyleOptionViewItem opt;
    opt.initFrom(list);
    opt.rect = QRect(0, 0, list->viewport()->width(), 100);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.showDecorationSelected = true;
    opt.widget = list;
    const QRect slot = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, list);
    pad_top = slot.top() - opt.rect.top();
    pad_bottom = opt.rect.bottom() - slot.bottom();
    pad_left = slot.left() - opt.rect.left();
    pad_right = opt.rect.right() - slot.right();
    measured_room = slot.width();
    return measured_room;
}

double RankingRowDelegate::fitting_scale(const WidestTexts &widest, int room,
                                         const QPaintDevice *device) const {
    const auto width_at = [&](double s) {
        return RowType(s).row_width(widest.rows, widest.team, widest.value, device);
    };
    double s = type_scale;
    if (widest.rows > 0 && width_at(s) > room) {
        s = std::max(minimum_scale(), std::min(s, s * room / std::max(1, width_at(s))));
        // Hinting rounds glyph widths: step down from the proportional size until the row fits.
        while (s > minimum_scale() && width_at(s) > room)
            s = std::max(minimum_scale(), s * 0.97);
    }
    return s;
}

void RankingRowDelegate::set_row_scale(double s, int widest_position, const QListWidget *list) {
    const bool changed = s != scale || measured_room != slot_width || widest_position != positions;
    scale = s;
    positions = widest_position;
    slot_width = measured_room;
    if (changed && list->model())
        emit sizeHintChanged(list->model()->index(0, 0));
}

int RankingRowDelegate::row_height() const {
    const RowType type(scale);
    const int text_h = qMax(QFontMetrics(type.pos).height(),
                            qMax(QFontMetrics(type.team).height(), QFontMetrics(type.value).height()));
    const int h = qMax(text_h + 2 * type.margin_v, type.minimum_row_height(nullptr));
    // The row is painted below the style's item padding and at least its minimum height: a
    // shrunk row needs the item tall enough for its text to end inside it, clear of the next row.
    const int painted_h = qMax(h - pad_top - pad_bottom, type.minimum_row_height(nullptr));
    const int text_bottom = pad_top + (painted_h + text_h + 1) / 2 + 1;
    return qMax(h, text_bottom);
}

const RankingRowDelegate::PaintType &RankingRowDelegate::_paint_type() const {
    if (!paint_type || paint_type->scale != scale)
        paint_type = std::make_shared<const PaintType>(scale);
    return *paint_type;
}

bool WholeRowDelegate::paint_whole_row_panel(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const {
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        view && !view->viewport()->rect().contains(option.rect))
        return false;
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
    return true;
}

void RankingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    if (!paint_whole_row_panel(painter, option, index))
        return;

    const QString pos = QString::number(index.data(RankingRole::Position).toInt());
    QString team = index.data(RankingRole::Team).toString();
    const QString value = index.data(RankingRole::Value).toString();

    // The row sits where the list would place a widget of its own: inside the item's padding
    // from the style sheet, never lower than its minimum height, margins inside that.
    const PaintType &paint_type = _paint_type();
    const RowType &type = paint_type.type;
    const QPaintDevice *device = painter->device();
    // The paddings as measure_room found them; before any measuring, as the style says.
    QRect slot;
    if (slot_width > 0) {
        slot = option.rect.adjusted(pad_left, pad_top, -pad_right, -pad_bottom);
    } else {
        QStyleOptionViewItem slot_opt = option;
        initStyleOption(&slot_opt, index);
        slot_opt.text.clear();
        slot_opt.showDecorationSelected = true;
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        slot = style->subElementRect(QStyle::SE_ItemViewItemText, &slot_opt, widget);
    }
    const QRect row(slot.topLeft(), QSize(slot.width(), qMax(slot.height(), paint_type.min_row_h)));
    const QRect content = row.adjusted(type.margin_h, type.margin_v, -type.margin_h, -type.margin_v);
    const QFontMetrics team_fm(type.team, device);
    const int value_w = label_width(QFontMetrics(type.value, device), value);
    const int pos_w = type.position_width(positions > 0 ? positions : row_count(index), device);
    const int team_x = content.left() + pos_w + type.spacing;
    const QRect pos_box(content.left(), content.top(), pos_w, content.height());
    const QRect value_box(content.right() + 1 - value_w, content.top(), value_w, content.height());
    const QRect team_box(team_x, content.top(), qMax(0, value_box.left() - type.spacing - team_x),
                         content.height());
    // Only at the smallest size can a key still be too wide: it shows that it goes on.
    if (label_width(team_fm, team) > team_box.width())
        team = team_fm.elidedText(team, Qt::ElideRight, team_box.width());

    painter->save();
    painter->setFont(type.pos);
    painter->setPen(POSITION_COLOR);
    painter->drawText(pos_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pos);
    painter->setFont(type.team);
    painter->setPen(TEAM_COLOR);
    painter->drawText(team_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, team);
    painter->setFont(type.value);
    painter->setPen(VALUE_COLOR);
    // Left in a box of the label's width, as a label draws it: right-aligning the text itself
    // would start it at a fraction of a pixel and shift its glyphs.
    painter->drawText(value_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
    painter->restore();
}

int RankingRowDelegate::minimum_row_height() {
    return RowType(1.0).minimum_row_height(nullptr);
}

QSize RankingRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const RowType type(scale);
    int w =
        type.row_width(positions > 0 ? positions : row_count(index), index.data(RankingRole::Team).toString(),
                       index.data(RankingRole::Value).toString(), nullptr);
    // A row never asks for more than the list gives: an elided key fits in what is left.
    if (slot_width > 0)
        w = std::min(w, slot_width);
    return {w, row_height()};
}
