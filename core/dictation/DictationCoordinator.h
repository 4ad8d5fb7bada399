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
#include "core/dictation/DictationOutcome.h"
#include "core/dictation/DictationRun.h"
#include "core/dictation/DictationSettings.h"
#include "core/dictation/DictationSnippets.h"
#include "core/dictation/DictationState.h"
#include "core/dictation/DictationTranscription.h"
#include "core/dictation/FinishedText.h"
#include "core/dictation/LiveTranscribing.h"
#include "core/dictation/NoiseFloorEstimator.h"
#include "core/dictation/OfflineFallback.h"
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
// take, its transcript, the route, the finished text and the insertion outcome. Lives on the
// main thread; everything that happens elsewhere comes back to the main thread before it touches
// the coordinator, and every stage stops at its next step once its run ended.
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
    // The session folder of the last dictation that was typed.
    const std::optional<QString>& lastInsertedFolder() const { return m_lastInsertedFolder; }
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
    // The stages of a dictation report through the coordinator's observed state.
    friend class SessionStart;
    friend class CaptureStart;
    friend class CaptureFaults;
    friend class RecordingCap;
    friend class TrailingCapture;
    friend class CaptureStop;
    friend class TranscriptChoice;
    friend class FailedTranscription;
    friend class OfflineTyping;
    friend class TranscriptRouting;
    friend class RouteChoice;
    friend class OutputLanguageDecision;
    friend class TranscriptFinishing;
    friend class ResultInsertion;
    friend class CancelledSession;

    // Observed assignments.
    void setState(const DictationState& state);
    // Holds `run` as the running dictation and lets the one before go; none ends the dictation.
    void startRun(std::shared_ptr<DictationRun> run);
    // Lets `run` go when it is still the one held.
    void endRun(const std::shared_ptr<DictationRun>& run);
    void setCoachingHint(const std::optional<QString>& hint);
    void setMicLevel(float level);
    void setAudioFlowing(bool flowing);
    void setPartialTranscript(const QString& text);
    void setCorrectedTranscript(const QString& text);
    void setCorrectionSegments(const QList<TranscriptDiff::Segment>& segments);
    void setIsAgent(bool agent);
    void setFinishingLabel(const std::optional<QString>& label);

    template<typename Route> bool lastRouteIs() const
    {
        return m_lastRoute && std::holds_alternative<Route>(*m_lastRoute);
    }
    QDateTime now() const;
    Clock& clock() const;
    DictationSettings& settings() const;
    // Runs `work` on the main thread later, while the coordinator still exists.
    void post(std::function<void(DictationCoordinator&)> work);
    // Changes the record of `run`, writes it and tells the application; an ended run's record
    // stays as it was.
    void updateRecord(DictationRun& run, const std::function<void(SessionMeta&)>& change);
    // Moves what the run's requests sent so far into its record.
    void attachSent(DictationRun& run);
    void discardSession(DictationRun& run);
    void lockHandsFree();
    void resetLastResult();

    // The dictation after key-up: the take, its transcript, the route, the finished text and the
    // insertion outcome.
    QCoro::Task<void> runAfterKeyUp(
        std::shared_ptr<DictationRun> run, SharedTask<AudioCaptureResult> stop);

    Services m_services;

    DictationState m_state = DictationState::idle();
    std::optional<SessionPurpose> m_pendingHandBack;
    float m_micLevel = 0;
    std::optional<QString> m_lastResult;
    std::optional<QString> m_lastInsertedFolder;
    std::optional<QString> m_coachingHint;
    bool m_audioFlowing = false;
    // The running dictation; none between dictations.
    std::shared_ptr<DictationRun> m_run;
    QString m_partialTranscript;
    QString m_correctedTranscript;
    QList<TranscriptDiff::Segment> m_correctionSegments;
    SilenceReason m_lastSilenceReason = SilenceReason::noSpeech;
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
