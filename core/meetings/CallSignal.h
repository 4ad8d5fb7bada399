#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace lumavert {

// Turns a stream of polls (this call application is heard now, or nothing is) into at most one
// offer to record, one report that the call ended while recording and one that it ended, per
// call. A plain value: its owner calls update() from one place at a time.
class CallSignal
{
public:
    struct Call
    {
        QString bundleID;
        // The display name the caller chose.
        QString name;
        // The poll at which this call was first heard.
        QDateTime startedAt {};
        bool operator==(const Call&) const = default;
    };

    struct SuggestStart
    {
        Call call;
        bool operator==(const SuggestStart&) const = default;
    };
    struct CallEndedWhileRecording
    {
        bool operator==(const CallEndedWhileRecording&) const = default;
    };
    struct CallEnded
    {
        bool operator==(const CallEnded&) const = default;
    };
    using Event = std::variant<SuggestStart, CallEndedWhileRecording, CallEnded>;

    // Bundle id and display name of the application the poll heard.
    using Heard = std::pair<QString, QString>;

    // Silence after which a recording's call counts as ended, and after which a call is forgotten.
    static constexpr double stopGrace = 1;
    static constexpr double endGrace = 20;

    std::optional<Event> update(const std::optional<Heard>& heard, bool recording,
        const QSet<QString>& skipped, const QDateTime& now);

    const std::optional<Call>& current() const { return m_current; }
    const std::optional<QDateTime>& lastHeard() const { return m_lastHeard; }
    bool suggested() const { return m_suggested; }

private:
    std::optional<Call> m_current;
    std::optional<QDateTime> m_lastHeard;
    bool m_suggested = false;
    bool m_stopSuggested = false;
    bool m_heardWhileRecording = false;
};

} // namespace lumavert
