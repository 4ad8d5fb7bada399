#pragma once

#include "core/agent/AgentRoute.h"
#include "core/base/CancelToken.h"
#include "core/base/DictationContext.h"
#include "core/base/SendScope.h"
#include "core/base/SessionPurpose.h"
#include "core/base/SharedTask.h"
#include "core/base/TextInserting.h"
#include "core/base/TranscriptDiff.h"
#include "core/base/TranscriptionResult.h"
#include "core/base/TranscriptionServicing.h"
#include "core/dictation/DictationAgent.h"
#include "core/dictation/DictationCapture.h"
#include "core/dictation/DictationContextSource.h"
#include "core/dictation/DictationEvent.h"
#include "core/dictation/DictationFinishing.h"
#include "core/dictation/DictationOutcome.h"
#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationSettings.h"
#include "core/dictation/DictationSnippets.h"
#include "core/dictation/DictationState.h"
#include "core/dictation/DictationTranscription.h"
#include "core/dictation/FinishResult.h"
#include "core/dictation/FinishedText.h"
#include "core/dictation/LiveTranscribing.h"
#include "core/dictation/NoiseFloorEstimator.h"
#include "core/dictation/OfflineFallback.h"
#include "core/dictation/TranscriptRoute.h"
#include "core/finishing/ChatLanguage.h"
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
// DictationRun, held while it runs. The transcript goes through typed stages: a transcript, its
// route, the finished text and the insertion outcome. Lives on the main thread; everything that
// happens elsewhere comes back to the main thread before it touches the coordinator, and every
// asynchronous step re-checks its owner, its token and the dictation it works for after each
// wait.
class DictationCoordinator final : public QObject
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
    static constexpr double recordingCapSeconds = 1800.0;

    // The record of the running dictation.
    using Session = DictationRun::Record;

    // What the application hands in at construction; none of it changes afterwards. A missing
    // service leaves out what it serves: no capture engine, no finishing, no snippets, no agent
    // requests, an empty context.
    struct Services
    {
        std::shared_ptr<DictationCapture> capture;
        std::shared_ptr<DictationTranscription> transcription;
        std::shared_ptr<DictationFinishing> finishing;
        std::shared_ptr<DictationSnippets> snippets;
        std::shared_ptr<DictationAgent> agent;
        std::shared_ptr<DictationContextSource> context;
        std::shared_ptr<TextInserting> insertion;
        // The stored settings when not given.
        std::shared_ptr<DictationSettings> settings;
        // Wall time and sleeps; the system clock when not given.
        Clock* clock = nullptr;
    };

    explicit DictationCoordinator(Services services, QObject* parent = nullptr);
    ~DictationCoordinator() override;

    // Observable state.
    const DictationState& state() const { return m_state; }
    QString stateDescription() const { return m_state.description(); }
    float micLevel() const { return m_micLevel; }
    const std::optional<QString>& lastResult() const { return m_lastResult; }
    QString lastResultText() const { return m_lastResult.value_or(QString()); }
    const std::optional<QString>& coachingHint() const { return m_coachingHint; }
    QString coachingHintText() const { return m_coachingHint.value_or(QString()); }
    bool audioFlowing() const { return m_audioFlowing; }
    QString partialTranscript() const { return m_partialTranscript; }
    QString correctedTranscript() const { return m_correctedTranscript; }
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
    SilenceReason lastSilenceReason() const { return m_lastSilenceReason; }
    bool liveActiveForSession() const { return m_run && m_run->liveActive; }
    bool pendingLockIn() const { return m_pendingLockIn; }
    std::optional<SessionPurpose> pendingHandBack() const { return m_pendingHandBack; }
    // What the last dictation's transcript was for; none before the first or after a failure
    // to route it.
    const std::optional<TranscriptRoute>& lastRoute() const { return m_lastRoute; }
    bool lastWasAsk() const { return m_lastWasAsk; }
    bool lastWasReply() const { return lastRouteIs<AgentReply>(); }
    bool lastWasVoiceEdit() const { return lastRouteIs<VoiceEdit>(); }
    bool lastEditWasPasted() const
    {
        const auto* edit = m_lastRoute ? std::get_if<VoiceEdit>(&*m_lastRoute) : nullptr;
        return edit && edit->pasted;
    }
    bool lastWasSnippet() const { return lastRouteIs<SnippetText>(); }
    bool lastWasTranslated() const { return m_lastTranslatedTo.has_value(); }
    std::optional<QString> lastRepliedTo() const
    {
        const auto* reply = m_lastRoute ? std::get_if<AgentReply>(&*m_lastRoute) : nullptr;
        return reply ? reply->repliedTo : std::nullopt;
    }
    const std::optional<QString>& lastVoiceEditMessage() const { return m_lastVoiceEditMessage; }
    const std::optional<QString>& lastFinish() const { return m_lastFinish; }
    const std::optional<QString>& lastSpokenText() const { return m_lastSpokenText; }
    const std::optional<QString>& lastTranslatedTo() const { return m_lastTranslatedTo; }
    const std::optional<QString>& lastInsertNote() const { return m_lastInsertNote; }
    // What the last output-language decision did, field by field.
    const QHash<QString, QString>& lastLanguage() const { return m_lastLanguage; }

    // The local writing style of a text for its target.
    static QString localTouches(const QString& text, const DictationContext& context);

    // Talk-key and application entry points (main thread).
    bool handle(HotkeyIntent intent);
    bool beginHeld(SessionPurpose purpose);
    bool beginTranscriptOnly(SessionPurpose purpose);
    bool beginAsk() { return beginTranscriptOnly(SessionPurpose::ask); }
    bool beginAgentHandsFree();
    bool markAgent();
    void setAgentLabel(const std::optional<QString>& label);
    void clearLastResult();

    bool begin();
    bool apply(const DictationEvent& event);
    void finalize();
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
    struct PendingStop
    {
        QUuid sessionID;
        SharedTask<AudioCaptureResult> task;
    };

    // Observed assignments.
    void setState(const DictationState& state);
    // A record of the running dictation changes it; none ends the dictation.
    void setSession(std::optional<Session> session);
    void startRun(std::shared_ptr<DictationRun> run);
    void setCoachingHint(const std::optional<QString>& hint);
    void setMicLevel(float level);
    void setAudioFlowing(bool flowing);
    void setPartialTranscript(const QString& text);
    void setCorrectedTranscript(const QString& text);
    void setCorrectionSegments(const QList<TranscriptDiff::Segment>& segments);
    void setIsAgent(bool agent);

    bool isCurrent(const QUuid& sessionID) const;
    template<typename Route> bool lastRouteIs() const
    {
        return m_lastRoute && std::holds_alternative<Route>(*m_lastRoute);
    }
    QDateTime now() const;
    Clock& clock() const;
    DictationSettings& settings() const;
    // Runs `work` on the main thread later, while the coordinator still exists.
    void post(std::function<void(DictationCoordinator&)> work);
    // Changes the current session's record, writes it and tells the application.
    void updateRecord(const std::function<void(SessionMeta&)>& change);
    void discardSession();
    void lockHandsFree();

    // Session start and the capture.
    void installEngineHandlers(AudioCapturing& engine, const QUuid& sessionID);
    void onLevel(float level);
    void startCapture(const std::shared_ptr<AudioCapturing>& engine, const QUuid& sessionID,
        const QString& folder);
    QCoro::Task<void> openLiveSession(std::shared_ptr<LiveTranscribing> live, QUuid sessionID,
        std::optional<SharedTask<QStringList>> hints, std::shared_ptr<SendLedger> ledger);
    void attachSentLater(const QUuid& sessionID);
    void attachSent(const QUuid& sessionID);

    // Capture faults.
    void surfaceDeviceChange(const QString& text);
    void handleSilentInput(quint32 deviceID, const QUuid& sessionID);
    void stopAfterWriteFailures(const QUuid& sessionID);
    void stopAfterEngineDeath(const QString& reason, const QUuid& sessionID);
    void noteFirstAudio(quint64 time, const QUuid& sessionID);

    // Recording limits and the stop.
    void armRecordingCap();
    void cancelRecordingCap();
    void warnCapNear();
    void stopAtCap();
    QCoro::Task<AudioCaptureResult> stopCapture(
        std::shared_ptr<AudioCapturing> engine, bool trailing);
    QCoro::Task<void> carryTrailingCapture(std::shared_ptr<AudioCapturing> engine);
    QCoro::Task<void> runFromTake(SharedTask<AudioCaptureResult> stop, QUuid sessionID);
    void clearPendingStop(const QUuid& sessionID);
    // Whether the take goes on to be transcribed; a silent one ends the dictation here.
    bool captureStopped(const AudioCaptureResult& result, const QUuid& sessionID);
    QCoro::Task<bool> checkSpeechLikelihood(QString audioPath, QUuid sessionID);

    // The transcript.
    struct TranscriptionStart
    {
        QDateTime pipelineStart;
        double speechSeconds = 0;
        CancelToken token;
    };
    std::optional<TranscriptionStart> beginTranscription(const AudioCaptureResult& result);
    // The transcript of the take; none when the dictation ended on the way.
    QCoro::Task<std::optional<TranscriptionResult>> transcribeSession(AudioCaptureResult result,
        QUuid sessionID, Session session, double speechSeconds, CancelToken token);
    QCoro::Task<QStringList> hintWords(
        std::optional<SharedTask<QStringList>> hints, CancelToken token);
    std::optional<TranscriptionResult> verifyRetry(
        const TranscriptionResult& first, const TranscriptionResult& retry, double speechSeconds);
    QCoro::Task<void> routeTranscript(
        TranscriptionResult result, QUuid sessionID, QDateTime pipelineStart, CancelToken token);
    void resetLastResult();
    // Snippets, voice edits and agent requests in place of the spoken text; none when the
    // dictation ended on the way.
    QCoro::Task<std::optional<TranscriptRoute>> chooseRoute(
        TranscriptionResult& result, QUuid sessionID, CancelToken token);
    QCoro::Task<std::optional<QString>> pickSnippet(QString spoken, QList<Snippet> candidates);
    QCoro::Task<AgentOutcome> runAgentCommand(
        QString spoken, DictationContext context, QString folder);
    void failVoiceEdit(
        const TranscriptionResult& result, const QString& code, const QString& message);
    QCoro::Task<void> decideLanguage(QString& text);
    // The text finished for its target; none when the dictation ended meanwhile.
    QCoro::Task<std::optional<FinishedText>> finishTranscript(
        TranscriptionResult result, DictationContext context, QUuid sessionID, CancelToken token);
    QCoro::Task<bool> typeOffline(QUuid sessionID);
    QCoro::Task<void> handleTranscriptionFailure(TranscriptionFailure failure, QUuid sessionID);
    QCoro::Task<void> insertResult(QString text, QDateTime pipelineStart, bool agentReply);

    // Cancel.
    QCoro::Task<void> awaitCancelledStop(
        SharedTask<AudioCaptureResult> stop, Session session, std::shared_ptr<SendLedger> ledger);
    void finishCancelledSession(const std::optional<AudioCaptureResult>& result,
        const Session& session, const std::shared_ptr<SendLedger>& ledger);

    Services m_services;

    DictationState m_state = DictationState::idle();
    std::optional<SessionPurpose> m_pendingHandBack;
    float m_micLevel = 0;
    std::optional<QString> m_lastResult;
    std::optional<QString> m_coachingHint;
    bool m_audioFlowing = false;
    CancelToken m_capWarnTask;
    CancelToken m_capStopTask;
    // The running dictation; none between dictations.
    std::shared_ptr<DictationRun> m_run;
    QString m_partialTranscript;
    QString m_correctedTranscript;
    QList<TranscriptDiff::Segment> m_correctionSegments;
    std::shared_ptr<AudioCapturing> m_capture;
    std::optional<PendingStop> m_pendingStop;
    bool m_trailingAborted = false;
    float m_latestLevel = 0;
    NoiseFloorEstimator m_noiseFloor { 600 };
    SilenceReason m_lastSilenceReason = SilenceReason::noSpeech;
    bool m_noiseHandlingActive = false;
    bool m_pendingLockIn = false;
    QHash<QString, QString> m_lastLanguage;
    std::optional<SessionPurpose> m_pendingPurpose;
    bool m_isAgent = false;
    std::optional<QUuid> m_agentEligible;
    QDateTime m_ownSwitchHintUntil;
    std::optional<QString> m_finishingLabel;

    std::optional<TranscriptRoute> m_lastRoute;
    bool m_lastWasAsk = false;
    std::optional<QString> m_lastFinish;
    std::optional<QString> m_lastSpokenText;
    std::optional<QString> m_lastTranslatedTo;
    std::optional<QString> m_lastInsertNote;
    std::optional<QString> m_lastVoiceEditMessage;
};

} // namespace lumavert
