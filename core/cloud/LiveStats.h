#pragma once

#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// How live transcription has fared, kept in user defaults: attempts, successes, why it fell
// back, and the current streak of failures, from which it decides whether to skip live for a
// while. Cheap to make; every instance over the same store sees the same numbers.
class LiveStats
{
public:
    enum class Fallback { neverOpened, droppedMidSession, truncated, noFinal, turnIncomplete };
    static constexpr std::array<Fallback, 5> allFallbacks { Fallback::neverOpened,
        Fallback::droppedMidSession, Fallback::truncated, Fallback::noFinal,
        Fallback::turnIncomplete };

    static QString rawValue(Fallback fallback);
    static std::optional<Fallback> fallbackFromRaw(const QString& raw);
    // The words that end "Most fell back because …".
    static QString summaryPhrase(Fallback fallback);

    static constexpr qint64 failureLimit = 3;
    static constexpr double cooldown = 600;

    explicit LiveStats(std::shared_ptr<UserDefaults> defaults = UserDefaults::standard(),
        std::function<QDateTime()> now = {});

    void recordSuccess();
    void recordFallback(Fallback reason);
    void clearStreak();

    // Three failures in a row and the last one less than ten minutes ago.
    bool shouldStopTrying() const;
    qint64 consecutiveFailures() const;
    qint64 attempts() const;
    qint64 successes() const;

    // "Used live for 6 of the last 9 dictations (67%)." and, when some fell back, the most
    // common reason; nothing before the first attempt.
    std::optional<QString> summary() const;

    // The fallback a live session's reason text stands for.
    static Fallback classify(const QString& reason);

private:
    qint64 counter(const QString& key) const;
    void add(const QString& key, qint64 amount);

    std::shared_ptr<UserDefaults> m_defaults;
    std::function<QDateTime()> m_now;
};

} // namespace lumavert
