#pragma once

#include "base/Json.h"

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

    // The lines joined with line feeds, as the editors show them.
    QString text() const;
    // The lines for an edited text: a line whose text is unchanged keeps its time (each old line
    // is reused once); a new line that is not blank takes `at`.
    static std::vector<Line> update(
        const std::vector<Line>& current, const QString& edited, std::optional<double> at);

    // True when every line is empty once spaces and tabs are trimmed (and for no lines).
    bool isBlank() const;
    // The non-blank lines as typed, each led by "[mm:ss] " when it has a time.
    QStringList timedLines() const;

    QJsonObject toJson() const;
    static Json::Result<MyNotes> fromJson(const QJsonObject& object);
};

} // namespace lumavert
