#pragma once

#include "app/news/MeetingControlling.h"
#include "base/CancelToken.h"
#include "core/meetings/AudioImport.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPipeline.h"
#include "core/meetings/MeetingStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;
struct GeminiLimit;

// The one queue that turns stored media and transcript files into finished meetings: up to five
// files at once (one on a free-tier key), one decode at a time behind a first-come gate, the
// parts transcribed by the meeting's pipeline, then speakers and notes. Publishes a stage and a
// parts progress per file. Lives on the main thread; all its state is read and written there.
class ImportQueue : public QObject
{
    Q_OBJECT
public:
    struct Stage
    {
        enum class Case { transcribing, waiting, reading, matching, naming, writing };
        Case value = Case::waiting;
        // Only for `transcribing`.
        int done = 0;
        int total = 0;
        bool operator==(const Stage&) const = default;

        static Stage of(Case value) { return { value, 0, 0 }; }
        static Stage transcribing(int done, int total)
        {
            return { Case::transcribing, done, total };
        }
    };

    struct PartsProgress
    {
        int total = 0;
        QSet<int> done;
        // Start time of each part being transcribed now.
        QHash<int, QDateTime> active;
        // Seconds a part is expected to take.
        double typical = 17.0;
        bool operator==(const PartsProgress&) const = default;
    };

    using Decoded = AudioImport::Decoded;
    using DecodeResult = tl::expected<AudioImport::Decoded, AudioImport::Error>;

    // Decodes a source file into "mic.raw" (and a playable copy) of a meeting folder, off the
    // main thread; a cancelled token ends it with `AudioImport::Cancelled`.
    class Decoder
    {
    public:
        virtual ~Decoder() = default;
        virtual QCoro::Task<DecodeResult> decode(
            QString source, QString folder, bool hasVideo, CancelToken cancel)
            = 0;
    };

    // What the queue asks of the meeting controller.
    class Work
    {
    public:
        virtual ~Work() = default;
        virtual MeetingStore store() const = 0;
        // notesFailed, notesReady and geminiLimit reach the application here.
        virtual void send(const MeetingControlling::Event& event) = 0;
        // Sets the final status and sends the events itself.
        virtual QCoro::Task<void> writeNotes(QUuid meeting,
            std::vector<Meeting::Segment> transcript, std::optional<QString> language,
            bool background)
            = 0;
        // The meeting pipeline's finish; each part's start is handed to `progress`'s
        // `partStarted` on the main thread.
        virtual QCoro::Task<MeetingPipeline::Summary> finishParts(
            QUuid meeting, int count, int attempts, int parallel, QPointer<ImportQueue> progress)
            = 0;
        // Drops the cached pipeline, so that the next one reads the new cuts.
        virtual void dropPipeline(const QUuid& meeting) = 0;
        virtual QCoro::Task<std::vector<Meeting::Segment>> matchVoices(QUuid meeting) = 0;
        virtual QCoro::Task<std::vector<Meeting::Segment>> findNames(
            QUuid meeting, std::vector<Meeting::Segment> transcript)
            = 0;
        virtual std::optional<QString> detectLanguage(const QString& text) = 0;
    };

    static constexpr int limit = 5;
    static constexpr int attemptsPerPart = 3;
    static constexpr int partsAtOnce = 4;
    static constexpr int waveformBars = 400;
    // A decode that has not ended this long after it could have ended at real-time speed is
    // taken for stuck.
    static constexpr double watchdogGraceSeconds = 600;
    static constexpr const char* freeTierSentence
        = "Your Gemini key is on Google's free tier, so files are transcribed one at a time. "
          "The next one starts when this one is done.";
    // How often a file the disk refused looks for room to go on.
    static constexpr std::chrono::milliseconds roomCheckInterval { 10000 };
    static constexpr const char* sourceGoneSentence
        = "The original file isn't where it was any more. Open it again to transcribe it.";

    // Observes the Gemini limit notification for its whole life. `work` may be set later, before
    // the first file is queued.
    ImportQueue(Clock& clock, std::shared_ptr<Decoder> decoder, QObject* parent = nullptr);
    ~ImportQueue() override;

    void setWork(std::shared_ptr<Work> work);

