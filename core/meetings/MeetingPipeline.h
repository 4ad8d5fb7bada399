#pragma once

#include "base/AsyncLock.h"
#include "base/SharedTask.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingStore.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

class Clock;

// What a pipeline calls out to; empty members take the real ones.
struct MeetingPipelineSeams
{
    // The model request for one piece: its audio file and its prompt.
    using Send
        = std::function<QCoro::Task<MeetingNotesClient::Result<std::vector<Meeting::Segment>>>(
            QString audioPath, QString prompt)>;
    // Encodes samples [from, to) of the folder's tracks into the destination.
    using Encode = std::function<QCoro::Task<tl::expected<MeetingCapture::PieceAudio, QString>>(
        QString folder, qint64 from, qint64 to, QString destination, bool normalise)>;

    // Empty: the client's `transcribePiece`.
    Send send;
    // Empty: `MeetingCapture::pieceAudio` in the process's media sandbox, off this thread.
    Encode encode;
    // Paces the retries; none: the system clock.
    Clock* clock = nullptr;
};

// Turns the cuts of one meeting folder into stored, transcribed pieces: each piece from the
// call's captions when they cover it, else from its audio through the model. Pieces handed in
// during a call run one after another in the order given; finishing runs the rest, with retries
// and, once the transcript has a speaker, several at once. Everything durable is in the folder,
// so a new pipeline resumes at the first piece not yet stored.
//
// Lives on one thread with an event loop; its owner keeps it until its calls have returned.
class MeetingPipeline : public QObject
{
    Q_OBJECT

public:
    using Failure = MeetingNotesClient::Failure;

    // `failed` with its failure, or done (stored, or nothing to do).
    class PieceResult
    {
    public:
        PieceResult() = default;
        static PieceResult done() { return PieceResult(); }
        static PieceResult failed(Failure failure) { return PieceResult(std::move(failure)); }
        bool isDone() const { return !m_failure.has_value(); }
        const std::optional<Failure>& failure() const { return m_failure; }
        bool operator==(const PieceResult&) const = default;

    private:
        explicit PieceResult(Failure failure)
            : m_failure(std::move(failure))
        {
        }
        std::optional<Failure> m_failure;
    };

    // The pieces whose last try failed, in order, and the failure of the last of them.
    class Summary
    {
    public:
        Summary() = default;
        Summary(std::vector<qint64> failed, std::optional<Failure> failure)
            : failedPieces(std::move(failed))
            , lastFailure(std::move(failure))
        {
        }
        std::vector<qint64> failedPieces;
        std::optional<Failure> lastFailure;
        bool operator==(const Summary&) const = default;
    };

    // What a piece is told of the meeting before it.
    class Context
    {
    public:
        Context() = default;
        Context(QStringList speakers, std::vector<Meeting::Segment> lines)
            : speakers(std::move(speakers))
            , lines(std::move(lines))
        {
        }
        QStringList speakers;
        std::vector<Meeting::Segment> lines;
    };

    using Send = MeetingPipelineSeams::Send;
    using Encode = MeetingPipelineSeams::Encode;
    using Seams = MeetingPipelineSeams;

    static constexpr int contextLines = 4;

    MeetingPipeline(QUuid id, MeetingStore store, MeetingNotesClient* client,
        std::function<bool()> includesSystemAudio, QStringList attendees, QStringList vocabulary,
        bool imported, Seams seams = {}, QObject* parent = nullptr);

    const QUuid& id() const { return m_id; }
    // The failure (quota or spending cap) that stopped all sending, if any.
    const std::optional<Failure>& quotaReached() const { return m_quotaReached; }

    // Runs the piece behind every piece enqueued before it and gives its result.
    QCoro::Task<PieceResult> enqueuePiece(qint64 index);
    // Makes sure pieces 0 to count − 1 are stored. `attempts` counts every try of a piece;
    // `parallel` bounds the pieces in flight at once.
    QCoro::Task<Summary> finish(int count, int attempts, int parallel);
    // The stored pieces 0 to n − 1 on the meeting clock; missing ones are skipped.
    std::vector<Meeting::Segment> transcriptSoFar(qint64 n) const;
    // Rewrites the pieces in [max(first, 1), end) whose first line repeats the last line of the
    // piece before.
    void dropRepeatedLines(qint64 first, qint64 end);
    // The job of one piece.
    QCoro::Task<PieceResult> runPiece(qint64 index, std::optional<Context> context);

    // Before the n-th retry (from 1) of a failure; none when it is not retried.
    static std::optional<std::chrono::milliseconds> retryWait(const Failure& failure, int retry);

signals:
    // A piece goes to be transcribed: it was not stored and has a range. Every piece, whichever
    // call ran it; on the pipeline's thread.
    void pieceStarted(qint64 index);

private:
    struct Prepared;
    struct Group;
    QCoro::Task<PieceResult> chained(std::optional<SharedTask<PieceResult>> previous, qint64 index);
    QCoro::Task<Prepared> prepare(qint64 index, std::optional<Context> context);
    PieceResult store(const Prepared& prepared, std::vector<Meeting::Segment> segments);
    QCoro::Task<PieceResult> withRetries(
        qint64 index, int attempts, std::optional<Context> context);
    QCoro::Task<void> groupWorker(std::shared_ptr<Group> group);
    bool save(const MeetingPiece& piece);

    QUuid m_id;
    MeetingStore m_store;
    MeetingNotesClient* m_client;
    std::function<bool()> m_includesSystemAudio;
    QStringList m_attendees;
    QStringList m_vocabulary;
    bool m_imported = false;
    Seams m_seams;
    Clock& m_clock;
    std::optional<Failure> m_quotaReached;
    std::optional<SharedTask<PieceResult>> m_tail;
    // Keeps the file work of two jobs apart, also across the encoder's await.
    AsyncLock m_files;
};

} // namespace lumavert
