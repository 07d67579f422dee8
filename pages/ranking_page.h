#pragma once

#include "model/ranking.h"

#include <QWidget>

/// The RANKING tab: six columns of large-type rankings, each able to page itself.
class RankingPage : public QWidget {
    Q_OBJECT
public:
    explicit RankingPage(QWidget *parent = nullptr);

    /// Fills the column with this title (exact, else first letter upper and the rest lower).
    void set_column(const QString &title, const std::vector<RankingRow> &rows);
    /// Empties all six lists; pagers are not touched.
    void clear_all();
};