    // Queues a stored meeting: voice messages after the voice messages at the front, everything
    // else at the end. Nothing when the meeting already runs or waits.
    virtual void enqueue(const QUuid& meeting);
    // Withdraws a file; a running one stops at its next check, a decode at once. The caller
    // removes the record and folder.
    virtual void cancel(const QUuid& meeting);

    const QHash<QUuid, Stage>& stages() const { return m_stages; }
    const QHash<QUuid, PartsProgress>& parts() const { return m_parts; }
    // None removes the meeting's entry; also used by the controller for its own recordings'
    // last steps.
    void setStage(const QUuid& meeting, std::optional<Stage> stage);

    // Removes the folder holding an imported copy when the path is a file directly inside a
    // UUID-named folder of the imports folder; nothing for any other path.
    virtual void removeImportedCopy(const std::optional<QString>& path);
    // The data root + "imports".
    static QString importsFolder();
    // Links resolved, `path` is a file directly inside a UUID-named folder directly inside
    // `importsFolder`. Folders are compared name by name, never as text prefixes.
    static bool isImportedCopy(const QString& path, const QString& importsFolder);
    // Links resolved, `path` is `folder` or anything below it.
    static bool isWithin(const QString& path, const QString& folder);

    // A Gemini limit notification, as the observer hands it over.
    void handleLimit(const GeminiLimit& limit);
    // A part's job began; kept as active until its piece is saved.
    void partStarted(const QUuid& meeting, int index);

    // --- Read by tests.
    const QList<QUuid>& waitingOrder() const { return m_queue; }
    const QSet<QUuid>& runningFiles() const { return m_running; }
    bool decodeBusy() const { return m_decodeBusy; }
    qsizetype decodeWaiters() const { return m_decodeWaiters.size(); }

signals:
    void stagesChanged();
    void partsChanged();

private:
    struct GateWaiter;
    class GateTurn;

    void pump();
    QCoro::Task<void> runAndClean(QUuid meeting);
    QCoro::Task<void> run(QUuid meeting);
    QCoro::Task<bool> decode(QUuid meeting, Meeting record);
    QCoro::Task<void> transcribeParts(QUuid meeting);
    QCoro::Task<void> finishParts(
        QUuid meeting, Meeting record, const MeetingPipeline::Summary& summary);
    QCoro::Task<void> writeNotesStep(
        QUuid meeting, Meeting record, std::vector<Meeting::Segment> transcript);
    void finishVoiceMessage(const QUuid& meeting, const Meeting& record,
        const std::vector<Meeting::Segment>& transcript);
    void readyCleanUp(const QUuid& meeting, const std::optional<QString>& sourcePath);
    bool dropIfCancelled(const QUuid& meeting);
    void fail(const QUuid& meeting, const QString& text);
    // The file's last status did not reach the disk: it fails in memory with the disk-space
    // sentence and goes on by itself once the disk takes its record again.
    void waitForRoom(const QUuid& meeting);
    bool statusReachedTheDisk(const QUuid& meeting);
    QCoro::Task<void> watchForRoom();
    void tell(const QString& key, const QString& text, double interval);
    bool freeTier() const;

    GateTurn startDecoding();
    void finishDecoding();

    void partsSaved(const QUuid& meeting, int total);
    void updateParts(const QUuid& meeting, const QSet<int>& saved);
    void setParts(const QUuid& meeting, std::optional<PartsProgress> progress);
    void removePieceObserver(const QUuid& meeting);

    Clock& m_clock;
    std::shared_ptr<Decoder> m_decoder;
    std::shared_ptr<Work> m_work;
    QHash<QUuid, Stage> m_stages;
    QHash<QUuid, PartsProgress> m_parts;
    QHash<QUuid, std::vector<double>> m_took;
    QList<QUuid> m_queue;
    QHash<QUuid, CancelToken> m_readings;
    QSet<QUuid> m_running;
    QHash<QUuid, quint64> m_pieceObservers;
    bool m_decodeBusy = false;
    QList<std::shared_ptr<GateWaiter>> m_decodeWaiters;
    QHash<QString, QDateTime> m_toldAt;
    quint64 m_limitObserver = 0;
    QSet<QUuid> m_cancelled;
    QSet<QUuid> m_waitingForRoom;
    bool m_watchingForRoom = false;
};

} // namespace lumavert
