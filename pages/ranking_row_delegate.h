#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <QStyledItemDelegate>
#include <memory>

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
/// A delegate of the boards' lists, which show whole rows only.
class WholeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    /// Draws the item itself (panel, selection, hover, focus frame) as the style draws an item
    /// without text, which is what lies under a row; the row's texts are painted on top. Draws
    /// nothing and returns false for a row the list's edge cuts: the board shows whole rows, and
    /// its pagers move on by the whole rows shown, so the cut row comes on screen whole next.
    bool paint_whole_row_panel(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const;
};

class RankingRowDelegate : public WholeRowDelegate {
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
    double type_size() const { return type_scale; }

    /// The widest texts of a list's rows and how many rows it ranks (the widest position).
    struct WidestTexts {
        int rows = 0;
        QString team;
        QString value;
    };
    /// Picks the widest team and value of a list's rows by their advance at full size (digits
    /// and letters shrink alike). Each text's advance is summed from its characters', measured
    /// once each: a board of thousands of rows is picked from without shaping every text.
    class WidestPicker {
    public:
        explicit WidestPicker(const QPaintDevice *device);
        void add(const QString &team, const QString &value);
        WidestTexts result(int rows) const;

    private:
        struct Measure {
            explicit Measure(const QFont &font, const QPaintDevice *device);
            qreal advance(const QString &text);
            QFontMetricsF metrics;
            QHash<char16_t, qreal> chars;
        };
        Measure team_measure, value_measure;
        QString team, value;
        qreal team_adv = -1, value_adv = -1;
    };
    /// The room of a row's content in list, found as the painting finds it: the item's text
    /// rectangle inside the style sheet's item padding (remembered for the row height).
    int measure_room(const QListWidget *list);
    /// The scale at which a row of the widest texts fits room: the type scale, or less where it
    /// would not fit, never below minimum_scale().
    double fitting_scale(const WidestTexts &widest, int room, const QPaintDevice *device) const;
    /// Draws the rows at scale, the position box wide enough for positions up to `positions`
    /// (0: the list's own row count). Asks the list to lay its rows out again on a change.
    void set_row_scale(double scale, int positions, const QListWidget *list);
    /// The scale the rows are drawn at: fonts and gaps times this.
    double row_scale() const { return scale; }
    /// Height of every row at the current scale (the rows are uniform).
    int row_height() const;
    /// The smallest row scale: team and value at MIN_READABLE_PT.
    static double minimum_scale();

private:
    double type_scale = 1.0;
    double scale = 1.0;
    int slot_width = 0;    ///< room of a row's content as last fitted; 0 before the first fit
    int positions = 0;     ///< widest position drawn; 0 for the list's row count
    int measured_room = 0; ///< the room found by the last measure_room
    int pad_left = 0;      ///< the style's item padding left and right, as last measured
    int pad_right = 0;
    /// The fonts and gaps of the current scale, made once for every row painted at it.
    struct PaintType;
    mutable std::shared_ptr<const PaintType> paint_type;
    const PaintType &_paint_type() const;
    int pad_top = 0; ///< the style's item padding above and below the row, as last fitted
    int pad_bottom = 0;
};
