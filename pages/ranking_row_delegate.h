#pragma once

#include <QFont>
#include <QStyledItemDelegate>

/// Item data of one ranking row. Qt::DisplayRole holds the whole row as one line of text
/// ("1  7  42,2") for accessibility tools; the painter uses the three parts.
namespace RankingRole {
enum : int {
    Position = Qt::UserRole + 1, ///< int, counting from 1
    Team,                        ///< QString, the team key
    Value,                       ///< QString, the value text
};
}

/// Paints a ranking row: position, team and value in large type. Drawing the rows, instead of
/// giving every row a widget of its own, keeps a board of a thousand teams quick to rebuild.
class RankingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RankingRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Row geometry, in pixels.
    static constexpr int MARGIN_H = 16;
    static constexpr int MARGIN_V = 10;
    static constexpr int SPACING = 20;
    static constexpr int POS_W = 44;
    /// Added to the larger of the team and value font heights for the row's minimum height.
    static constexpr int MIN_EXTRA_H = 14;

    /// The larger font height of team and value plus MIN_EXTRA_H.
    static int minimum_row_height();
    static QFont position_font();
    static QFont team_font();
    static QFont value_font();
};
