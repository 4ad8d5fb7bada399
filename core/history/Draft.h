#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// A piece of text the user keeps in the drafts page, stored one file each.
struct Draft
{
    QUuid id;
    QString text;
    QDateTime created;
    QDateTime updated;
    bool pinned = false;

    Draft() = default;
    Draft(const QUuid& id, const QString& text, const QDateTime& created,
        const std::optional<QDateTime>& updated = std::nullopt)
        : id(id)
        , text(text)
        , created(created)
        , updated(updated.value_or(created))
    {
    }

    bool operator==(const Draft&) const = default;

    // Dates as seconds since 2001-01-01 UTC; "pinned" always written.
    QJsonObject toJson() const;
    // "id", "text", "created" and "updated" are required; "pinned" may be missing.
    static std::optional<Draft> fromJson(const QJsonObject& object);

    // Upper-case UUID text + ".json".
    static QString fileName(const QUuid& id);
};

} // namespace lumavert
