#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// A phrase the user says (the trigger) and the saved text typed in its place (the expansion).
struct Snippet
{
    QUuid id;
    QString trigger;
    QString expansion;
    QDateTime createdAt;

    bool operator==(const Snippet&) const = default;

    // A new snippet with a fresh id, created now; the texts are kept as given.
    static Snippet make(const QString& trigger, const QString& expansion);
    static Snippet make(const QString& trigger, const QString& expansion, const QDateTime& now);

    // "createdAt" is seconds since 2001-01-01 UTC. Nothing when the date cannot be written.
    std::optional<QJsonObject> toJson() const;
    // All four members are required.
    static std::optional<Snippet> fromJson(const QJsonObject& object);
};

} // namespace lumavert
