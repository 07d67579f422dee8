#pragma once

#include "model/ranking.h"
#include "pages/ranking_row_delegate.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QListWidget;
class QTimer;

/// The RANKING tab: six columns of large-type rankings, each able to page itself. All six draw
/// their rows at one type size and one row height, the largest at which the widest row of every
/// list fits, so that rows line up across the screen.
///
/// Paged (the board window): each list holds one page of whole rows, every list on the same
/// page, in place of every row to scroll through.
///
/// Its widgets carry object names by which the style sheet and the tests find them: the six
/// headers `rkHdr` and lists `rkList` (each list named for its column, "Classifica RANKING", ...,
/// for a screen reader), the class selector `rankingClassBox` and its PDF button
/// `rankingClassPdfBtn`.
class RankingPage : public QWidget {
    Q_OBJECT
public:
    explicit RankingPage(QWidget *parent = nullptr);

    /// Automatic paging of one column: every tick shows the next ten rows, or as many whole rows
    /// as the list shows where that is fewer.
    struct Pager {
        QTimer *timer = nullptr; ///< repeating, owned by the page
        int page = 0;
        int size = 10; ///< rows per page, as of the last tick
    };

    /// Column titles, left to right.
    static const QStringList TITLES;
    /// The heading shown for a column title: its translation, or the title itself.
    static QString heading(const QString &title);
    static constexpr int PAGER_INTERVAL_MS = 18000;

    /// The columns' pagers: an entry appears on the first press on that header.
    const QMap<QString, Pager> &pagers() const { return _pagers; }

    /// Fills the column with this title (exact, else first letter upper and the rest lower).
    void set_column(const QString &title, const std::vector<RankingRow> &rows);
    /// Fills several columns at once, fitting the rows once.
    void set_columns(const std::vector<RankingColumn> &columns);
    /// The same, with the type fitted to the rows of fit_on's column of the same title instead
    /// (rankings that include the shown ones): boards that show part of them in turn keep one
    /// type size and one position width through the turn.
    void set_columns(const std::vector<RankingColumn> &columns, const std::vector<RankingColumn> &fit_on);
    /// Empties all six lists; pagers are not touched.
    void clear_all();
    /// Size of the rows' and headers' type: 1 on the RANKING tab; the board window sets its own.
    void set_type_scale(double scale);
    /// Rows a pager tick moves on by: the whole rows the list shows, at most ten.
    static int rows_per_tick(const QListWidget *list);
    /// What a press on the header of column title does: its pager starts, or stops where it is.
    void toggle_pager(const QString &title);
    /// What a tick of column title's pager does: the next page, or the first after the last.
    void step_pager(const QString &title);

    /// Switches to showing one page of whole rows at a time (see the class comment).
    void set_paged(bool paged);
    bool is_paged() const { return paged; }
    /// The lists take no focus and mark no row on a click: a screen only looked at, where a
    /// focused list or a clicked row would be marked for everyone watching.
    void set_display_only();
    /// Whole rows a list shows at the current row height: the same for every list.
    int rows_per_page() const;
    /// Pages of the longest list, at least 1.
    int page_count() const;
    /// The page shown, counting from 0.
    int current_page() const { return page; }
    /// Shows page p of every list (p modulo page_count()). A list with fewer pages shows nothing
    /// on the later ones, so that each row stays beside the rows of the same places.
    void show_page(int p);

    /// The classes of the entry list, for the class selector above the columns (hidden while
    /// there are none, so the page is the six columns alone). The class chosen stays while it
    /// is still among them.
    void set_classes(const QStringList &classes);
    /// The class whose crews the columns are to show; empty for all classes.
    QString chosen_class() const;

signals:
    /// The page count or the page shown changed by a fill or a resize.
    void pages_changed();
    /// The operator chose another class in the selector.
    void class_changed();
    void class_pdf_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// A column's rows as they are drawn, kept for filling pages and for the type fitting.
    struct ShownRow {
        int position = 0;
        QString team;
        QString value;
    };
    struct ShownColumn {
        std::vector<ShownRow> rows;
        RankingRowDelegate::WidestTexts widest;
    };

    QMap<QString, QListWidget *> cols;
    QMap<QString, QLabel *> hdrs;
    QComboBox *class_box = nullptr;
    QPushButton *class_pdf_btn = nullptr;

    QWidget *_build_class_bar();
    QWidget *_class_bar = nullptr;
    QStringList _classes;

    QString _column_for(const QString &title) const;
    void _store_column(const QString &name, const std::vector<RankingRow> &rows,
                       const std::vector<RankingRow> *fit_on = nullptr);
    void _fill_list(const QString &name);
    void _after_fill(const QStringList &names);
    /// One type size for every list: the smallest of the sizes at which each list's widest row
    /// fits its room. Paged, a change of the rows per page refills the lists on the same rows.
    void _fit_rows();
    static RankingRowDelegate *_delegate(const QListWidget *list);

    QMap<QString, ShownColumn> shown;
    bool paged = false;
    int page = 0;
    int page_rows = 0; ///< rows per page of the lists' current filling (paged)

    QMap<QString, Pager> _pagers;
};
