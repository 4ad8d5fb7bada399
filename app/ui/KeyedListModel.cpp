#include "app/ui/KeyedListModel.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace lumavert {

KeyedListModel::KeyedListModel(QList<QByteArray> roles, QObject* parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
}

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (role == Qt::UserRole)
        return row.key;
    const int at = role - Qt::UserRole - 1;
    if (at < 0 || at >= row.values.size())
        return {};
    return row.values[at];
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names { { Qt::UserRole, QByteArrayLiteral("key") } };
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i]);
    return names;
}

int KeyedListModel::indexOf(const QString& key) const
{
    const auto found = std::find_if(
        m_rows.begin(), m_rows.end(), [&](const Row& row) { return row.key == key; });
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

QVariant KeyedListModel::value(int row, const QString& role) const
{
    const int at = int(m_roles.indexOf(role.toUtf8()));
    if (row < 0 || row >= count())
        return {};
    if (role == QLatin1String("key"))
        return m_rows[size_t(row)].key;
    return at < 0 || at >= m_rows[size_t(row)].values.size() ? QVariant()
                                                             : m_rows[size_t(row)].values[at];
}

void KeyedListModel::apply(std::vector<Row> rows)
{
    const int before = count();
    {
        QSet<QString> seen;
        std::erase_if(rows, [&](const Row& row) {
            if (seen.contains(row.key))
                return true;
            seen.insert(row.key);
            return false;
        });
    }
    QSet<QString> wanted;
    for (const Row& row : rows)
        wanted.insert(row.key);

    // Removes first, from the end, a run of neighbours at a time.
    for (int i = count() - 1; i >= 0;) {
        if (wanted.contains(m_rows[size_t(i)].key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(m_rows[size_t(first - 1)].key))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    QHash<QString, int> shown;
    for (int i = 0; i < count(); ++i)
        shown.insert(m_rows[size_t(i)].key, i);

    for (int i = 0; i < int(rows.size());) {
        const Row& next = rows[size_t(i)];
        if (i < count() && m_rows[size_t(i)].key == next.key) {
            Row& row = m_rows[size_t(i)];
            if (row.values != next.values) {
                QList<int> changed;
                for (int r = 0; r < std::max(row.values.size(), next.values.size()); ++r) {
                    if (r >= row.values.size() || r >= next.values.size()
                        || row.values[r] != next.values[r])
                        changed << Qt::UserRole + 1 + r;
                }
                row.values = next.values;
                emit dataChanged(index(i), index(i), changed);
            }
            ++i;
            continue;
        }
        if (shown.contains(next.key)) {
            int from = i + 1;
            while (m_rows[size_t(from)].key != next.key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            continue; // compares the values on the next pass
        }
        int last = i;
        while (last + 1 < int(rows.size()) && !shown.contains(rows[size_t(last + 1)].key))
            ++last;
        beginInsertRows({}, i, last);
        m_rows.insert(m_rows.begin() + i, rows.begin() + i, rows.begin() + last + 1);
        endInsertRows();
        i = last + 1;
    }
    if (count() != before)
        emit countChanged();
}

} // namespace lumavert
