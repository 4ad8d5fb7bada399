#pragma once

#include "app/meetings/CaptionsOffer.h"
#include "app/meetings/LiveTranslator.h"
#include "app/meetings/MeetingSpeakerWatcher.h"
#include "app/news/MeetingControlling.h"
#include "app/styles/TourScript.h"
#include "app/ui/GlanceClock.h"
#include "base/CancelToken.h"
#include "core/meetings/CaptionMerger.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingPipeline.h"
#include "core/meetings/MeetingStore.h"
#include "core/meetings/RecordingHealth.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

class CallDetecting;
class Clock;
class ImportQueue;
class MeetingCalendarWatching;
class MeetingCardShowing;
class MeetingNotesClient;

// What the meeting controller uses of the call-window watcher during one recording; answers
// come as the two signals on the main thread.
class MeetingCallWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start() = 0;
    // Returns soon: the watcher's queue has stopped and saved, or is left to finish alone.
    virtual void stop() = 0;
    virtual void checkCaptionsUnavailable() = 0;
    virtual void turnOnCaptions() = 0;
    // The process whose window shows the call, once the watcher found it.
    virtual std::optional<qint32> callPid() const { return std::nullopt; }

signals:
    void captionsUnavailableChecked(bool unavailable);
    void captionsTurnedOn(MeetingSpeakerWatcher::CaptionsResult result);
};

