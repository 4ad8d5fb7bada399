#pragma once

#include "app/news/MeetingValues.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace lumavert {

// What the pill's news needs of the meeting controller: its phase, its events and its store.
class MeetingControlling : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        // Set while a meeting records.
        std::optional<QUuid> meeting;
        QDateTime since;
        bool isRecording() const { return meeting.has_value(); }
        bool operator==(const Phase&) const = default;
    };

    struct Event
    {
        struct StartFailed
        {
            QString message;
        };
        struct NotesReady
        {
            QUuid meeting;
        };
        struct NotesFailed
        {
            QUuid meeting;
            QString message;
            // The message is the full disk's: the pill says it as it is.
            bool diskFull = false;
        };
        // None when the warning is over.
        struct Warning
        {
            std::optional<RecordingHealth::Warning> warning;
        };
        // None when the countdown is over or cancelled.
        struct CallEndedCountdown
        {
            std::optional<QDateTime> until;
        };
        struct GeminiLimit
        {
            QString message;
        };
        struct Started
        {
        };
        struct SuggestStop
        {
        };
        struct StoppedAfterCall
        {
        };
        std::variant<StartFailed, NotesReady, NotesFailed, Warning, CallEndedCountdown, GeminiLimit,
            Started, SuggestStop, StoppedAfterCall>
            value;
    };

    using QObject::QObject;

    virtual Phase phase() const = 0;
    // A tour demo is running.
    virtual bool demoRunning() const = 0;
    // None when the meeting cannot be loaded.
    virtual std::optional<MeetingSummary> loadMeeting(const QUuid& meeting) = 0;

signals:
    void phaseChanged();
    // Every event, on the main thread.
    void happened(const MeetingControlling::Event& event);
};

} // namespace lumavert
