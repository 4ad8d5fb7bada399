#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace lumavert {

// The installed applications the add-an-app chooser offers, in the order given, narrowed by a
// search text. Roles:
//   appId  QString  the application's id
//   name   QString  its display name
//   icon   QString  a file URL of its icon image, empty when it has none
class InstalledAppList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the styles page")
    // Rows whose name holds this text, ignoring case and the spaces around it; empty keeps all.
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    enum Role { AppIdRole = Qt::UserRole + 1, NameRole, IconRole };
    Q_ENUM(Role)

    struct App
    {
        QString id;
        QString name;
        QString icon;
    };

    using QAbstractListModel::QAbstractListModel;

    // Every row is made afresh; the filter stays.
    void reset(std::vector<App> apps);

    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void filterChanged();

private:
    void select();

    std::vector<App> m_apps;
    // Indexes into m_apps of the rows the filter keeps.
    std::vector<std::size_t> m_shown;
    QString m_filter;
};

} // namespace lumavert