// The one owner of meeting recordings: the phase, what the live surfaces show (levels, the
// call window, the live transcript, catch-up, the meetings being worked on), the two-track
// capture, the call-window watcher and the live translator while a call records, and one notes
// pipeline per meeting. Tells the rest of the application what happened through `happened` and
// the phase notification. Lives on the main thread; all its state is read and written there.
class MeetingController final : public MeetingControlling
{
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY phaseChanged)
    Q_PROPERTY(QString recordingMeeting READ recordingMeeting NOTIFY phaseChanged)
    Q_PROPERTY(QDateTime recordingSince READ recordingSinceValue NOTIFY phaseChanged)
    Q_PROPERTY(bool demoRunning READ demoRunning NOTIFY demoChanged)
    Q_PROPERTY(float micLevel READ micLevel NOTIFY micLevelChanged)
    Q_PROPERTY(float systemLevel READ systemLevel NOTIFY systemLevelChanged)
    Q_PROPERTY(
        bool capturingSystemAudio READ capturingSystemAudio NOTIFY capturingSystemAudioChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(QString livePaused READ livePausedText NOTIFY livePausedChanged)
    Q_PROPERTY(QDateTime liveUpdatedAt READ liveUpdatedAtValue NOTIFY livePiecesChanged)
    Q_PROPERTY(QString lastMeetingID READ lastMeetingText NOTIFY lastMeetingIDChanged)
public:
    using Phase = MeetingControlling::Phase;
    using Event = MeetingControlling::Event;
    using LiveCall = MeetingLiveCall;
    using CaptionsResult = MeetingSpeakerWatcher::CaptionsResult;

    // The state of "What did I miss?".
    struct CatchUp
    {
        enum class Case { idle, working, answer, failed };
        Case value = Case::idle;
        // The answer, or the sentence shown for a failure.
        QString text;
        // The span of recording time the answer covers, in seconds.
        double from = 0;
        double to = 0;
        bool operator==(const CatchUp&) const = default;

        static CatchUp idle() { return {}; }
        static CatchUp working() { return { Case::working, {}, 0, 0 }; }
        static CatchUp answer(QString text, double from, double to)
        {
            return { Case::answer, std::move(text), from, to };
        }
        static CatchUp failed(QString sentence)
        {
            return { Case::failed, std::move(sentence), 0, 0 };
        }
    };

    // The two-track capture of one recording, as the controller drives it.
    class Capture
    {
    public:
        virtual ~Capture() = default;
        // An error means the folder, a track or the microphone could not be opened.
        virtual tl::expected<void, QString> start(bool systemWanted) = 0;
        // Synchronous: both tracks drained and closed.
        virtual void stop() = 0;
        virtual float micLevel() const = 0;
        virtual float systemLevel() const = 0;
        virtual bool micZero() const = 0;
        virtual bool systemZero() const = 0;
        // No microphone audio for over 2 s.
        virtual bool micStale() const = 0;
        virtual void reviveMicrophone() = 0;
        // The call-audio track rose above 0.01.
        virtual bool systemAudioHeard() const = 0;
        virtual bool capturingSystemAudio() const = 0;
        // Seconds since the capture's origin.
        virtual double elapsed() const = 0;
        // Samples of the 16 kHz tracks since the origin.
        virtual qint64 samplePosition() const = 0;
        // The last write to a track failed: what is heard now is not being kept.
        virtual bool tracksFailing() const { return false; }
        // Every block of call audio goes to the translator's `feed`, on the capture's thread;
        // none stops it.
        virtual void setSystemListener(QPointer<LiveTranslator> translator) = 0;
    };

    class Captures
    {
    public:
        virtual ~Captures() = default;
        virtual std::shared_ptr<Capture> make(const QString& folder) = 0;
    };

    // The platform's answer to using the microphone.
    class MicrophoneAccess
    {
    public:
        virtual ~MicrophoneAccess() = default;
        virtual QCoro::Task<bool> request() = 0;
    };

    using CallWatch = MeetingCallWatch;

    class CallWatches
    {
    public:
        virtual ~CallWatches() = default;
        // The watch keeps the owner for as long as its queue may call it.
        virtual std::unique_ptr<CallWatch> make(
            std::shared_ptr<MeetingSpeakerWatcher::Owner> owner, const QString& userName)
            = 0;
    };

    // Model clients on the Gemini settings' endpoint, reading the stored key at each request.
    class NotesClients
    {
    public:
        virtual ~NotesClients() = default;
        virtual std::unique_ptr<MeetingNotesClient> make() = 0;
    };

    struct Services
    {
        // None of these may be empty except where said.
        std::shared_ptr<Captures> captures;
        std::shared_ptr<MicrophoneAccess> microphone;
        // None: no call window is read.
        std::shared_ptr<CallWatches> watches;
        std::shared_ptr<NotesClients> notesClients;
        std::shared_ptr<LiveTranslator::Connections> translations;
        std::shared_ptr<MeetingCardShowing> card;
        std::shared_ptr<MeetingCalendarWatching> calendar;
        std::shared_ptr<ImportQueue> imports;
        // Given to every pipeline; empty members take the real ones.
        MeetingPipelineSeams pipelineSeams;
        Clock* clock = nullptr;
        // The meter's period; tests drive `meterTick` themselves with 0.
        int meterIntervalMs = 100;
    };

    static constexpr const char* recordingDidChange = "ai.lumavert.meetingRecordingDidChange";
    static constexpr double countdownSeconds = 10;
    static constexpr float stillGoingLevel = 0.12f;
    static constexpr const char* demoApp = "Google Meet";
    static constexpr float demoSpeakingLevel = 0.04f;
    static constexpr int sampleRate = 16000;
    static constexpr const char* captionsAskedKey = CaptionsOffer::askedKey;
    static constexpr const char* translateBannerKey = "meetingTranslateBannerSeen";
    static constexpr int vocabularyBudget = 2048;

    // Schedules `recoverAtLaunch` on the event loop, so that it runs once this has returned.
    MeetingController(MeetingStore store, Services services, QObject* parent = nullptr);
    ~MeetingController() override;

    // The call detector, read for `callActive` (none: no call is seen).
    void setDetector(QPointer<CallDetecting> detector);

    // MeetingControlling.
    Phase phase() const override { return m_phase; }
    bool demoRunning() const override { return m_demo.has_value(); }
    std::optional<MeetingSummary> loadMeeting(const QUuid& meeting) override;

    // --- The class as a whole.
    // Starts a recording when idle; returns at once.
    Q_INVOKABLE void start();
    // Stops the recording or the demo.
    Q_INVOKABLE void stop();
    // Synchronous stop at termination: the cut list written, the meeting left processing.
    void stopOnQuit();
    std::optional<QUuid> recordingID() const { return m_phase.meeting; }
    std::optional<QDateTime> recordingSince() const;
    // The transcribed lines, the call's caption lines standing in where no piece is done yet.
    std::vector<Meeting::Segment> liveTranscript() const;
    // Made and cached on first use.
    std::shared_ptr<MeetingPipeline> pipeline(const Meeting& meeting);
    // Drops a cached pipeline; callers that hold it keep it.
    void dropPipeline(const QUuid& meeting);
    bool hasPipeline(const QUuid& meeting) const { return m_pipelines.contains(meeting); }
    // A client on the Gemini settings' endpoint with the stored key.
    std::unique_ptr<MeetingNotesClient> makeNotesClient();

    // --- Call-end countdown and the tour's demo recording.
    void callEnded();
    Q_INVOKABLE void cancelEndCountdown();
    void startDemo(const TourScript& script);
    void updateDemoCall(const std::optional<CaptionMerger::Line>& line,
        const std::vector<CaptionMerger::Line>& captions, float level);
    void stopDemo();
    void demoCatchUp(const TourScript& script);
    void endDemo();
    bool countdownRunning() const { return m_endCountdown.has_value(); }

    // --- Translation hooks, the captions offer and recovery at launch.
    // Refused (nothing changes) while idle or when the translator does not start.
    Q_INVOKABLE void startTranslation(const QString& target);
    Q_INVOKABLE void finishTranslation();
    void considerCaptions();
    // The captions card's "turn on": the outcome is announced.
    Q_INVOKABLE void switchOnCaptions();
    void showCaptionsResult(CaptionsResult result, bool announce, const QString& app);
    void recoverAtLaunch();

    // --- Start-up; only `start` calls it.
    QCoro::Task<void> startRecording();

    // --- Metering and cutting.
    void meterTick();
    // The index of the new piece, or none when the position is under a second after the last
    // cut.
    std::optional<qint64> cutPiece(const QUuid& meeting, qint64 position);

    // --- Processing after a stop or at relaunch.
    Q_INVOKABLE void processMeeting(const QUuid& meeting);
    // The meeting just stopped: its pipeline goes on, since a piece it is still transcribing
    // would otherwise be asked for again.
    void processStopped(const QUuid& meeting);
    void startProcessing(const QUuid& meeting, bool keepPipeline);
    // False when the old-style recording cannot be read (the record then says so).
    QCoro::Task<bool> convertLegacyRecording(Meeting& meeting);
    QCoro::Task<void> notesTask(Meeting meeting);

    // --- Writing notes.
    QCoro::Task<void> writeNotes(QUuid meeting, std::vector<Meeting::Segment> segments,
        std::optional<QString> language, bool background);

    // --- Catch-up, rewriting and edits.
    Q_INVOKABLE void requestCatchUp();
    // A catch-up on screen gives way (a question is asked, its card is closed).
    Q_INVOKABLE void dismissCatchUp() { setCatchUp(CatchUp::idle()); }
    void rewriteNotes(const QUuid& meeting, const std::optional<QString>& language);
    void renameSpeaker(const QUuid& meeting, const QString& from, const QString& to);
    void editTranscriptLine(const QUuid& meeting, int index, const QString& text);
    void renameMeeting(const QUuid& meeting, const QString& title);
    void deleteMeeting(const QUuid& meeting);
    // Reads `meetings` from the store again at once.
    void reloadMeetings();
    // Tells that a meeting's notes could not be stored for want of room; its audio stays.
    void failUnsaved(const QUuid& id);
    // Cuts the recording's uncut tail as its last piece; false when the cut was not stored.
    bool cutsReachRecording(const QUuid& meeting);
    // Every sample of the raw tracks lies in a stored piece: only then may they go.
    bool piecesCoverRecording(const QUuid& meeting) const;
    // The meeting the Meetings page is to open.
    void setPendingOpen(std::optional<QUuid> meeting);

    // --- Processing, notes and edits: their constants and rules.
    // An old-style recording is cut into pieces of 300 s.
    static constexpr qint64 legacyPieceSamples = 300LL * sampleRate;
    static constexpr double catchUpCutAfter = 15;
    static constexpr std::chrono::milliseconds catchUpPieceWait { 1200 };
    static constexpr double catchUpTimeout = 60;
    // The piece ends of an old-style recording of `samples`.
    static std::vector<qint64> legacyEnds(qint64 samples);
    // Pieces transcribed at once after a stop: several only when many are left.
    static int finishingParallel(qint64 left, bool freeTier);

    // --- Published state.
    const std::optional<TourScript>& demo() const { return m_demo; }
    const std::optional<LiveCall>& live() const { return m_live; }
    float micLevel() const { return m_micLevel; }
    float systemLevel() const { return m_systemLevel; }
    bool capturingSystemAudio() const { return m_capturingSystemAudio; }
    const std::vector<Meeting>& meetings() const { return m_meetings; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const std::vector<MeetingPiece>& livePieces() const { return m_livePieces; }
    const std::optional<QDateTime>& liveUpdatedAt() const { return m_liveUpdatedAt; }
    const std::optional<QString>& livePaused() const { return m_livePaused; }
    const CatchUp& catchUp() const { return m_catchUp; }
    const QSet<QUuid>& rewriting() const { return m_rewriting; }
    const QSet<QUuid>& reviewing() const { return m_reviewing; }
    const QSet<QUuid>& writingTopics() const { return m_writingTopics; }
    const std::optional<QUuid>& pendingOpen() const { return m_pendingOpen; }
    const std::optional<QUuid>& lastMeetingID() const { return m_lastMeetingID; }

    // --- Unpublished state, read by tests and the neighbours.
    const MeetingStore& store() const { return m_store; }
    LiveTranslator& translator() { return *m_translator; }
    bool captionsConsidered() const;
    float noiseFloor() const { return m_noiseFloor; }
    double quietFor() const { return m_quietFor; }
    double pieceStartedAt() const { return m_pieceStartedAt; }
    const RecordingHealth& health() const { return m_health; }
    const std::optional<QDateTime>& calendarEventEnd() const { return m_calendarEventEnd; }
    bool suggestedStopForEvent() const { return m_suggestedStopForEvent; }
    float callAudioDuringCountdown() const { return m_callAudioDuringCountdown; }
    // Also with a zero period, when tests drive the ticks.
    bool meterRunning() const { return m_meterOn; }
    bool starting() const { return m_starting; }
    bool watching() const { return m_speakerWatcher != nullptr; }
    // The process showing the call of the recording in progress, when the watcher found it.
    std::optional<qint32> callPid() const
    {
        return m_speakerWatcher ? m_speakerWatcher->callPid() : std::nullopt;
    }

    // QML-friendly forms.
    bool recording() const { return m_phase.isRecording(); }
    QString recordingMeeting() const;
    QDateTime recordingSinceValue() const { return recordingSince().value_or(QDateTime()); }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }
    QString livePausedText() const { return m_livePaused.value_or(QString()); }
    QDateTime liveUpdatedAtValue() const { return m_liveUpdatedAt.value_or(QDateTime()); }
    QString lastMeetingText() const;

signals:
    void demoChanged();
    void liveChanged();
    void micLevelChanged();
    void systemLevelChanged();
    void capturingSystemAudioChanged();
    void meetingsChanged();
    void lastErrorChanged();
    // Also when `liveUpdatedAt` changes.
    void livePiecesChanged();
    void livePausedChanged();
    void catchUpChanged();
    void rewritingChanged();
    void reviewingChanged();
    void writingTopicsChanged();
    void pendingOpenChanged();
    void lastMeetingIDChanged();

private:
    class WatcherOwner;
    class TranslationClock;

    void send(Event event);
    void setPhase(Phase phase);
    // Sets a published value and tells its observers, only when it changes.
    template<class T> void publish(T& field, T value, void (MeetingController::*changed)());
    void setLive(std::optional<LiveCall> live);
    void setMicLevel(float level);
    void setSystemLevel(float level);
    void setCapturingSystemAudio(bool on);
    void setLastError(std::optional<QString> error);
    void setLivePieces(std::vector<MeetingPiece> pieces, std::optional<QDateTime> at);
    void setLivePaused(std::optional<QString> paused);
    void setCatchUp(CatchUp catchUp);
    void setLastMeetingID(std::optional<QUuid> id);
    void setDemo(std::optional<TourScript> script);
    void insertInto(QSet<QUuid>& set, const QUuid& id, void (MeetingController::*changed)());
    void removeFrom(QSet<QUuid>& set, const QUuid& id, void (MeetingController::*changed)());
    bool callActive() const;
    // The Stop and the quit end a recording alike; only the notes wait at a quit.
    enum class Ending { stop, quit };
    void endRecording(Ending ending);
    // Closes the cut list at `end`; gives the number of ends.
    qint64 closeCuts(const QUuid& meeting, qint64 end);
    QCoro::Task<void> runCountdown(CancelToken token);
    QCoro::Task<void> writeDemoNotes(QUuid meeting, TourScript script);
    QCoro::Task<void> answerDemoCatchUp(TourScript script, double elapsed);
    QCoro::Task<void> transcribeLivePiece(
        std::shared_ptr<MeetingPipeline> pipeline, QUuid meeting, qint64 index);
    void watcherReported(const LiveCall& call);
    void stopWatch();

    MeetingStore m_store;
    Services m_services;
    Clock& m_clock;
    Phase m_phase;
    std::unique_ptr<LiveTranslator> m_translator;
    std::unique_ptr<TranslationClock> m_translationClock;
    std::unique_ptr<CaptionsOffer> m_captions;
    std::optional<TourScript> m_demo;
    std::optional<LiveCall> m_live;
    float m_micLevel = 0;
    float m_systemLevel = 0;
    bool m_capturingSystemAudio = false;
    std::vector<Meeting> m_meetings;
    std::optional<QString> m_lastError;
    std::vector<MeetingPiece> m_livePieces;
    std::optional<QDateTime> m_liveUpdatedAt;
    std::optional<QString> m_livePaused;
    CatchUp m_catchUp;
    QSet<QUuid> m_rewriting;
    QSet<QUuid> m_reviewing;
    QSet<QUuid> m_writingTopics;
    std::shared_ptr<WatcherOwner> m_watcherOwner;
    std::unique_ptr<CallWatch> m_speakerWatcher;
    std::optional<QUuid> m_pendingOpen;
    std::optional<QUuid> m_lastMeetingID;
    std::shared_ptr<Capture> m_capture;
    QHash<QUuid, std::shared_ptr<MeetingPipeline>> m_pipelines;
    // On the views' beat: the levels change in the wake-up that draws them.
    GlanceClock m_meterClock;
    bool m_meterOn = false;
    std::vector<quint64> m_observers;
    RecordingHealth m_health;
    double m_quietFor = 0;
    float m_noiseFloor = 0.02f;
    double m_pieceStartedAt = 0;
    std::optional<double> m_lastCatchUpAt;
    std::optional<QDateTime> m_calendarEventEnd;
    bool m_suggestedStopForEvent = false;
    std::optional<CancelToken> m_endCountdown;
    float m_callAudioDuringCountdown = 0;
    QHash<QUuid, std::vector<std::pair<QString, QString>>> m_renamedWhileReviewing;
    QPointer<CallDetecting> m_detector;
    // A start is between `start` and its recording step; a second start is refused.
    bool m_starting = false;
    // Meetings deleted this session: no writer brings their folder back.
    QSet<QUuid> m_deleted;
    // The record as the start made it, written whole at the stop when its file is gone.
    std::optional<Meeting> m_record;
    // Cancelled when the controller goes, ending its waits.
    CancelToken m_lifetime;
};

} // namespace lumavert
