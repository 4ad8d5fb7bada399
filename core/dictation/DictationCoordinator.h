#pragma once

#include "base/CancelToken.h"
#include "base/DictationContext.h"
#include "base/SendScope.h"
#include "base/SessionPurpose.h"
#include "base/SharedTask.h"
#include "base/TextInserting.h"
#include "base/TranscriptDiff.h"
#include "base/TranscriptionResult.h"
#include "base/TranscriptionServicing.h"
#include "core/agent/AgentRoute.h"
#include "core/dictation/DictationAgent.h"
#include "core/dictation/DictationCapture.h"
#include "core/dictation/DictationContextSource.h"
#include "core/dictation/DictationEvent.h"
#include "core/dictation/DictationLanding.h"
#include "core/dictation/DictationOutcome.h"
#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationServices.h"
#include "core/dictation/DictationSettings.h"
#include "core/dictation/DictationSnippets.h"
#include "core/dictation/DictationStageHost.h"
#include "core/dictation/DictationState.h"
#include "core/dictation/DictationTranscription.h"
#include "core/dictation/FinishedText.h"
#include "core/dictation/LiveTranscribing.h"
#include "core/dictation/NoiseFloorEstimator.h"
#include "core/dictation/OfflineFallback.h"
#include "core/dictation/RecordingCap.h"
#include "core/dictation/TranscriptRoute.h"
#include "core/finishing/ChatLanguage.h"
#include "core/finishing/DictationFinishing.h"
#include "core/finishing/FinishResult.h"
#include "core/finishing/FinishingPlan.h"
#include "core/foundation/Snippet.h"
#include "core/history/SendLedger.h"
#include "core/history/SessionMeta.h"
#include "core/input/AudioCaptureResult.h"
#include "core/input/AudioCapturing.h"
#include "core/input/HotkeyIntent.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Runs one dictation at a time, from the talk key going down to the outcome. Holds the state
// machine, the observable properties and the signals; what belongs to one dictation is its
// DictationRun, held while it runs. After key-up the dictation goes through typed stages: the
// take, its transcript, the route, the finished text and the insertion outcome; a dictation that
// reaches its end lands with one `landed` value. The stages reach the dictation only through its
// stage host. Lives on the main thread; everything that happens elsewhere comes back to the main
// thread before it touches the coordinator, and every stage stops at its next step once its run
// ended.
class DictationCoordinator final : public QObject, private DictationStageHost
{
    Q_OBJECT
    Q_PROPERTY(QString stateDescription READ stateDescription NOTIFY stateChanged)
    Q_PROPERTY(float micLevel READ micLevel NOTIFY micLevelChanged)
    Q_PROPERTY(QString lastResult READ lastResultText NOTIFY lastResultChanged)
    Q_PROPERTY(QString coachingHint READ coachingHintText NOTIFY coachingHintChanged)
    Q_PROPERTY(bool audioFlowing READ audioFlowing NOTIFY audioFlowingChanged)
    Q_PROPERTY(QString partialTranscript READ partialTranscript NOTIFY partialTranscriptChanged)
    Q_PROPERTY(
        QString correctedTranscript READ correctedTranscript NOTIFY correctedTranscriptChanged)
    Q_PROPERTY(bool isAgent READ isAgent NOTIFY isAgentChanged)
    Q_PROPERTY(QString finishingLabel READ finishingLabelText NOTIFY finishingLabelChanged)

public:
    static constexpr double recordingCapSeconds = RecordingCap::capSeconds;

    // The record of the running dictation.
    using Session = DictationRun::Record;

    // What the application hands in at construction.
    using Services = DictationServices;

    explicit DictationCoordinator(Services services, QObject* parent = nullptr);
    ~DictationCoordinator() override;

    // Observable state.
    const DictationState& state() const override { return m_state; }
    QString stateDescription() const { return m_state.description(); }
    float micLevel() const { return m_micLevel; }
    const std::optional<QString>& lastResult() const { return m_lastResult; }
    QString lastResultText() const { return m_lastResult.value_or(QString()); }
    const std::optional<QString>& coachingHint() const { return m_coachingHint; }
    QString coachingHintText() const { return m_coachingHint.value_or(QString()); }
    bool audioFlowing() const { return m_audioFlowing; }
    QString partialTranscript() const { return m_partialTranscript; }
    QString correctedTranscript() const override { return m_correctedTranscript; }
    const QList<TranscriptDiff::Segment>& correctionSegments() const
    {
        return m_correctionSegments;
    }
    bool isAgent() const { return m_isAgent; }
    const std::optional<QString>& finishingLabel() const { return m_finishingLabel; }
    QString finishingLabelText() const { return m_finishingLabel.value_or(QString()); }

    // Read-only facts about the running and the last dictation.
    std::optional<Session> session() const
    {
        return m_run ? std::optional(m_run->record) : std::nullopt;
    }
    std::optional<SessionPurpose> currentPurpose() const;
    std::optional<QString> activeSessionFolder() const;
    bool liveActiveForSession() const { return m_run && m_run->liveActive; }
    bool pendingLockIn() const { return m_pendingLockIn; }
    std::optional<SessionPurpose> pendingHandBack() const { return m_pendingHandBack; }

