#pragma once

#include "core/base/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// The person's own notes typed during a meeting, "my-notes.json" in its folder.
struct MyNotes
{
    struct Line
    {
        QString text;
        // Seconds from the start of the recording; absent when the line has no time.
        std::optional<double> at;
        bool operator==(const Line&) const = default;
    };

    std::vector<Line> lines;
    bool operator==(const MyNotes&) const = default;

    // True when every line is empty once spaces and tabs are trimmed (and for no lines).
    bool isBlank() const;
    // The non-blank lines as typed, each led by "[mm:ss] " when it has a time.
    QStringList timedLines() const;

    QJsonObject toJson() const;
    static Json::Result<MyNotes> fromJson(const QJsonObject& object);
};

} // namespace lumavert
