#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

namespace lumavert::UpdatePrompt {

// What the user is doing when the application asks whether an update card may appear.
struct Activity
{
    bool dictating = false;
    bool meetingRecording = false;
    bool panelOpen = false;
    // When the last dictation result landed in the target application.
    std::optional<QDateTime> lastLanding;

    bool isBusy() const { return dictating || meetingRecording || panelOpen; }
    bool operator==(const Activity&) const = default;
};

enum class Card {
    ready, // a downloaded update is ready to install
    updated, // the application was just updated to a new build
};

inline constexpr double landingQuietSeconds = 3.0;
inline constexpr double cardSeconds = 12.0;

// `calendar` is the time zone whose calendar days count for "once a day".
bool shouldShow(Card card, const Activity& activity, const std::optional<QDateTime>& lastShown,
    const QDateTime& now, const QTimeZone& calendar);
bool shouldShowReady(const Activity& activity, const std::optional<QDateTime>& lastShown,
    const QDateTime& now, const QTimeZone& calendar);
// Not busy, and the pause after a landing is over.
bool isQuiet(const Activity& activity, const QDateTime& now);
bool isNewerBuild(qint64 current, const std::optional<qint64>& previous);

} // namespace lumavert::UpdatePrompt
