#pragma once

#include <QFont>
#include <QStyledItemDelegate>

class QListWidget;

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
///
/// Position, team and value are always drawn whole and apart: when a list is too narrow for its
/// widest row, the three fonts and the gaps shrink together for that list, never below
/// MIN_READABLE_PT for team and value; at that size a team key still too wide is elided with "…".
class RankingRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RankingRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Row geometry at full size, in pixels; a shrunk row scales them with its fonts.
    static constexpr int MARGIN_H = 16;
    static constexpr int MARGIN_V = 10;
    static constexpr int SPACING = 20;
    static constexpr int POS_W = 44;
    /// Added to the larger of the team and value font heights for the row's minimum height.
    static constexpr int MIN_EXTRA_H = 14;

    /// The larger font height of team and value plus MIN_EXTRA_H, at full size.
    static int minimum_row_height();
    /// Full-size fonts.
    static QFont position_font();
    static QFont team_font();
    static QFont value_font();

    /// Size of the type before any fitting: 1 on the RANKING tab; the board window sets its own.
    void set_type_scale(double scale);
    /// Measures the widest position, team key and value of list against the room its rows get
    /// and sets the row scale: the type scale, or less where the rows would not fit. Asks the
    /// list to lay its rows out again when the scale changes.
    void fit_to(const QListWidget *list);
    /// The scale the rows are drawn at: fonts and gaps times this.
    double row_scale() const { return scale; }
    /// The smallest row scale: team and value at MIN_READABLE_PT.
    static double minimum_scale();

private:
    double type_scale = 1.0;
    double scale = 1.0;
    int slot_width = 0; ///< room of a row's content as last fitted; 0 before the first fit
    int pad_top = 0;    ///< the style's item padding above and below the row, as last fitted
    int pad_bottom = 0;
};
