#pragma once

#include "model/corrections.h"
#include "model/event_json.h"

#include <QAbstractListModel>
#include <QHash>
#include <vector>

/// The scanned crews of the open event, newest scan first, as a list model over the event's
/// tree. It holds only the team keys, in scan order; a row's text is read from the tree when a
/// view asks for it, which with uniform row heights is for the rows on screen only. A scan adds
/// one row, a removed scan takes one away: the rows are never built again from the tree except
/// when another event takes the open one's place.
class CrewsModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// The team key of a row.
    static constexpr int TEAM_ROLE = Qt::UserRole;

    explicit CrewsModel(QObject *parent = nullptr);

    /// Every scanned crew of db, which must outlive the model or be shown again before it changes
    /// without the model being told (follow_team).
    void show_event(const Json &db);
    /// Team key's row follows the tree: added on top when newly scanned, taken away when its scan
    /// is gone, shown again otherwise.
    void follow_team(const QString &key);

    /// The row of team key; -1 when it is not listed.
    int row_of(const QString &key) const;
    QString team_at(int row) const;

    /// What a crew's row says: the crew as a person reads it, then every field of its record on
    /// two lines, so that a narrow screen cuts none of them.
    QString row_text(const ScannedCrew &crew) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    /// Row r shows m_keys[size - 1 - r]: the newest scan is appended.
    int _position_of_row(int row) const { return static_cast<int>(m_keys.size()) - 1 - row; }
    void _index_keys();

    const Json *m_db = nullptr;
    /// The entry list as the event held it when shown: names for the rows (a change of the list
    /// shows every row again).
    EntryIndex m_entries;
    bool m_listed = false;
    std::vector<QString> m_keys;
    QHash<QString, int> m_position;
};
