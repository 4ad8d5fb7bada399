#pragma once

#include "app/meetings/ImportQueue.h"
#include "app/pill/RecordingWaveform.h"
#include "base/CancelToken.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStore.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;

// The presentation state of the panel that follows one imported item through the import queue
// and becomes its playback controls once it is done: the phase and step line, the time-left
// estimate, the waveform's progress and the transcribed pieces shown one at a time. It reads
// the queue and the store and never changes either. Lives on the main thread.
class TranscribeStage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that shows the item.")
    // Set by the host: the item is complete and the stage shows playback.
    Q_PROPERTY(bool finished READ finished WRITE setFinished NOTIFY changed)
    // Set by the host for the passage from processing to finished.
    Q_PROPERTY(bool sweeping READ sweeping WRITE setSweeping NOTIFY changed)
    // "reading", "transcribing", "writing", "sweeping" or "finished".
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString stepTitle READ stepTitle NOTIFY changed)
    // Empty without an estimate; recomputed by `tick` and on every change.
    Q_PROPERTY(QString timeLeft READ timeLeftNow NOTIFY changed)
    // "playback", "notes" or "lines": what the row under the waveform holds.
    Q_PROPERTY(QString content READ content NOTIFY changed)
    Q_PROPERTY(QString notesStep READ notesStep NOTIFY changed)
    Q_PROPERTY(int progressTotal READ progressTotal NOTIFY changed)
    Q_PROPERTY(int progressDone READ progressDone NOTIFY changed)
    Q_PROPERTY(QVariantList progressActive READ progressActive NOTIFY changed)
    Q_PROPERTY(double progressTypical READ progressTypical NOTIFY changed)
    Q_PROPERTY(bool audioRemoved READ audioRemoved NOTIFY changed)
    // The shown piece's index, -1 before the first; a new one replaces the lines as a whole.
    Q_PROPERTY(int shownIndex READ shownIndex NOTIFY shownChanged)
    // Per line: `time`, `speaker`, `text` and `rightToLeft`.
    Q_PROPERTY(QVariantList shownLines READ shownLines NOTIFY shownChanged)
    Q_PROPERTY(QStringList shownSpeakers READ shownSpeakers NOTIFY shownChanged)
public:
    using Stage = ImportQueue::Stage;
    using Phase = RecordingWaveform::Phase;

    static constexpr std::array<float, 4> speeds { 1.0f, 1.25f, 1.5f, 2.0f };
    static constexpr double defaultTypical = 17;
    static constexpr double dwellSeconds = 3.5;
    static constexpr double backlogDwellSeconds = 1.75;
    static constexpr int backlog = 4;

    TranscribeStage(Meeting meeting, MeetingStore store, ImportQueue& queue, Clock& clock,
        QObject* parent = nullptr);
    ~TranscribeStage() override;

    // The host's newer copy of the same item.
    void setMeeting(const Meeting& meeting);
    const Meeting& meeting() const { return m_meeting; }

    // The view came on screen: catches up with the saved pieces and marks the steps after
    // transcription. Once per identity; a stage built anew replays the pieces from the first.
    Q_INVOKABLE void appear();
    // The view left the screen: the reveal timer stops.
    Q_INVOKABLE void disappear();
    // The view's five-second timeline.
    Q_INVOKABLE void tick();

    bool finished() const { return m_finished; }
    void setFinished(bool finished);
    bool sweeping() const { return m_sweeping; }
    void setSweeping(bool sweeping);

    std::optional<Stage> currentStage() const;
    Phase phase() const;
    QString phaseName() const;
    QString stepTitle() const;
    std::optional<double> timeLeft(const QDateTime& at) const;
    QString timeLeftNow() const;
    bool showsNotesCard() const;
    QString content() const;
    QString notesStep() const;
    RecordingWaveform::Progress progress() const;
    int progressTotal() const { return progress().total; }
    int progressDone() const { return progress().done; }
    QVariantList progressActive() const;
    double progressTypical() const { return progress().typical; }
    bool audioRemoved() const { return m_meeting.audioRemoved.value_or(false); }

    const std::optional<MeetingPiece>& shown() const { return m_shown; }
    int shownIndex() const { return m_shown ? int(m_shown->index) : -1; }
    QVariantList shownLines() const;
    QStringList shownSpeakers() const;

    // --- The state of the reveal, read by tests.
    const std::vector<qint64>& waiting() const { return m_waiting; }
    qint64 lastQueued() const { return m_lastQueued; }
    bool turnRunning() const { return m_turn.has_value(); }
    const std::optional<QDateTime>& afterStart() const { return m_afterStart; }

    // --- The rules, pure.
    static Phase phaseOf(bool finished, bool sweeping, const std::optional<Stage>& stage,
        const std::optional<qint64>& pieceCount);
    static QString stepTitleOf(
        const std::optional<Stage>& stage, Phase phase, const std::optional<bool>& hasVideo);
    static QString notesStepOf(const std::optional<Stage>& stage);
    // Seconds still to go, or none without an estimate.
    static std::optional<double> timeLeftOf(const Meeting& meeting,
        const std::optional<Stage>& stage, int doneParts,
        const std::optional<ImportQueue::PartsProgress>& parts,
        const std::optional<QDateTime>& afterStart, const QDateTime& at);
    static QString timeLeftText(double seconds);
    static RecordingWaveform::Progress progress(
        const Meeting& meeting, const MeetingStore& store, const ImportQueue& queue);
    // The same from the queue's entry for the meeting, or none when it has none.
    static RecordingWaveform::Progress progressOf(const Meeting& meeting, const MeetingStore& store,
        const std::optional<ImportQueue::PartsProgress>& parts);
    // The piece's lines with starts from the beginning of the item.
    static std::vector<Meeting::Segment> lines(const MeetingPiece& piece);
    // "1×", "1.25×": the label of a playback speed.
    static QString speedText(double rate);

signals:
    void changed();
    void shownChanged();

private:
    void catchUp();
    void revealNext();
    void markAfterStart();
    void queueChanged();
    qint64 cutCount() const;

    Meeting m_meeting;
    MeetingStore m_store;
    QPointer<ImportQueue> m_queue;
    Clock& m_clock;
    bool m_finished = false;
    bool m_sweeping = false;
    std::optional<MeetingPiece> m_shown;
    std::vector<qint64> m_waiting;
    qint64 m_lastQueued = -1;
    // The reveal timer: its token while it sleeps.
    std::optional<CancelToken> m_turn;
    std::optional<QDateTime> m_afterStart;
    std::optional<Stage> m_lastStage;
    bool m_appeared = false;
    quint64 m_pieceObserver = 0;
};

} // namespace lumavert
