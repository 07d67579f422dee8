/*
 * Holds team texts and their looks in two parallel vectors and serves them to a view through
 * data(). Row changes run between the model's begin and end calls, so that attached views follow
 * them. In the order given, row_of() answers from a hash of first rows, rebuilt whenever rows
 * move; the in-order methods search the sorted texts by halves instead and leave that hash
 * untouched, which is why the two uses must not be mixed.
 */
#include "pages/team_list_model.h"

#include "model/event_db.h"

#include <QBrush>
#include <QColor>
#include <algorithm>
#include <numeric>

TeamListModel::TeamListModel(QObject *parent)
    : QAbstractListModel(parent) {}

void TeamListModel::set_teams(const QStringList &teams, Look look, const QHash<QString, QString> &shown) {
    beginResetModel();
    m_shown = shown;
    m_texts.assign(teams.begin(), teams.end());
    m_looks.assign(m_texts.size(), look);
    _index_texts();
    endResetModel();
}

void TeamListModel::_index_texts() {
    m_first_row.clear();
    m_first_row.reserve(static_cast<qsizetype>(m_texts.size()));
    // A repeated text keeps pointing at its first row: the last one written.
    for (size_t k = m_texts.size(); k-- > 0;)
        m_first_row.insert(m_texts[k], static_cast<int>(k));
}

int TeamListModel::row_of(const QString &text) const {
    return m_first_row.value(text, -1);
}

int TeamListModel::append(const QString &text, Look look) {
    const int row = static_cast<int>(m_texts.size());
    beginInsertRows(QModelIndex(), row, row);
    m_texts.push_back(text);
    m_looks.push_back(look);
    // A duplicate keeps its earlier entry: appending "7" to the rows "7", "9" returns row 2, while
    // row_of("7") stays 0.
    if (!m_first_row.contains(text))
        m_first_row.insert(text, row);
    endInsertRows();
    return row;
}

bool TeamListModel::remove_if(const std::function<bool(const QString &)> &gone) {
    bool removed = false;
    // Runs from the last row up, so that an erase shifts only rows already tested. Each row gets
    // its own begin and end pair, as the rows that go need not be adjacent.
    for (int row = static_cast<int>(m_texts.size()); row-- > 0;) {
        if (!gone(m_texts[static_cast<size_t>(row)]))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_texts.erase(m_texts.begin() + row);
        m_looks.erase(m_looks.begin() + row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        _index_texts();
    return removed;
}

void TeamListModel::set_look(int row, Look look) {
    // A row out of range, such as the -1 of row_of(), is ignored, and an unchanged look emits
    // nothing.
    if (row < 0 || row >= rowCount() || m_looks[static_cast<size_t>(row)] == look)
        return;
    m_looks[static_cast<size_t>(row)] = look;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TeamListModel::set_looks(const std::function<Look(const QString &)> &look_of) {
    for (size_t k = 0; k < m_texts.size(); ++k)
        m_looks[k] = look_of(m_texts[k]);
    if (!m_texts.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TeamListModel::sort_by_number(const std::function<Look(const QString &)> &look_of) {
    beginResetModel();
    std::stable_sort(m_texts.begin(), m_texts.end(), team_number_less);
    // The sort moved the texts alone, so the looks no longer match their rows and are asked for
    // again by text.
    for (size_t k = 0; k < m_texts.size(); ++k)
        m_looks[k] = look_of(m_texts[k]);
    _index_texts();
    endResetModel();
}

int TeamListModel::_lower_bound(const QString &text) const {
    return static_cast<int>(std::lower_bound(m_texts.begin(), m_texts.end(), text, team_number_less) -
                            m_texts.begin());
}

void TeamListModel::insert_in_order(const QString &text, const QString &shown) {
    if (!shown.isEmpty())
        m_shown.insert(text, shown);
    // Texts that sort as equals ("7" and "007") stand side by side: look for this one among them.
    int row = _lower_bound(text);
    // With the rows "5", "7", "9", adding "007" starts at row 1, passes its equal "7" and stops at
    // "9": it goes in at row 2, after its equals.
    for (int k = row; k < rowCount() && !team_number_less(text, m_texts[static_cast<size_t>(k)]); ++k) {
        if (m_texts[static_cast<size_t>(k)] == text)
            return;
        row = k + 1;
    }
    beginInsertRows(QModelIndex(), row, row);
    m_texts.insert(m_texts.begin() + row, text);
    m_looks.insert(m_looks.begin() + row, Look::plain);
    endInsertRows();
}

void TeamListModel::remove_in_order(const QString &text) {
    // Only the run of equals is walked, comparing exact texts: removing "007" leaves "7" in place,
    // and an absent text changes nothing.
    for (int k = _lower_bound(text);
         k < rowCount() && !team_number_less(text, m_texts[static_cast<size_t>(k)]); ++k) {
        if (m_texts[static_cast<size_t>(k)] != text)
            continue;
        beginRemoveRows(QModelIndex(), k, k);
        m_texts.erase(m_texts.begin() + k);
        m_looks.erase(m_looks.begin() + k);
        endRemoveRows();
        return;
    }
}

int TeamListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

QVariant TeamListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_shown.value(m_texts[row], m_texts[row]);
    case Qt::TextAlignmentRole:
        return m_centred ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::BackgroundRole:
        if (m_looks[row] == Look::plain)
            return {};
        return QBrush(
            QColor(m_looks[row] == Look::scoring ? QStringLiteral("#ffff66") : QStringLiteral("#33cc66")));
    case Qt::ForegroundRole:
        // Coloured rows fix black text, since the palette's own colour could be unreadable on
        // them; plain rows keep the palette's.
        return m_looks[row] == Look::plain ? QVariant() : QVariant(QBrush(QColor(Qt::black)));
    default:
        return {};
    }
}
