#include "pages/ranking_row_delegate.h"

#include <QApplication>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace {
const QColor POS_COLOR(0xe6, 0xe6, 0xe6);
const QColor TEAM_COLOR(0x1d, 0xb9, 0x54);
const QColor VALUE_COLOR(0xff, 0x3b, 0x30);

QFont font_pt(const QString &family, int pt) {
    QFont f(family);
    f.setPointSize(pt);
    return f;
}

/// Width a label takes for this text: its bounding box in whole pixels, which can be a pixel more
/// than the advance.
int label_width(const QFontMetrics &fm, const QString &text) {
    return fm.boundingRect(0, 0, 0, 2000, Qt::AlignLeft | Qt::AlignTop, text).width();
}
/// Width of the position box: POS_W, widened for the whole list once its positions no longer fit
/// (100 and beyond), so that no position is cut and the team column stays aligned.
int position_width(const QModelIndex &index, const QFontMetrics &pos_fm) {
    const int rows = index.model() ? index.model()->rowCount(index.parent()) : 0;
    return qMax(int(RankingRowDelegate::POS_W), label_width(pos_fm, QString::number(rows)));
}
} // namespace

RankingRowDelegate::RankingRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent) {}

QFont RankingRowDelegate::position_font() {
    return font_pt(QStringLiteral("Arial Black"), 20);
}
QFont RankingRowDelegate::team_font() {
    return font_pt(QStringLiteral("Arial"), 24);
}
QFont RankingRowDelegate::value_font() {
    return font_pt(QStringLiteral("Arial"), 24);
}

void RankingRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const {
    // The item itself (panel, selection, hover, focus frame) as the style draws an item without
    // text, which is what lies under a row widget; the row is painted on top.
    QStyleOptionViewItem panel = option;
    initStyleOption(&panel, index);
    panel.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);

    const QString pos = QString::number(index.data(RankingRole::Position).toInt());
    const QString team = index.data(RankingRole::Team).toString();
    const QString value = index.data(RankingRole::Value).toString();

    // The row sits where the list would place a widget of its own: inside the item's padding
    // from the style sheet, never lower than its minimum height, margins inside that.
    QStyleOptionViewItem slot_opt = panel;
    slot_opt.showDecorationSelected = true;
    const QRect slot = style->subElementRect(QStyle::SE_ItemViewItemText, &slot_opt, widget);
    const QRect row(slot.topLeft(), QSize(slot.width(), qMax(slot.height(), minimum_row_height())));
    const QRect content = row.adjusted(MARGIN_H, MARGIN_V, -MARGIN_H, -MARGIN_V);
    const QFontMetrics value_fm(value_font(), painter->device());
    const int value_w = label_width(value_fm, value);
    const int pos_w = position_width(index, QFontMetrics(position_font(), painter->device()));
    const int team_x = content.left() + pos_w + SPACING;
    const QRect pos_box(content.left(), content.top(), pos_w, content.height());
    const QRect value_box(content.right() + 1 - value_w, content.top(), value_w, content.height());
    const QRect team_box(team_x, content.top(), qMax(0, value_box.left() - SPACING - team_x),
                         content.height());

    painter->save();
    painter->setFont(position_font());
    painter->setPen(POS_COLOR);
    painter->drawText(pos_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pos);
    painter->setFont(team_font());
    painter->setPen(TEAM_COLOR);
    painter->drawText(team_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, team);
    painter->setFont(value_font());
    painter->setPen(VALUE_COLOR);
    // Left in a box of the label's width, as a label draws it: right-aligning the text itself
    // would start it at a fraction of a pixel and shift its glyphs.
    painter->drawText(value_box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, value);
    painter->restore();
}

int RankingRowDelegate::minimum_row_height() {
    return qMax(QFontMetrics(team_font()).height(), QFontMetrics(value_font()).height()) + MIN_EXTRA_H;
}

QSize RankingRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const {
    const QFontMetrics pos_fm(position_font());
    const QFontMetrics team_fm(team_font());
    const QFontMetrics value_fm(value_font());
    const int team_w = label_width(team_fm, index.data(RankingRole::Team).toString());
    const int value_w = label_width(value_fm, index.data(RankingRole::Value).toString());
    const int w = MARGIN_H + position_width(index, pos_fm) + SPACING + team_w + SPACING + value_w + MARGIN_H;
    const int text_h = qMax(pos_fm.height(), qMax(team_fm.height(), value_fm.height()));
    return {w, qMax(text_h + 2 * MARGIN_V, minimum_row_height())};
}