    // Talk-key and application entry points (main thread).
    bool handle(HotkeyIntent intent);
    bool beginHeld(SessionPurpose purpose);
    bool beginTranscriptOnly(SessionPurpose purpose);
    bool beginAsk() { return beginTranscriptOnly(SessionPurpose::ask); }
    bool beginAgentHandsFree();
    // The running session is for this application (none: for no application), whatever window
    // is in front: a request spoken into one of this application's panels is no dictation into it.
    void fixTarget(const QString& bundleID, const QString& name, std::optional<qint32> pid);
    bool markAgent();
    void setAgentLabel(const std::optional<QString>& label);
    void clearLastResult();

    bool begin();
    bool apply(const DictationEvent& event) override;
    void finalize() override;
    void cancel(const std::optional<QString>& hint);
    void handleShortTap();
    void handleAccidentalChord();

    // The meter level at or above which the user counts as still talking.
    float trailingThreshold() const;
    static QString stateLabel(const DictationState& state);

signals:
    void stateChanged();
    void micLevelChanged();
    void lastResultChanged();
    void coachingHintChanged();
    void audioFlowingChanged();
    void partialTranscriptChanged();
    void correctedTranscriptChanged();
    void correctionSegmentsChanged();
    void isAgentChanged();
    void finishingLabelChanged();

    // A dictation reached its end; each one lands once.
    void landed(const DictationLanding& landing);
    // After each write of the running dictation's record, and when a folder was removed.
    void sessionUpdated(const SessionMeta& meta, const QString& folder);
    void sessionDiscarded(const QUuid& sessionID);
    // The text of a transcript-only request; none when nothing came.
    void askAnswered(const QString& text, const QUuid& sessionID, const QString& folder);
    void replyAnswered(const std::optional<QString>& text);
    void instructionAnswered(const std::optional<QString>& text);
    // A dictation is about to replace the target's selection.
    void typedOverSelection(const QString& spoken);
    // An agent request: marked, its key-up, the text it wrote, and its end.
    void agentStarted(const DictationContext& context);
    void agentKeysUp(const DictationContext& context);
    void agentWrote(const QString& text, const DictationContext& context);
    void agentEnded();

private:
    // The host the stages of a dictation report through.
    bool land(DictationRun& run, const DictationEvent& event) override;
    void returnToIdle() override { setState(DictationState::idle()); }
    const DictationServices& services() const override { return m_services; }
    Clock& clock() const override;
    DictationSettings& settings() const override;
    void post(std::function<void(DictationStageHost&)> work) override;
    void startRun(std::shared_ptr<DictationRun> run) override;
    void endRun(const std::shared_ptr<DictationRun>& run) override;
    void updateRecord(DictationRun& run, const std::function<void(SessionMeta&)>& change) override;
    void attachSent(DictationRun& run) override;
    void discardSession(DictationRun& run) override;
    void recordWritten(const SessionMeta& meta, const QString& folder) override;
    void sessionRemoved(const QUuid& sessionID) override;
    std::optional<SessionPurpose> requestedPurpose() const override { return m_pendingPurpose; }
    bool takePendingLockIn() override { return std::exchange(m_pendingLockIn, false); }
    void dropHandBack() override { m_pendingHandBack.reset(); }
    QDateTime ownSwitchHintUntil() const override { return m_ownSwitchHintUntil; }
    void holdOwnSwitchHint(const QDateTime& until) override { m_ownSwitchHintUntil = until; }
    void setCoachingHint(const std::optional<QString>& hint) override;
    void setMicLevel(float level) override;
    void setAudioFlowing(bool flowing) override;
    void setPartialTranscript(const QString& text) override;
    void setCorrectedTranscript(const QString& text) override;
    void setCorrectionSegments(const QList<TranscriptDiff::Segment>& segments) override;
    void setIsAgent(bool agent) override;
    void setFinishingLabel(const std::optional<QString>& label) override;
    void setLastResult(const QString& text) override;
    void answerRequest(const DictationRun& run, const std::optional<QString>& text) override;
    void tellTypedOverSelection(const QString& spoken) override { emit typedOverSelection(spoken); }
    void tellAgentWrote(const QString& text, const DictationContext& context) override
    {
        emit agentWrote(text, context);
    }

    void setState(const DictationState& state);
    void lockHandsFree();

    // The dictation after key-up: the take, its transcript, the route, the finished text and the
    // insertion outcome.
    QCoro::Task<void> runAfterKeyUp(
        std::shared_ptr<DictationRun> run, SharedTask<AudioCaptureResult> stop);

    Services m_services;

    DictationState m_state = DictationState::idle();
    std::optional<SessionPurpose> m_pendingHandBack;
    float m_micLevel = 0;
    std::optional<QString> m_lastResult;
    std::optional<QString> m_coachingHint;
    bool m_audioFlowing = false;
    // The running dictation; none between dictations.
    std::shared_ptr<DictationRun> m_run;
    QString m_partialTranscript;
    QString m_correctedTranscript;
    QList<TranscriptDiff::Segment> m_correctionSegments;
    bool m_pendingLockIn = false;
    std::optional<SessionPurpose> m_pendingPurpose;
    bool m_isAgent = false;
    std::optional<QUuid> m_agentEligible;
    QDateTime m_ownSwitchHintUntil;
    std::optional<QString> m_finishingLabel;
};

} // namespace lumavert
