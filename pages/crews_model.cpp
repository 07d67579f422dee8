/*
 * Presents scanned crews to item views from a vector of team keys kept in the reverse of row
 * order, with a hash from key to vector position. show_event() fills both and must come first,
 * since follow_team() and data() do nothing without a tree. After that follow_team() compares one
 * key with the tree and changes, removes or inserts its row, while data() looks the crew up again
 * at each request.
 */
#include "pages/crews_model.h"

#include <QColor>

CrewsModel::CrewsModel(QObject *parent)
    : QAbstractListModel(parent) {}

void CrewsModel::show_event(const Json &db) {
    beginResetModel();
    m_db = &db;
    m_entries = entry_index(db);
    m_listed = has_entry_list(db);
    // Oldest first, so that the next scan is appended.
    m_keys = scanned_team_keys(db);
    std::reverse(m_keys.begin(), m_keys.end());
    _index_keys();
    endResetModel();
}

// The hash stores positions, not rows, so appending a scan leaves the existing entries valid
// although their rows all move down. Erasing a key shifts the later positions, hence the rebuild.
void CrewsModel::_index_keys() {
    m_position.clear();
    m_position.reserve(static_cast<qsizetype>(m_keys.size()));
    for (size_t k = 0; k < m_keys.size(); ++k)
        m_position.insert(m_keys[k], static_cast<int>(k));
}

void CrewsModel::follow_team(const QString &key) {
    if (!m_db)
        return;
    const int row = row_of(key);
    const bool scanned = scanned_crew(*m_db, key, m_entries, m_listed).has_value();
    if (row >= 0 && scanned) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at);
    } else if (row >= 0) {
        beginRemoveRows(QModelIndex(), row, row);
        m_keys.erase(m_keys.begin() + _position_of_row(row));
        _index_keys();
        endRemoveRows();
    } else if (scanned) {
        // A scan is the newest almost always; one that is not (a clock put back) places itself
        // by showing every row again.
        if (!m_keys.empty() && !listed_before(*m_db, key, m_keys.back())) {
            // The reset has already placed the new key; going on would insert it twice.
            show_event(*m_db);
            return;
        }
        beginInsertRows(QModelIndex(), 0, 0);
        // The size before push_back() is the new key's position: with 3 keys it gets 3, and row 4
        // - 1 - 3 = 0.
        m_position.insert(key, static_cast<int>(m_keys.size()));
        m_keys.push_back(key);
        endInsertRows();
    }
}

int CrewsModel::row_of(const QString &key) const {
    const auto it = m_position.constFind(key);
    // size - 1 - x is its own inverse, so the same function turns a position into a row.
    return it == m_position.cend() ? -1 : _position_of_row(*it);
}

QString CrewsModel::team_at(int row) const {
    const int position = _position_of_row(row);
    return position >= 0 && position < static_cast<int>(m_keys.size()) ? m_keys[static_cast<size_t>(position)]
                                                                       : QString();
}

QString CrewsModel::row_text(const ScannedCrew &crew) const {
    // Without a T, indexOf() gives -1 and mid(0) keeps the whole text.
    const QString time = crew.scanned_at.mid(crew.scanned_at.indexOf(u'T') + 1);
    const QStringList fields = meta_fields_in_words(crew.meta);
    const QString times = fields.mid(0, 3).join(QStringLiteral(" \u00b7 "));
    const QString results = fields.mid(3).join(QStringLiteral(" \u00b7 "));
    // The line break stays even with three fields or fewer, so each row has two lines, as a view
    // with uniform item sizes expects.
    return QStringLiteral("%1   %2   %3\n%4").arg(crew.label, time, times, results);
}

int CrewsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_keys.size());
}

QVariant CrewsModel::data(const QModelIndex &index, int role) const {
    if (!m_db || !index.isValid() || index.row() >= rowCount())
        return {};
    const QString key = team_at(index.row());
    if (role == TEAM_ROLE)
        return key;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::ForegroundRole)
        return {};
    const std::optional<ScannedCrew> crew = scanned_crew(*m_db, key, m_entries, m_listed);
    // A scan taken away in memory whose save has not reached the file yet.
    if (!crew)
        return role == Qt::ForegroundRole ? QVariant() : QVariant(crew_label(m_entries, m_listed, key));
    if (role == Qt::DisplayRole)
        return row_text(*crew);
    if (role == Qt::ForegroundRole) // a test card, off the entry list, stands out
        return crew->off_list ? QVariant(QColor(QStringLiteral("#ffb020"))) : QVariant();
    return tr("%1, scansionato %2\n%3").arg(crew->label, crew->scanned_at, meta_in_words(crew->meta));
}
