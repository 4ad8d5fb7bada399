#pragma once

#include "base/SessionPurpose.h"
#include "base/TranscriptDiff.h"
#include "core/dictation/DictationEvent.h"
#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationServices.h"
#include "core/dictation/DictationState.h"
#include "core/history/SessionMeta.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// What the stages of a dictation reach the dictation through: its state machine, the run it
// works for, the services, clock and settings, the state the application observes, and what it
// tells the application. Lives on the main thread.
class DictationStageHost
{
public:
    // A host that may go away while a stage waits; false once it did.
    class Ref
    {
    public:
        Ref() = default;
        explicit Ref(DictationStageHost& host)
            : m_host(&host)
            , m_alive(host.m_alive)
        {
        }
        explicit operator bool() const { return m_host && !m_alive.expired(); }
        DictationStageHost* operator->() const { return m_host; }
        DictationStageHost& operator*() const { return *m_host; }

    private:
        DictationStageHost* m_host = nullptr;
        std::weak_ptr<const int> m_alive;
    };

    DictationStageHost() = default;
    DictationStageHost(const DictationStageHost&) = delete;
    DictationStageHost& operator=(const DictationStageHost&) = delete;
    virtual ~DictationStageHost() = default;

    Ref ref() { return Ref(*this); }

    // The state machine.
    virtual const DictationState& state() const = 0;
    virtual bool apply(const DictationEvent& event) = 0;
    // Back to idle, outside the state machine, before a new dictation starts.
    virtual void returnToIdle() = 0;
    // Applies an ending `event` of `run`; when it brings the dictation to its end, `run`'s
    // landing is told with the outcome.
    virtual bool land(DictationRun& run, const DictationEvent& event) = 0;
    // Key-up, for the stops that do not wait for the user.
    virtual void finalize() = 0;

    virtual const DictationServices& services() const = 0;
    virtual Clock& clock() const = 0;
    virtual DictationSettings& settings() const = 0;
    QDateTime now() const { return clock().now(); }
    // Runs `work` on the main thread later, while the host still exists.
    virtual void post(std::function<void(DictationStageHost&)> work) = 0;

    // The running dictation: holds `run` and lets the one before go; none ends the dictation.
    virtual void startRun(std::shared_ptr<DictationRun> run) = 0;
    // Lets `run` go when it is still the one held.
    virtual void endRun(const std::shared_ptr<DictationRun>& run) = 0;
    // Changes the record of `run`, writes it and tells the application; an ended run's record
    // stays as it was.
    virtual void updateRecord(DictationRun& run, const std::function<void(SessionMeta&)>& change)
        = 0;
    // Moves what the run's requests sent so far into its record.
    virtual void attachSent(DictationRun& run) = 0;
    // Removes the run's folder and tells the application.
    virtual void discardSession(DictationRun& run) = 0;
    // A kept record of an ended dictation, written by the stage itself.
    virtual void recordWritten(const SessionMeta& meta, const QString& folder) = 0;
    virtual void sessionRemoved(const QUuid& sessionID) = 0;

    // What the start of the next dictation was asked for.
    virtual std::optional<SessionPurpose> requestedPurpose() const = 0;
    // Whether a lock-in came while the microphone warmed up; asking clears it.
    virtual bool takePendingLockIn() = 0;
    // The request's answer is given here; the idle state gives none.
    virtual void dropHandBack() = 0;
    // Until when a device change is the host's own microphone switch.
    virtual QDateTime ownSwitchHintUntil() const = 0;
    virtual void holdOwnSwitchHint(const QDateTime& until) = 0;

    // What the application observes.
    virtual void setCoachingHint(const std::optional<QString>& hint) = 0;
    virtual void setMicLevel(float level) = 0;
    virtual void setAudioFlowing(bool flowing) = 0;
    virtual void setPartialTranscript(const QString& text) = 0;
    virtual QString correctedTranscript() const = 0;
    virtual void setCorrectedTranscript(const QString& text) = 0;
    virtual void setCorrectionSegments(const QList<TranscriptDiff::Segment>& segments) = 0;
    virtual void setIsAgent(bool agent) = 0;
    virtual void setFinishingLabel(const std::optional<QString>& label) = 0;
    // The text last handed to a target, whatever became of its dictation.
    virtual void setLastResult(const QString& text) = 0;

    // What the application is told.
    // The answer to a transcript-only request of `run`; none when nothing came.
    virtual void answerRequest(const DictationRun& run, const std::optional<QString>& text) = 0;
    virtual void tellTypedOverSelection(const QString& spoken) = 0;
    virtual void tellAgentWrote(const QString& text, const DictationContext& context) = 0;

private:
    const std::shared_ptr<const int> m_alive = std::make_shared<const int>(0);
};

} // namespace lumavert
