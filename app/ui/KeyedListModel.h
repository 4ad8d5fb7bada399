#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <vector>

namespace lumavert {

// A list model whose rows are identified by a key. A new list is applied as the removes, moves,
// inserts and changes that turn the shown rows into it, never as a reset, so that views animate
// the change and a delegate keeps its state while its row stays.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row
    {
        QString key;
        // One value per role, in the order of the role names given at construction.
        QVariantList values;
        bool operator==(const Row&) const = default;
    };

    // The role "key" comes first; `roles` follow it.
    explicit KeyedListModel(QList<QByteArray> roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const std::vector<Row>& rows() const { return m_rows; }
    // -1 when no row has the key.
    Q_INVOKABLE int indexOf(const QString& key) const;
    // The value of a role by name, for views that need one outside a delegate.
    Q_INVOKABLE QVariant value(int row, const QString& role) const;

    // Shows `rows` in their order; a repeated key keeps its first row only.
    void apply(std::vector<Row> rows);

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    std::vector<Row> m_rows;
};

} // namespace lumavert
