#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace lumavert {

// What the floating pill shows when no dictation runs.
struct RestingPillState
{
    enum class Kind {
        // A meeting recording runs, started at `since`.
        meeting,
        // An offer to record a call in the application `appName`.
        suggestion,
        // The small idle indicator.
        dot,
        hidden,
    };

    Kind kind = Kind::hidden;
    QDateTime since;
    QString appName;
    bool operator==(const RestingPillState&) const = default;

    // The first that applies: a meeting, a suggestion, the dot, nothing.
    static RestingPillState decide(const std::optional<QDateTime>& meetingSince,
        const std::optional<QString>& suggestion, bool showDot);
};

} // namespace lumavert
