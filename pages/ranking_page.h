#pragma once

#include "model/ranking.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class QTimer;

/// The RANKING tab: six columns of large-type rankings, each able to page itself.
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

    QMap<QString, QListWidget *> cols;
    QMap<QString, QLabel *> hdrs;
    /// The columns' pagers: an entry appears on the first press on that header.
    const QMap<QString, Pager> &pagers() const { return _pagers; }
    /// Whether filling a column keeps its pager's page (the board window, refreshed after every
    /// save) instead of going back to the first (the RANKING tab, refreshed when it is opened).
    void set_fill_keeps_page(bool keep) { fill_keeps_page = keep; }

    /// Fills the column with this title (exact, else first letter upper and the rest lower).
    void set_column(const QString &title, const std::vector<RankingRow> &rows);
    /// Empties all six lists; pagers are not touched.
    void clear_all();
    /// Size of the rows' and headers' type: 1 on the RANKING tab; the board window sets its own.
    void set_type_scale(double scale);
    /// Rows a pager tick moves on by: the whole rows the list shows, at most ten.
    static int rows_per_tick(const QListWidget *list);
    /// What a press on the header of column title does: its pager starts, or stops where it is.
    void toggle_pager(const QString &title);
    /// What a tick of column title's pager does: the next page, or the first after the last.
    void next_page(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString _column_for(const QString &title) const;
    void _fit_rows(QListWidget *list);

    QMap<QString, Pager> _pagers;
    bool fill_keeps_page = false;
};
