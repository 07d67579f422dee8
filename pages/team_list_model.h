#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <vector>

/// Team texts in a list, each with its look, as a list model. A lookup by text, a change of one
/// team's look and a team added at the end cost the same at any size; the view asks only for
/// the rows on screen.
///
/// Two ways of use, not mixed: in the order given (append(), row_of(): the TEAMS list, sorted
/// when asked with sort()), or always in team-number order (insert_in_order(), remove_in_order():
/// the crews still to ride).
class TeamListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Look : unsigned char {
        plain,   ///< no colour of its own
        scoring, ///< the team being scored (yellow)
        done,    ///< scored or left (green)
    };

    explicit TeamListModel(QObject *parent = nullptr);

    /// Every row again: the texts in this order, each with look, shown as its text in shown
    /// where it has one.
    void set_teams(const QStringList &teams, Look look = Look::plain,
                   const QHash<QString, QString> &shown = {});
    /// The first row showing text; -1 when none does.
    int row_of(const QString &text) const;
    /// Adds a row at the end; returns its row.
    int append(const QString &text, Look look = Look::plain);
    /// Takes away every row whose text gone accepts; true when one went.
    bool remove_if(const std::function<bool(const QString &text)> &gone);
    void set_look(int row, Look look);
    /// Every row's look again, from look_of.
    void set_looks(const std::function<Look(const QString &text)> &look_of);
    /// Sorts the rows by team number (stable), each with the look look_of gives it.
    void sort_by_number(const std::function<Look(const QString &text)> &look_of);

    /// The row of text in team-number order, added when absent; shown as shown when not empty.
    void insert_in_order(const QString &text, const QString &shown = QString());
    /// Takes text away from the rows kept in team-number order.
    void remove_in_order(const QString &text);

    QString text_at(int row) const { return m_texts.at(static_cast<size_t>(row)); }
    Look look_at(int row) const { return m_looks.at(static_cast<size_t>(row)); }
    /// The texts centred in their rows.
    void set_centred(bool centred) { m_centred = centred; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void _index_texts();
    /// The first row at or after which text stands in team-number order.
    int _lower_bound(const QString &text) const;

    std::vector<QString> m_texts;
    std::vector<Look> m_looks;
    /// The first row of each text (only in the order given).
    QHash<QString, int> m_first_row;
    /// What a row shows instead of its text (a crew's names).
    QHash<QString, QString> m_shown;
    bool m_centred = false;
};
