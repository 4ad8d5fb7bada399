#pragma once

#include "core/base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// Who was in a call and who spoke when, "roster.json" in the meeting's folder.
struct MeetingRoster
{
    struct Change
    {
        double at = 0;
        QStringList speaking;
        bool operator==(const Change&) const = default;
    };

    QString app;
    QStringList people;
    std::optional<QString> me;
    std::vector<Change> changes;
    bool operator==(const MeetingRoster&) const = default;

    bool isEmpty() const { return people.isEmpty(); }

    QJsonObject toJson() const;
    static Json::Result<MeetingRoster> fromJson(const QJsonObject& object);
};

} // namespace lumavert
