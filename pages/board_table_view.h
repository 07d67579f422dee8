#pragma once

#include "model/board_view.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>
#include <vector>

class QListWidget;

/// Item data of a full-width board row, beside RankingRole's position, team and value.
namespace BoardTableRole {
enum : int {
    Cells = Qt::UserRole + 10, ///< QStringList: the row's texts in the order of the columns
};
}

/// One ranking at the full width of the hall's screen: position, number, and with an entry list
/// the crew, the car and the class; for the total each criterion's value before it. The rows are
/// drawn, one page of whole rows at a time, under a line of column headings.
///
/// Position, number and the ranked value are never shortened, and get the type size the board
/// asks for wherever the screen is wide enough for them and a few letters of each name; the
/// names, the car and the class take the room that is left and end in "…" where it is too little.
/// Every row of every page has the same columns, laid out once from the widest text of each.
class BoardTableView : public QWidget {
    Q_OBJECT
public:
    explicit BoardTableView(QWidget *parent = nullptr);

    enum class Kind { Position, Team, Crew, Car, Class, Criterion, Value };
    /// One column as laid out: where it starts in a row's content, how wide it is, its type.
    struct Column {
        Kind kind = Kind::Position;
        QString heading;
        int x = 0;
        int width = 0;
        QFont font;
        QColor colour;
        bool right = false;  ///< drawn against its right edge (numbers)
        bool elides = false; ///< shortened with "…" where it is too narrow
    };
    /// The type of the crew, car, class and criterion columns against the team's.
    static constexpr double DETAIL_RATIO = 0.75;

    QListWidget *list = nullptr; ///< the page's rows, one item each
    QWidget *header = nullptr;   ///< the column headings, drawn over the columns

    /// Shows table; with_crews adds the crew, car and class columns (the event has an entry list).
    /// The page shown stays, or becomes the last there is. The columns are laid out for the
    /// widest texts of fit_on when given (a table of the same columns that includes these rows,
    /// such as the whole event's for one class), else of table itself.
    void set_table(BoardTable table, bool with_crews, const BoardTable *fit_on = nullptr);
    void clear();
    /// The type size asked for before any fitting; the board window sets it for its screen.
    void set_type_scale(double scale);
    /// The scale the rows are drawn at: the type size asked for, or less where it does not fit.
    double row_scale() const;
    const std::vector<Column> &columns() const;
    /// Left edge of a row's content inside an item's rectangle.
    int content_left() const;
    int row_height() const;

    int rows_per_page() const;
    int page_count() const;
    int current_page() const { return page; }
    /// Shows page p (modulo page_count()).
    void show_page(int p);
    /// Rows of the table shown, all pages.
    int row_count() const { return int(table.rows.size()); }
    /// The ranking shown and the class it is limited to (empty: the whole event).
    QString ranking() const { return table.ranking; }
    QString crew_class() const { return table.crew_class; }

    struct Layout;

signals:
    /// The page count or the page shown changed by a fill or a resize.
    void pages_changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _fit();
    void _fill_page();

    BoardTable table;
    bool crews = false;
    double type_scale = 1.0;
    int page = 0;
    int page_rows = 0;
    std::shared_ptr<Layout> layout;
};
