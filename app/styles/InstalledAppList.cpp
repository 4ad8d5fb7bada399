#include "app/styles/InstalledAppList.h"

namespace lumavert {

void InstalledAppList::reset(std::vector<App> apps)
{
    beginResetModel();
    m_apps = std::move(apps);
    select();
    endResetModel();
}

void InstalledAppList::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // A reset, not row moves: the chooser rebuilds its short list on each key.
    beginResetModel();
    select();
    endResetModel();
    emit filterChanged();
}

void InstalledAppList::select()
{
    m_shown.clear();
    const QString wanted = m_filter.trimmed();
    for (std::size_t i = 0; i < m_apps.size(); ++i)
        if (wanted.isEmpty() || m_apps[i].name.contains(wanted, Qt::CaseInsensitive))
            m_shown.push_back(i);
}

int InstalledAppList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant InstalledAppList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const App& app = m_apps[m_shown[std::size_t(index.row())]];
    switch (role) {
    case AppIdRole:
        return app.id;
    case NameRole:
    case Qt::DisplayRole:
        return app.name;
    case IconRole:
        return app.icon;
    default:
        return {};
    }
}

QHash<int, QByteArray> InstalledAppList::roleNames() const
{
    return { { AppIdRole, "appId" }, { NameRole, "name" }, { IconRole, "icon" } };
}

} // namespace lumavert
