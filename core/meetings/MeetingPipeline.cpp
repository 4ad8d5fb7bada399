#include "core/meetings/MeetingPipeline.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/meetings/CaptionMerger.h"
#include "core/meetings/CaptionTranscript.h"
#include "core/meetings/MeetingActivity.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/PieceRequest.h"
#include "platform/Clock.h"
#include "platform/MediaSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <map>

namespace lumavert {
namespace {

using Case = MeetingNotesClient::Failure::Case;
std::optional<Meeting::Segment> lastOf(const std::vector<Meeting::Segment>& lines)
{
    if (lines.empty())
        return std::nullopt;
    return lines.back();
}

QCoro::Task<tl::expected<MeetingCapture::PieceAudio, QString>> encodeInSandbox(
    QString folder, qint64 from, qint64 to, QString destination, bool normalise)
{
    std::shared_ptr<MediaSandbox> sandbox = MediaSandbox::current();
    if (!sandbox)
        co_return tl::make_unexpected(QStringLiteral("no media sandbox"));
    // A named future: GCC 12 destroys the value of a co_await on a temporary future twice.
    auto encoding = runInPool([sandbox, folder, from, to, destination, normalise] {
        return MeetingCapture::pieceAudio(*sandbox, folder, from, to, destination, normalise);
    });
    co_await encoding;
    co_return encoding.result();
}

} // namespace

struct MeetingPipeline::Prepared
{
    // Set when the job ends before the model request.
    std::optional<PieceResult> result;
    qint64 index = 0;
    double start = 0;
    double duration = 0;
    QString audio;
    QString prompt;
    Context context;
    std::optional<MeetingActivity> activity;
    std::optional<MeetingActivity> callActivity;
    std::optional<MeetingRoster> roster;
};

struct MeetingPipeline::Group
{
    qint64 next = 0;
    qint64 end = 0;
    int attempts = 1;
    Context context;
    std::map<qint64, PieceResult> results;
};

MeetingPipeline::MeetingPipeline(QUuid id, MeetingStore store, MeetingNotesClient* client,
    std::function<bool()> includesSystemAudio, QStringList attendees, QStringList vocabulary,
    bool imported, Seams seams, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_store(std::move(store))
    , m_client(client)
    , m_includesSystemAudio(std::move(includesSystemAudio))
    , m_attendees(std::move(attendees))
    , m_vocabulary(std::move(vocabulary))
    , m_imported(imported)
    , m_seams(std::move(seams))
    , m_clock(m_seams.clock ? *m_seams.clock : Clock::system())
{
    if (!m_seams.encode)
        m_seams.encode = &encodeInSandbox;
    if (!m_seams.send && m_client) {
        QPointer<MeetingNotesClient> target(m_client);
        m_seams.send = [target](QString audio, QString prompt)
            -> QCoro::Task<MeetingNotesClient::Result<std::vector<Meeting::Segment>>> {
            if (!target)
                co_return tl::make_unexpected(
                    MeetingNotesClient::Error(MeetingNotesClient::Failure::of(Case::offline)));
            co_return co_await target->transcribePiece(audio, prompt);
        };
    }
}

std::optional<std::chrono::milliseconds> MeetingPipeline::retryWait(
    const Failure& failure, int retry)
{
    switch (failure.kind) {
    case Case::noKey:
    case Case::rejectedKey:
    case Case::quota:
    case Case::spendCap:
        return std::nullopt;
    case Case::busy:
        return std::chrono::milliseconds(5000LL * retry * retry);
    default:
        return std::chrono::milliseconds(3000);
    }
}

QCoro::Task<MeetingPipeline::PieceResult> MeetingPipeline::enqueuePiece(qint64 index)
{
    SharedTask<PieceResult> job(chained(m_tail, index));
    m_tail = job;
    co_return co_await job;
}

QCoro::Task<MeetingPipeline::PieceResult> MeetingPipeline::chained(
    std::optional<SharedTask<PieceResult>> previous, qint64 index)
{
    if (previous)
        co_await *previous;
    co_return co_await runPiece(index, std::nullopt);
}

QCoro::Task<MeetingPipeline::Summary> MeetingPipeline::finish(int count, int attempts, int parallel)
{
    std::map<qint64, PieceResult> results;
    if (count <= 0)
        co_return Summary();
    qint64 i = 0;
    while (i < count) {
        const auto before = transcriptSoFar(i);
        if (parallel >= 2 && !MeetingTranscript::speakers(before).isEmpty()) {
            auto group = std::make_shared<Group>();
            group->next = i;
            group->end = count;
            group->attempts = attempts;
            const auto lines = std::min<std::size_t>(before.size(), contextLines);
            group->context = Context(MeetingTranscript::speakers(before),
                std::vector<Meeting::Segment>(before.end() - qsizetype(lines), before.end()));
            std::vector<QCoro::Task<void>> workers;
            const qint64 width = std::min<qint64>(parallel, count - i);
            for (qint64 w = 0; w < width; ++w)
                workers.push_back(groupWorker(group));
            for (auto& worker : workers)
                co_await worker;
            for (const auto& [index, result] : group->results)
                results[index] = result;
            dropRepeatedLines(i, count);
            break;
        }
        PieceResult result = co_await enqueuePiece(i);
        for (int tries = 1; !result.isDone() && tries < attempts; ++tries) {
            const auto wait = retryWait(*result.failure(), tries);
            if (!wait)
                break;
            co_await m_clock.sleep(*wait);
            result = co_await enqueuePiece(i);
        }
        results[i] = result;
        ++i;
    }
    Summary summary;
    for (qint64 index = 0; index < count; ++index) {
        const auto found = results.find(index);
        if (found != results.end() && !found->second.isDone()) {
            summary.failedPieces.push_back(index);
            summary.lastFailure = found->second.failure();
        }
    }
    co_return summary;
}

QCoro::Task<void> MeetingPipeline::groupWorker(std::shared_ptr<Group> group)
{
    while (group->next < group->end) {
        const qint64 index = group->next++;
        PieceResult result = co_await withRetries(index, group->attempts, group->context);
        group->results[index] = result;
    }
}

QCoro::Task<MeetingPipeline::PieceResult> MeetingPipeline::withRetries(
    qint64 index, int attempts, std::optional<Context> context)
{
    PieceResult result = co_await runPiece(index, context);
    for (int tries = 1; !result.isDone() && tries < attempts; ++tries) {
        const auto wait = retryWait(*result.failure(), tries);
        if (!wait)
            break;
        co_await m_clock.sleep(*wait);
        result = co_await runPiece(index, context);
    }
    co_return result;
}

std::vector<Meeting::Segment> MeetingPipeline::transcriptSoFar(qint64 n) const
{
    std::vector<MeetingPiece> pieces;
    for (qint64 index = 0; index < n; ++index) {
        if (auto piece = m_store.loadPiece(m_id, index))
            pieces.push_back(std::move(*piece));
    }
    return MeetingTranscript::segments(std::move(pieces));
}

void MeetingPipeline::dropRepeatedLines(qint64 first, qint64 end)
{
    for (qint64 j = std::max<qint64>(first, 1); j < end; ++j) {
        auto piece = m_store.loadPiece(m_id, j);
        const auto previous = m_store.loadPiece(m_id, j - 1);
        if (!piece || !previous || previous->segments.empty())
            continue;
        auto kept
            = MeetingPiece::droppingRepeatedFirstLine(piece->segments, previous->segments.back());
        if (kept == piece->segments)
            continue;
        piece->segments = std::move(kept);
        m_store.savePiece(*piece, m_id);
    }
}

bool MeetingPipeline::save(const MeetingPiece& piece)
{
    return m_store.savePiece(piece, m_id);
}

QCoro::Task<MeetingPipeline::PieceResult> MeetingPipeline::runPiece(
    qint64 index, std::optional<Context> context)
{
    co_await m_files.acquire();
    Prepared prepared = co_await prepare(index, std::move(context));
    m_files.release();
    if (prepared.result)
        co_return *prepared.result;

    if (!m_seams.send)
        co_return PieceResult::failed(Failure::of(Case::offline));
    auto sent = co_await m_seams.send(prepared.audio, prepared.prompt);

    co_await m_files.acquire();
    PieceResult result;
    if (sent) {
        result = store(prepared, std::move(*sent));
    } else if (const auto& failure = sent.error().failure) {
        if (failure->kind == Case::quota || failure->kind == Case::spendCap)
            m_quotaReached = *failure;
        qCCritical(Log::session(), "meeting: piece %lld failed: %s", static_cast<long long>(index),
            qUtf8Printable(failure->message()));
        result = PieceResult::failed(*failure);
    } else {
        result = PieceResult::failed(Failure::of(Case::offline));
    }
    m_files.release();
    co_return result;
}

QCoro::Task<MeetingPipeline::Prepared> MeetingPipeline::prepare(
    qint64 index, std::optional<Context> context)
{
    Prepared prepared;
    prepared.index = index;
    const auto finished = [&prepared](PieceResult result) {
        prepared.result = std::move(result);
        return prepared;
    };
    if (m_store.loadPiece(m_id, index))
        co_return finished(PieceResult::done());
    const auto range = MeetingCuts { m_store.loadCuts(m_id) }.range(qsizetype(index));
    if (index < 0 || !range)
        co_return finished(PieceResult::done());
    emit pieceStarted(index);

    const QString folder = m_store.folderURL(m_id);
    const auto [from, to] = *range;
    prepared.audio = m_store.pieceAudioURL(m_id, index);
    prepared.start = double(from) / MeetingStream::sampleRate;
    prepared.duration = double(to - from) / MeetingStream::sampleRate;
    const bool hasRaw = m_store.hasRawAudio(m_id);
    if (!QFileInfo(prepared.audio).isFile()) {
        if (!hasRaw)
            co_return finished(
                PieceResult::failed(Failure::server(QStringLiteral("piece audio missing"))));
        const auto encoded = co_await m_seams.encode(folder, from, to, prepared.audio, m_imported);
        if (!encoded) {
            qCCritical(Log::session(), "meeting: piece %lld couldn't be encoded: %s",
                static_cast<long long>(index), qUtf8Printable(encoded.error()));
            co_return finished(PieceResult::failed(Failure::server(QStringLiteral("piece audio"))));
        }
        if (!encoded->audio) {
            if (!save(MeetingPiece { index, prepared.start, prepared.duration, {}, std::nullopt }))
                co_return finished(
                    PieceResult::failed(Failure::server(QStringLiteral("piece file"))));
            co_return finished(PieceResult::done());
        }
    }
    if (m_quotaReached)
        co_return finished(PieceResult::failed(*m_quotaReached));

    if (context) {
        prepared.context = std::move(*context);
    } else {
        auto lines = transcriptSoFar(index);
        // Named first: the arguments' order of evaluation is not fixed.
        QStringList speakers = MeetingTranscript::speakers(lines);
        prepared.context = Context(std::move(speakers), std::move(lines));
    }
    if (!m_imported && hasRaw)
        prepared.activity = MeetingActivity::forRange(folder, from, to);
    const bool includesSystemAudio = !m_includesSystemAudio || m_includesSystemAudio();
    if (includesSystemAudio && prepared.activity && prepared.activity->hasCallAudio())
        prepared.callActivity = prepared.activity;
    prepared.roster = m_store.roster(m_id);

    if (prepared.callActivity) {
        if (const auto captions = m_store.captions(m_id); captions && !captions->isEmpty()) {
            const std::vector<CaptionMerger::Line>& lines = captions->lines;
            const std::optional<QString> me = prepared.roster ? prepared.roster->me : std::nullopt;
            if (auto segments = CaptionTranscript::segments(
                    lines, prepared.callActivity, me, prepared.start, prepared.duration)) {
                auto kept = MeetingPiece::droppingRepeatedFirstLine(
                    std::move(*segments), lastOf(prepared.context.lines));
                const auto count = kept.size();
                if (!save(MeetingPiece {
                        index, prepared.start, prepared.duration, std::move(kept), true }))
                    co_return finished(
                        PieceResult::failed(Failure::server(QStringLiteral("piece file"))));
                qCInfo(Log::session(), "meeting: piece %lld from the call's captions (%lld lines)",
                    static_cast<long long>(index), static_cast<long long>(count));
                co_return finished(PieceResult::done());
            }
        }
    }

    PieceRequest::Inputs inputs;
    inputs.includesCallAudio = includesSystemAudio;
    inputs.speakers = prepared.context.speakers;
    const auto& lines = prepared.context.lines;
    const auto last = std::min<std::size_t>(lines.size(), contextLines);
    inputs.lastLines.assign(lines.end() - qsizetype(last), lines.end());
    inputs.attendees = m_attendees;
    inputs.vocabulary = m_vocabulary;
    inputs.callActivity = prepared.callActivity;
    if (prepared.roster) {
        inputs.speakingTimeline
            = prepared.roster->speakingTimeline(prepared.start, prepared.start + prepared.duration);
        inputs.people = prepared.roster->people;
        inputs.ownName = prepared.roster->me;
    }
    inputs.importedWithoutCallAudio = m_imported && !includesSystemAudio;
    prepared.prompt = PieceRequest::prompt(inputs);
    co_return prepared;
}

MeetingPipeline::PieceResult MeetingPipeline::store(
    const Prepared& prepared, std::vector<Meeting::Segment> segments)
{
    segments = MeetingPiece::droppingRepeatedFirstLine(
        std::move(segments), lastOf(prepared.context.lines));
    if (prepared.activity)
        segments = prepared.activity->dropSilentSegments(segments, prepared.duration);
    if (prepared.roster)
        segments = prepared.roster->relabelSelf(std::move(segments));
    if (prepared.callActivity)
        segments = prepared.callActivity->relabelByTrack(
            segments, prepared.context.speakers, prepared.duration);
    if (!save(MeetingPiece {
            prepared.index, prepared.start, prepared.duration, std::move(segments), std::nullopt }))
        return PieceResult::failed(Failure::server(QStringLiteral("piece file")));
    return PieceResult::done();
}

} // namespace lumavert
