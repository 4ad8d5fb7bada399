#include "app/meetings/ImportQueue.h"

#include "core/cloud/GeminiFreeTierMarker.h"
#include "core/cloud/GeminiLimit.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

using Case = ImportQueue::Stage::Case;
using Event = MeetingControlling::Event;
using NotesFailure = MeetingNotesClient::Failure;

ImportQueue::DecodeResult decodedSeconds(double seconds)
{
    AudioImport::Decoded decoded;
    decoded.samples = qint64(seconds * 16000);
    decoded.levels.assign(size_t(std::max<qint64>(1, decoded.samples / 480)), 0.2f);
    return decoded;
}

// Answers every decode from its script: at once, or when the test lets it go.
class ScriptedDecoder final : public ImportQueue::Decoder
{
public:
    QCoro::Task<ImportQueue::DecodeResult> decode(
        QString source, QString folder, bool, CancelToken cancel) override
    {
        calls.push_back(source);
        tokens.push_back(cancel);
        if (hold) {
            clock_internal::SleepWake wake;
            held.push_back(wake);
            co_await wake;
        }
        if (throws.contains(source))
            throw std::runtime_error("decoder broke");
        if (cancel.isCancelled())
            co_return tl::unexpected(AudioImport::Error(AudioImport::Cancelled {}));
        const auto scripted = results.find(source);
        ImportQueue::DecodeResult result
            = scripted == results.end() ? decodedSeconds(60) : scripted->second;
        if (result) {
            QDir().mkpath(folder);
            QFile raw(QDir(folder).filePath(QStringLiteral("mic.raw")));
            raw.open(QIODevice::WriteOnly);
            raw.write(QByteArray(64, '\0'));
        }
        co_return result;
    }

    // Lets the oldest held decode answer.
    void release()
    {
        ASSERT_FALSE(held.empty());
        clock_internal::SleepWake wake = held.front();
        held.pop_front();
        wake.fire(true);
    }

    bool hold = false;
    std::map<QString, ImportQueue::DecodeResult> results;
    QSet<QString> throws;
    std::vector<QString> calls;
    std::vector<CancelToken> tokens;
    std::deque<clock_internal::SleepWake> held;
};

// The controller's side: parts saved from a script, notes recorded.
class FakeWork final : public ImportQueue::Work
{
public:
    explicit FakeWork(MeetingStore store)
        : m_store(std::move(store))
    {
    }

    MeetingStore store() const override { return m_store; }
    void send(const Event& event) override { events.push_back(event); }

    QCoro::Task<void> writeNotes(QUuid meeting, std::vector<Meeting::Segment> transcript,
        std::optional<QString>, bool background) override
    {
        notes.push_back({ meeting, transcript, background });
        if (holdNotes) {
            co_await notesWake;
        }
        m_store.update(meeting, [](Meeting& record) { record.status = Meeting::Status::ready(); });
    }

    QCoro::Task<MeetingPipeline::Summary> finishParts(
        QUuid meeting, int count, int attempts, int parallel, QPointer<ImportQueue>) override
    {
        finishes.push_back({ meeting, count, attempts, parallel });
        if (holdParts) {
            clock_internal::SleepWake wake;
            partsWakes.push_back(wake);
            co_await wake;
        }
        std::vector<qint64> failed;
        for (int index = 0; index < count; ++index) {
            if (m_store.loadPiece(meeting, index))
                continue;
            if (failParts.contains(index)) {
                failed.push_back(index);
                continue;
            }
            const QString speaker = speakers.empty() ? QStringLiteral("Ana")
                                                     : speakers.at(size_t(index) % speakers.size());
            m_store.savePiece(MeetingPiece { index, index * 10.0, 10,
                                  { { speaker, QStringLiteral("part %1").arg(index), 0 } }, {} },
                meeting);
        }
        co_return MeetingPipeline::Summary(
            failed, failed.empty() ? std::nullopt : std::optional(failure));
    }

    void dropPipeline(const QUuid& meeting) override { dropped.push_back(meeting); }

    QCoro::Task<std::vector<Meeting::Segment>> matchVoices(QUuid meeting) override
    {
        matched.push_back(meeting);
        std::vector<Meeting::Segment> lines
            = MeetingTranscript::segments(m_store.loadPieces(meeting));
        for (auto& line : lines)
            line.speaker = QStringLiteral("Speaker 1");
        co_return lines;
    }

    QCoro::Task<std::vector<Meeting::Segment>> findNames(
        QUuid meeting, std::vector<Meeting::Segment> transcript) override
    {
        named.push_back(meeting);
        for (auto& line : transcript)
            line.speaker = QStringLiteral("Ana");
        co_return transcript;
    }

    std::optional<QString> detectLanguage(const QString& text) override
    {
        if (text.isEmpty())
            return std::nullopt;
        return QStringLiteral("en");
    }

    struct Notes
    {
        QUuid meeting;
        std::vector<Meeting::Segment> transcript;
        bool background = false;
    };
    struct Finish
    {
        QUuid meeting;
        int count = 0;
        int attempts = 0;
        int parallel = 0;
    };

    std::vector<Event> events;
    std::vector<Notes> notes;
    std::vector<Finish> finishes;
    std::vector<QUuid> dropped;
    std::vector<QUuid> matched;
    std::vector<QUuid> named;
    QSet<int> failParts;
    NotesFailure failure = NotesFailure::server(QStringLiteral("500"));
    std::vector<QString> speakers;
    bool holdNotes = false;
    clock_internal::SleepWake notesWake;
    bool holdParts = false;
    std::deque<clock_internal::SleepWake> partsWakes;

    std::vector<QString> failures() const
    {
        std::vector<QString> texts;
        for (const Event& event : events)
            if (const auto* failed = std::get_if<Event::NotesFailed>(&event.value))
                texts.push_back(failed->message);
        return texts;
    }
    std::vector<QString> limits() const
    {
        std::vector<QString> texts;
        for (const Event& event : events)
            if (const auto* limit = std::get_if<Event::GeminiLimit>(&event.value))
                texts.push_back(limit->message);
        return texts;
    }

private:
    MeetingStore m_store;
};

class ImportQueueTest : public ::testing::Test
{
protected:
    ImportQueueTest()
        : store(root.path() + QStringLiteral("/meetings"))
    {
        test::freshDefaults();
        SecretStore::install(secrets);
        KeychainStore::save(QStringLiteral("AIza-test-key"));
        work = std::make_shared<FakeWork>(store);
        queue = std::make_unique<ImportQueue>(clock, decoder);
        queue->setWork(work);
        QObject::connect(queue.get(), &ImportQueue::stagesChanged, [this] {
            for (auto it = queue->stages().cbegin(); it != queue->stages().cend(); ++it)
                if (seenStages[it.key()].empty() || !(seenStages[it.key()].back() == it.value()))
                    seenStages[it.key()].push_back(it.value());
        });
    }

    // A stored import with its source file on disk.
    Meeting imported(const char* kind, std::optional<qint64> pieceCount = std::nullopt)
    {
        Meeting meeting(QUuid::createUuid(), clock.now(), false);
        meeting.kindRaw = QString::fromLatin1(kind);
        meeting.status = Meeting::Status::processing();
        meeting.pieceCount = pieceCount;
        meeting.duration = 60;
        const QString source
            = sources.filePath(meeting.id.toString(QUuid::WithoutBraces) + QStringLiteral(".m4a"));
        QFile file(source);
        file.open(QIODevice::WriteOnly);
        file.write("media");
        meeting.sourcePath = source;
        EXPECT_TRUE(store.save(meeting));
        return meeting;
    }

    Meeting stored(const QUuid& id) const { return store.load(id).value_or(Meeting()); }

    void settle()
    {
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }

    void markFreeTier() { GeminiFreeTierMarker::record(); }

    QTemporaryDir root;
    QDir sources { root.path() };
    MeetingStore store;
    FakeClock clock;
    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<ScriptedDecoder> decoder = std::make_shared<ScriptedDecoder>();
    std::shared_ptr<FakeWork> work;
    std::unique_ptr<ImportQueue> queue;
    std::map<QUuid, std::vector<ImportQueue::Stage>> seenStages;
};

// --- Order, limit and cancel.

TEST_F(ImportQueueTest, VoiceMessagesGoAfterTheVoiceMessagesAtTheFront)
{
    markFreeTier();
    decoder->hold = true;
    const Meeting blocker = imported("recording");
    queue->enqueue(blocker.id);
    const Meeting a = imported("voiceMessage");
    const Meeting b = imported("recording");
    // Queued as a recording, a voice message once decoded: it waits behind b.
    Meeting c = imported("recording");
    for (const Meeting& m : { a, b, c })
        queue->enqueue(m.id);
    c.kindRaw = QStringLiteral("voiceMessage");
    store.save(c);
    const Meeting d = imported("voiceMessage");
    queue->enqueue(d.id);
    EXPECT_EQ(queue->waitingOrder(), (QList<QUuid> { a.id, d.id, b.id, c.id }));

    // Enqueueing again, queued or running, changes nothing.
    queue->enqueue(b.id);
    queue->enqueue(blocker.id);
    EXPECT_EQ(queue->waitingOrder(), (QList<QUuid> { a.id, d.id, b.id, c.id }));

    // Cancelling a queued file takes it and its stage; the rest keep their order.
    queue->cancel(d.id);
    EXPECT_EQ(queue->waitingOrder(), (QList<QUuid> { a.id, b.id, c.id }));
    EXPECT_FALSE(queue->stages().contains(d.id));
    EXPECT_EQ(queue->stages().value(b.id), ImportQueue::Stage::of(Case::waiting));
}

TEST_F(ImportQueueTest, AnUnreadableRecordAtTheFrontIsNotCountedAsAVoiceMessage)
{
    markFreeTier();
    decoder->hold = true;
    queue->enqueue(imported("recording").id);
    const QUuid x = QUuid::createUuid();
    Meeting a = imported("recording");
    queue->enqueue(x);
    queue->enqueue(a.id);
    a.kindRaw = QStringLiteral("voiceMessage");
    store.save(a);
    const Meeting d = imported("voiceMessage");
    queue->enqueue(d.id);
    const Meeting r = imported("recording");
    queue->enqueue(r.id);
    EXPECT_EQ(queue->waitingOrder(), (QList<QUuid> { d.id, x, a.id, r.id }));
}

TEST_F(ImportQueueTest, FiveRunAtOnceAndOnlyOneDecodes)
{
    decoder->hold = true;
    std::vector<Meeting> files;
    for (int i = 0; i < 7; ++i) {
        files.push_back(imported("recording"));
        queue->enqueue(files.back().id);
    }
    settle();
    EXPECT_EQ(queue->runningFiles().size(), 5);
    EXPECT_EQ(queue->waitingOrder(), (QList<QUuid> { files[5].id, files[6].id }));
    EXPECT_EQ(decoder->calls.size(), 1u);
    EXPECT_EQ(queue->decodeWaiters(), 4);
    EXPECT_EQ(queue->stages().value(files[0].id), ImportQueue::Stage::of(Case::reading));
    EXPECT_EQ(queue->stages().value(files[1].id), ImportQueue::Stage::of(Case::waiting));

    decoder->release();
    settle();
    // The first is done, the gate went to the second in line, the sixth file started.
    EXPECT_EQ(stored(files[0].id).status, Meeting::Status::ready());
    EXPECT_EQ(decoder->calls.size(), 2u);
    EXPECT_EQ(decoder->calls.back(), *files[1].sourcePath);
    EXPECT_TRUE(queue->runningFiles().contains(files[5].id));
    EXPECT_FALSE(queue->stages().contains(files[0].id));
    EXPECT_EQ(work->finishes.front().attempts, 3);
    EXPECT_EQ(work->finishes.front().parallel, 4);
}

TEST_F(ImportQueueTest, AFreeTierKeyRunsOneFileAndSaysSoOnceAnHour)
{
    markFreeTier();
    decoder->hold = true;
    const Meeting first = imported("recording");
    const Meeting second = imported("recording");
    queue->enqueue(first.id);
    queue->enqueue(second.id);
    const std::vector<QString> told { QString::fromUtf8(ImportQueue::freeTierSentence) };
    EXPECT_EQ(work->limits(), told);
    queue->enqueue(imported("recording").id);
    EXPECT_EQ(work->limits(), told);

    settle();
    EXPECT_EQ(queue->runningFiles(), QSet<QUuid> { first.id });
    decoder->release();
    settle();
    EXPECT_EQ(stored(first.id).status, Meeting::Status::ready());
    EXPECT_TRUE(queue->runningFiles().contains(second.id));
    EXPECT_EQ(work->finishes.front().parallel, 1);
}

// --- The path of each file.

TEST_F(ImportQueueTest, EachRecordTakesItsPath)
{
    struct Row
    {
        const char* name;
        const char* kind;
        std::optional<qint64> pieceCount;
        std::vector<qint64> cuts;
        bool raw;
        int savedPieces;
        bool transcript;
        bool key;
        bool decodes;
        bool parts;
        std::optional<bool> notesInBackground;
    };
    const std::vector<Row> rows {
        { "new recording", "recording", std::nullopt, {}, false, 0, false, true, true, true, true },
        { "raw audio present resumes at the parts", "recording", 2, { 16000, 32000 }, true, 1,
            false, true, false, true, true },
        { "every part saved skips decoding", "recording", 2, { 16000, 32000 }, false, 2, false,
            true, false, true, true },
        { "a part missing without raw audio decodes again", "recording", 2, { 16000, 32000 }, false,
            1, false, true, true, true, true },
        { "cuts that disagree with the record decode again", "recording", 3, { 16000, 32000 }, true,
            0, false, true, true, true, true },
        { "cuts gone decode again", "recording", 2, {}, true, 0, false, true, true, true, true },
        { "a meeting with a transcript gets notes only", "meeting", std::nullopt, {}, false, 0,
            true, true, false, false, false },
        { "a transcript record always gets notes", "transcript", std::nullopt, {}, false, 0, false,
            true, false, false, false },
        { "a transcript needs no key", "transcript", std::nullopt, {}, false, 0, true, false, false,
            false, false },
        { "a voice message needs the key", "voiceMessage", std::nullopt, {}, false, 0, false, false,
            false, false, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        work->notes.clear();
        work->finishes.clear();
        work->events.clear();
        decoder->calls.clear();
        if (row.key)
            KeychainStore::save(QStringLiteral("AIza-test-key"));
        else
            KeychainStore::deleteKey(false);
        Meeting meeting = imported(row.kind, row.pieceCount);
        if (row.transcript) {
            meeting.transcript = { { QStringLiteral("Ana"), QStringLiteral("Hello"), 0 } };
            store.save(meeting);
        }
        if (!row.cuts.empty())
            store.saveCuts(row.cuts, meeting.id);
        if (row.raw) {
            QFile raw(store.fileURL(meeting.id, QStringLiteral("mic.raw")));
            raw.open(QIODevice::WriteOnly);
            raw.write(QByteArray(64, '\0'));
        }
        for (int index = 0; index < row.savedPieces; ++index)
            store.savePiece(MeetingPiece { index, 0, 1,
                                { { QStringLiteral("Ana"), QStringLiteral("x"), 0 } }, {} },
                meeting.id);
        queue->enqueue(meeting.id);
        settle();

        EXPECT_EQ(!decoder->calls.empty(), row.decodes);
        EXPECT_EQ(!work->finishes.empty(), row.parts);
        ASSERT_EQ(work->notes.size(), row.notesInBackground ? 1u : 0u);
        if (row.notesInBackground) {
            EXPECT_EQ(work->notes.front().background, *row.notesInBackground);
            EXPECT_EQ(stored(meeting.id).status, Meeting::Status::ready());
        } else {
            const QString noKey = NotesFailure::of(NotesFailure::Case::noKey).message();
            EXPECT_EQ(stored(meeting.id).status, Meeting::Status::failed(noKey));
            EXPECT_EQ(work->failures(), std::vector<QString> { noKey });
        }
        EXPECT_TRUE(queue->runningFiles().isEmpty());
    }
}

// --- Decoding.

TEST_F(ImportQueueTest, DecodingDecidesKindCutsAndFailures)
{
    struct Row
    {
        const char* name;
        const char* kind;
        ImportQueue::DecodeResult result;
        std::optional<QString> failure;
        const char* storedKind;
        bool oneCut;
    };
    const QString unreadable = AudioImport::Failure::unreadable(QStringLiteral("m4a")).message();
    const std::vector<Row> rows {
        { "a voice message of exactly 600 s", "voiceMessage", decodedSeconds(600), std::nullopt,
            "voiceMessage", true },
        { "a voice message of 600.5 s becomes a recording", "voiceMessage", decodedSeconds(600.5),
            std::nullopt, "recording", false },
        { "a long meeting stays a meeting", "meeting", decodedSeconds(1200), std::nullopt,
            "meeting", false },
        { "exactly four hours passes", "recording", decodedSeconds(14400), std::nullopt,
            "recording", false },
        { "one sample more is too long", "recording",
            [] {
                auto decoded = decodedSeconds(14400);
                ++decoded->samples;
                return decoded;
            }(),
            AudioImport::Failure::tooLong(14400 + 1.0 / 16000).message(), "recording", false },
        { "a refusal keeps its sentence", "recording",
            tl::unexpected(AudioImport::Error(AudioImport::Failure::noAudio())),
            AudioImport::Failure::noAudio().message(), "recording", false },
        { "a file error is the unreadable sentence", "recording",
            tl::unexpected(AudioImport::Error(AudioImport::FileError { QStringLiteral("x") })),
            unreadable, "recording", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        work->events.clear();
        const Meeting meeting = imported(row.kind);
        decoder->results[*meeting.sourcePath] = row.result;
        queue->enqueue(meeting.id);
        settle();
        const Meeting after = stored(meeting.id);
        EXPECT_EQ(
            after.kindRaw.value_or(QStringLiteral("meeting")), QString::fromLatin1(row.storedKind));
        if (row.failure) {
            EXPECT_EQ(after.status, Meeting::Status::failed(*row.failure));
            EXPECT_EQ(work->failures(), std::vector<QString> { *row.failure });
            continue;
        }
        EXPECT_EQ(after.status, Meeting::Status::ready());
        const std::vector<qint64> cuts = store.loadCuts(meeting.id);
        EXPECT_EQ(after.pieceCount, qint64(cuts.size()));
        EXPECT_DOUBLE_EQ(after.duration, double(row.result->samples) / 16000);
        EXPECT_EQ(cuts.size() == 1, row.oneCut);
        EXPECT_EQ(cuts.back(), row.result->samples);
        EXPECT_TRUE(store.loadWaveform(meeting.id).has_value());
        EXPECT_NE(
            std::find(work->dropped.begin(), work->dropped.end(), meeting.id), work->dropped.end());
    }
    EXPECT_FALSE(queue->decodeBusy());
}

TEST_F(ImportQueueTest, AThrowingDecoderFailsItsFileAndTheNextGoesOn)
{
    const Meeting broken = imported("recording");
    const Meeting next = imported("recording");
    decoder->throws.insert(*broken.sourcePath);
    queue->enqueue(broken.id);
    queue->enqueue(next.id);
    settle();
    EXPECT_EQ(stored(broken.id).status,
        Meeting::Status::failed(AudioImport::Failure::unreadable(QStringLiteral("m4a")).message()));
    EXPECT_EQ(stored(next.id).status, Meeting::Status::ready());
    EXPECT_FALSE(queue->decodeBusy());
}

TEST_F(ImportQueueTest, ASourceGoneBeforeItsDecodeFailsWithoutTheGate)
{
    const Meeting meeting = imported("recording");
    QFile::remove(*meeting.sourcePath);
    queue->enqueue(meeting.id);
    settle();
    EXPECT_EQ(stored(meeting.id).status,
        Meeting::Status::failed(QString::fromUtf8(ImportQueue::sourceGoneSentence)));
    EXPECT_TRUE(decoder->calls.empty());
    EXPECT_FALSE(queue->decodeBusy());
}

TEST_F(ImportQueueTest, ADecodeThatHangsIsStoppedByTheWatchdog)
{
    decoder->hold = true;
    const Meeting stuck = imported("recording");
    const Meeting next = imported("recording");
    queue->enqueue(stuck.id);
    queue->enqueue(next.id);
    settle();
    ASSERT_EQ(decoder->calls.size(), 1u);
    clock.advance(std::chrono::milliseconds(
        qint64((stuck.duration + ImportQueue::watchdogGraceSeconds) * 1000) - 1));
    settle();
    EXPECT_EQ(stored(stuck.id).status, Meeting::Status::processing());

    clock.advance(1ms);
    settle();
    EXPECT_EQ(stored(stuck.id).status,
        Meeting::Status::failed(AudioImport::Failure::unreadable(QStringLiteral("m4a")).message()));
    EXPECT_TRUE(decoder->tokens.front().isCancelled());
    // The gate went on to the next file.
    ASSERT_EQ(decoder->calls.size(), 2u);
    decoder->release();
    decoder->release();
    settle();
    EXPECT_EQ(stored(next.id).status, Meeting::Status::ready());
}

TEST_F(ImportQueueTest, CancellingWhileDecodingOrWaitingForTheGate)
{
    decoder->hold = true;
    const Meeting decoding = imported("recording");
    const Meeting waiting = imported("recording");
    const Meeting last = imported("recording");
    for (const Meeting& m : { decoding, waiting, last })
        queue->enqueue(m.id);
    settle();
    ASSERT_EQ(queue->decodeWaiters(), 2);

    // A cancelled decode ends at once, whatever the decoder does with its token.
    // The file cancelled in line keeps its place, then passes the gate on without decoding.
    queue->cancel(waiting.id);
    EXPECT_EQ(queue->decodeWaiters(), 2);
    queue->cancel(decoding.id);
    settle();
    EXPECT_TRUE(decoder->tokens.front().isCancelled());
    EXPECT_TRUE(work->events.empty());
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(decoding.id)));
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(waiting.id)));
    ASSERT_EQ(decoder->calls.size(), 2u);
    EXPECT_EQ(decoder->calls.back(), *last.sourcePath);
    decoder->release();
    decoder->release();
    settle();
    EXPECT_EQ(stored(last.id).status, Meeting::Status::ready());
    EXPECT_TRUE(queue->runningFiles().isEmpty());
}

TEST_F(ImportQueueTest, ARecordThatNoLongerReadsKeepsItsFolder)
{
    decoder->hold = true;
    const Meeting meeting = imported("recording");
    queue->enqueue(meeting.id);
    settle();
    QFile json(QDir(store.folderURL(meeting.id)).filePath(QStringLiteral("meeting.json")));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
    json.write("{ not json");
    json.close();
    decoder->release();
    settle();
    EXPECT_TRUE(QFileInfo::exists(json.fileName()));
    EXPECT_TRUE(work->finishes.empty());
    EXPECT_TRUE(queue->runningFiles().isEmpty());

    // A record deleted meanwhile takes what the decode wrote with it.
    const Meeting deleted = imported("recording");
    queue->enqueue(deleted.id);
    settle();
    QFile::remove(QDir(store.folderURL(deleted.id)).filePath(QStringLiteral("meeting.json")));
    decoder->release();
    settle();
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(deleted.id)));
}

// --- Parts and the finish.

TEST_F(ImportQueueTest, FailedPartsAreTold)
{
    struct Row
    {
        const char* name;
        double seconds;
        QSet<int> failing;
        NotesFailure failure;
        QString sentence;
    };
    const NotesFailure server = NotesFailure::server(QStringLiteral("500"));
    const std::vector<Row> rows {
        { "one part of one", 60, { 0 }, server,
            QStringLiteral("Couldn't transcribe this file. Try again.") },
        { "two parts of several", 1800, { 1, 3 }, server,
            QStringLiteral("Couldn't transcribe 2 of %1 parts. Try again.") },
        { "offline", 60, { 0 }, NotesFailure::of(NotesFailure::Case::offline),
            QStringLiteral(
                "Couldn't reach Gemini. Check your internet connection, then try again.") },
        { "quota", 60, { 0 }, NotesFailure::of(NotesFailure::Case::quota),
            QStringLiteral("Your Gemini key reached today's limit. Try again tomorrow.") },
        { "busy", 60, { 0 }, NotesFailure::of(NotesFailure::Case::busy),
            QStringLiteral("Gemini is busy right now. Try again in a minute.") },
        { "rejected key", 60, { 0 }, NotesFailure::of(NotesFailure::Case::rejectedKey),
            NotesFailure::of(NotesFailure::Case::rejectedKey).message() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        work->events.clear();
        work->failParts = row.failing;
        work->failure = row.failure;
        const Meeting meeting = imported("recording");
        decoder->results[*meeting.sourcePath] = decodedSeconds(row.seconds);
        queue->enqueue(meeting.id);
        settle();
        const Meeting after = stored(meeting.id);
        const qsizetype total = qsizetype(store.loadCuts(meeting.id).size());
        const QString sentence
            = row.sentence.contains(QLatin1String("%1")) ? row.sentence.arg(total) : row.sentence;
        EXPECT_EQ(after.status, Meeting::Status::failed(sentence));
        EXPECT_EQ(work->failures(), std::vector<QString> { sentence });
        EXPECT_EQ(qsizetype(after.transcript.size()), total - row.failing.size());
        // The source stays for another run.
        EXPECT_TRUE(QFileInfo::exists(*meeting.sourcePath));
    }
}

// The disk fills while a file is worked on, at any step: the file fails with the disk-space
// sentence, which reads as its status though the disk holds none of it, and goes on by itself
// once the disk takes its record again; or at once, with Try again.
TEST_F(ImportQueueTest, AFileTheDiskRefusesFailsSayingSoAndGoesOnWhenRoomReturns)
{
    const QString sentence
        = QStringLiteral("There isn't enough free space on this computer to transcribe this file.");
    enum class Step { decode, parts, notes };
    const struct
    {
        const char* name;
        Step fills;
        bool tryAgain;
    } rows[] = {
        { "full before the decode", Step::decode, false },
        { "full after the parts", Step::parts, false },
        { "full at the notes, then Try again", Step::notes, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        work->events.clear();
        work->holdParts = row.fills != Step::decode;
        work->holdNotes = row.fills == Step::notes;
        const Meeting meeting = imported("recording");
        decoder->results[*meeting.sourcePath] = decodedSeconds(60);
        std::optional<test::FullDisk> full;
        if (row.fills == Step::decode)
            full.emplace();
        queue->enqueue(meeting.id);
        settle();
        if (row.fills != Step::decode) {
            ASSERT_EQ(work->partsWakes.size(), 1u);
            if (row.fills == Step::parts)
                full.emplace();
            work->partsWakes.front().fire(true);
            work->partsWakes.clear();
            settle();
        }
        if (row.fills == Step::notes) {
            full.emplace();
            work->notesWake.fire(true);
            settle();
        }
        ASSERT_TRUE(full->isFull());
        EXPECT_EQ(stored(meeting.id).status, Meeting::Status::failed(sentence));
        EXPECT_EQ(work->failures(), std::vector<QString> { sentence });
        EXPECT_FALSE(queue->stages().contains(meeting.id));
        EXPECT_TRUE(queue->runningFiles().isEmpty());
        // Still full: the file waits.
        clock.advance(ImportQueue::roomCheckInterval);
        settle();
        EXPECT_TRUE(queue->runningFiles().isEmpty());
        EXPECT_EQ(stored(meeting.id).status, Meeting::Status::failed(sentence));
        full.reset();

        work->holdParts = false;
        work->holdNotes = false;
        if (row.tryAgain)
            queue->enqueue(meeting.id);
        else
            clock.advance(ImportQueue::roomCheckInterval);
        settle();
        EXPECT_EQ(stored(meeting.id).status, Meeting::Status::ready());
        EXPECT_EQ(store.loadPieces(meeting.id).size(), store.loadCuts(meeting.id).size());
        EXPECT_FALSE(store.loadPieces(meeting.id).empty());
        EXPECT_EQ(work->failures(), std::vector<QString> { sentence });
        // Nothing goes on twice.
        const size_t notes = work->notes.size();
        clock.advance(ImportQueue::roomCheckInterval);
        settle();
        EXPECT_EQ(work->notes.size(), notes);
    }
}

TEST_F(ImportQueueTest, AVoiceMessageEndsWithItsLanguage)
{
    const Meeting spoken = imported("voiceMessage");
    const Meeting silent = imported("voiceMessage");
    decoder->results[*silent.sourcePath] = [] {
        AudioImport::Decoded nothing;
        return ImportQueue::DecodeResult(nothing);
    }();
    queue->enqueue(spoken.id);
    queue->enqueue(silent.id);
    settle();

    const Meeting heard = stored(spoken.id);
    EXPECT_EQ(heard.status, Meeting::Status::ready());
    EXPECT_EQ(heard.spokenLanguage, QStringLiteral("en"));
    EXPECT_EQ(heard.summary, QString());
    EXPECT_FALSE(store.hasRawAudio(spoken.id));
    const Meeting quiet = stored(silent.id);
    EXPECT_EQ(quiet.status, Meeting::Status::ready());
    EXPECT_TRUE(quiet.transcript.empty());
    EXPECT_EQ(quiet.summary, QStringLiteral("No speech was heard in this file."));
    EXPECT_TRUE(work->notes.empty());
    EXPECT_EQ(work->events.size(), 2u);
    EXPECT_EQ((seenStages[spoken.id]),
        (std::vector<ImportQueue::Stage> {
            ImportQueue::Stage::of(Case::waiting),
            ImportQueue::Stage::of(Case::reading),
            ImportQueue::Stage::transcribing(0, 1),
        }));
}

TEST_F(ImportQueueTest, SpeakersAreMatchedAndNamedBeforeTheNotes)
{
    work->speakers = { QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2") };
    const Meeting meeting = imported("recording");
    decoder->results[*meeting.sourcePath] = decodedSeconds(1200);
    queue->enqueue(meeting.id);
    settle();
    EXPECT_EQ(work->matched, std::vector<QUuid> { meeting.id });
    EXPECT_EQ(work->named, std::vector<QUuid> { meeting.id });
    ASSERT_EQ(work->notes.size(), 1u);
    EXPECT_TRUE(work->notes.front().background);
    for (const Meeting::Segment& line : work->notes.front().transcript)
        EXPECT_EQ(line.speaker, QStringLiteral("Ana"));
    const std::vector<ImportQueue::Stage>& stages = seenStages[meeting.id];
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages[stages.size() - 3], ImportQueue::Stage::of(Case::matching));
    EXPECT_EQ(stages[stages.size() - 2], ImportQueue::Stage::of(Case::naming));
    EXPECT_EQ(stages.back(), ImportQueue::Stage::of(Case::writing));
}

TEST_F(ImportQueueTest, PartsProgressTimesOnlyPartsSeenStarting)
{
    work->holdParts = true;
    const Meeting meeting = imported("recording");
    decoder->results[*meeting.sourcePath] = decodedSeconds(1800);
    queue->enqueue(meeting.id);
    settle();
    const int total = int(store.loadCuts(meeting.id).size());
    ASSERT_GE(total, 3);
    EXPECT_EQ(
        queue->parts().value(meeting.id), (ImportQueue::PartsProgress { total, {}, {}, 17.0 }));

    queue->partStarted(meeting.id, 0);
    clock.advance(20s);
    store.savePiece(MeetingPiece { 0, 0, 1, {}, {} }, meeting.id);
    settle();
    EXPECT_EQ(
        queue->parts().value(meeting.id), (ImportQueue::PartsProgress { total, { 0 }, {}, 20.0 }));
    EXPECT_EQ(queue->stages().value(meeting.id), ImportQueue::Stage::transcribing(1, total));

    // Saved before its start was seen: done, not timed.
    store.savePiece(MeetingPiece { 1, 0, 1, {}, {} }, meeting.id);
    settle();
    queue->partStarted(meeting.id, 2);
    queue->partStarted(meeting.id, 1);
    settle();
    const ImportQueue::PartsProgress progress = queue->parts().value(meeting.id);
    EXPECT_EQ(progress.done, (QSet<int> { 0, 1 }));
    EXPECT_EQ(progress.active.keys(), QList<int> { 2 });
    EXPECT_DOUBLE_EQ(progress.typical, 20.0);

    work->partsWakes.front().fire(true);
    settle();
    EXPECT_FALSE(queue->parts().contains(meeting.id));
}

TEST_F(ImportQueueTest, AReadyImportLosesItsCopyAndKeptAudio)
{
    UserDefaults::standard()->set(QStringLiteral("transcribeKeepsAudio"), false);
    const QString imports = ImportQueue::importsFolder();
    const QString folder
        = QDir(imports).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    ASSERT_TRUE(QDir().mkpath(folder));
    Meeting meeting = imported("voiceMessage");
    const QString copy = QDir(folder).filePath(QStringLiteral("note.m4a"));
    ASSERT_TRUE(QFile::copy(*meeting.sourcePath, copy));
    meeting.sourcePath = copy;
    store.save(meeting);
    QFile playable(store.fileURL(meeting.id, QStringLiteral("audio.m4a")));
    playable.open(QIODevice::WriteOnly);
    playable.close();
    queue->enqueue(meeting.id);
    settle();
    EXPECT_EQ(stored(meeting.id).status, Meeting::Status::ready());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(playable.fileName()));
    EXPECT_EQ(stored(meeting.id).audioRemoved, true);
    EXPECT_TRUE(QFileInfo::exists(imports));
}

TEST_F(ImportQueueTest, OnlyCopiesInsideTheImportsFolderAreRemoved)
{
    const QString imports = ImportQueue::importsFolder();
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    struct Row
    {
        QString path;
        bool removable;
    };
    const std::vector<Row> rows {
        { imports + QLatin1Char('/') + uuid + QStringLiteral("/talk.m4a"), true },
        { imports + QStringLiteral("/talk.m4a"), false },
        { imports + QStringLiteral("/not-a-uuid/talk.m4a"), false },
        { imports + QLatin1Char('/') + uuid + QStringLiteral("/../../talk.m4a"), false },
        { imports + QLatin1Char('/') + uuid + QStringLiteral("/deeper/talk.m4a"), false },
        { QStringLiteral("/home/someone/") + uuid + QStringLiteral("/talk.m4a"), false },
        { QStringLiteral("relative/") + uuid + QStringLiteral("/talk.m4a"), false },
        { QString(), false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ImportQueue::isImportedCopy(row.path, imports), row.removable)
            << qPrintable(row.path);

    // A file the user picked stays where it is.
    const Meeting meeting = imported("recording");
    queue->removeImportedCopy(meeting.sourcePath);
    queue->removeImportedCopy(std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(*meeting.sourcePath));
}

// Links are resolved before anything is removed, and folders compare name by name: a link in
// place of a copy's folder, or a sibling whose name only begins like the imports folder's,
// never leads the removal outside; the imports folder reached through a link still counts.
TEST_F(ImportQueueTest, LinksNeverLeadTheRemovalOutsideTheImportsFolder)
{
    const QString imports = ImportQueue::importsFolder();
    ASSERT_TRUE(QDir().mkpath(imports));
    const auto uuid = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); };
    const auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("media") == 5;
    };

    QTemporaryDir outside;
    const QString kept = outside.filePath(QStringLiteral("keep.m4a"));
    ASSERT_TRUE(touch(kept));
    const QString linked = imports + u'/' + uuid();
    ASSERT_TRUE(QFile::link(outside.path(), linked));

    const QString sibling
        = imports + QStringLiteral("-old/") + uuid() + QStringLiteral("/talk.m4a");
    ASSERT_TRUE(touch(sibling));

    const QString copyFolder = imports + u'/' + uuid();
    const QString copy = copyFolder + QStringLiteral("/talk.m4a");
    ASSERT_TRUE(touch(copy));
    const QString importsLink = root.filePath(QStringLiteral("imports-link"));
    ASSERT_TRUE(QFile::link(imports, importsLink));
    const QString throughLink
        = importsLink + u'/' + QFileInfo(copyFolder).fileName() + QStringLiteral("/talk.m4a");

    struct Row
    {
        QString path;
        QString imports;
        bool removable;
    };
    const std::vector<Row> rows {
        { linked + QStringLiteral("/keep.m4a"), imports, false },
        { sibling, imports, false },
        { copy, imports, true },
        { throughLink, imports, true },
        { copy, importsLink, true },
        { imports + QStringLiteral("-old"), imports, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ImportQueue::isImportedCopy(row.path, row.imports), row.removable)
            << qPrintable(row.path) << " in " << qPrintable(row.imports);
    EXPECT_TRUE(ImportQueue::isWithin(throughLink, imports));
    EXPECT_FALSE(ImportQueue::isWithin(sibling, imports));
    EXPECT_FALSE(ImportQueue::isWithin(linked + QStringLiteral("/keep.m4a"), imports));

    queue->removeImportedCopy(linked + QStringLiteral("/keep.m4a"));
    queue->removeImportedCopy(sibling);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(sibling));
    queue->removeImportedCopy(throughLink);
    EXPECT_FALSE(QFileInfo::exists(copyFolder));
    EXPECT_TRUE(QFileInfo::exists(imports));
    EXPECT_TRUE(QFileInfo(importsLink).isSymLink());
}

TEST_F(ImportQueueTest, ADeleteDuringTheNotesTakesWhatTheNotesWroteBack)
{
    work->holdNotes = true;
    const Meeting meeting = imported("recording");
    queue->enqueue(meeting.id);
    settle();
    ASSERT_EQ(work->notes.size(), 1u);
    queue->cancel(meeting.id);
    store.remove(meeting.id);
    // The notes writer saves its record again as it ends.
    Meeting back = meeting;
    store.save(back);
    work->notesWake.fire(true);
    settle();
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(meeting.id)));
    EXPECT_TRUE(queue->runningFiles().isEmpty());
}

// --- Quota messages.

TEST_F(ImportQueueTest, LimitsAreToldOncePerInterval)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    decoder->hold = true;
    // Long enough that its decode is not taken for stuck meanwhile.
    Meeting running = imported("recording");
    running.duration = 3600;
    store.save(running);
    queue->enqueue(running.id);
    settle();
    const GeminiLimit minute { GeminiLimit::Kind::perMinute, false, std::nullopt, std::nullopt };
    const GeminiLimit day { GeminiLimit::Kind::perDay, false, 1500, std::nullopt };
    const GeminiLimit cap { GeminiLimit::Kind::spendCap, false, std::nullopt, std::nullopt };
    const QString minuteText = QStringLiteral(
        "Your Gemini key reached its per-minute limit. Lumavert waits a moment and tries again.");
    const QString dayText
        = QStringLiteral("Your Gemini key reached today's limit (1,500 requests). "
                         "Try again tomorrow, or add billing in AI Studio for "
                         "higher limits.");
    const QString capText = NotesFailure::of(NotesFailure::Case::spendCap).message();

    queue->handleLimit(minute);
    clock.advance(119s);
    queue->handleLimit(minute);
    EXPECT_EQ(work->limits(), std::vector<QString> { minuteText });
    clock.advance(1s);
    queue->handleLimit(minute);
    queue->handleLimit(day);
    queue->handleLimit(cap);
    clock.advance(599s);
    queue->handleLimit(day);
    queue->handleLimit(cap);
    EXPECT_EQ(work->limits(), (std::vector<QString> { minuteText, minuteText, dayText, capText }));
    clock.advance(1s);
    queue->handleLimit(cap);
    EXPECT_EQ(work->limits().back(), capText);
    EXPECT_EQ(work->limits().size(), 5u);
    QLocale::setDefault(QLocale::c());
}

TEST_F(ImportQueueTest, ANotificationWhileNothingRunsOnlyMarksTheKey)
{
    GeminiLimit limit { GeminiLimit::Kind::perMinute, true, std::nullopt, std::nullopt };
    NotificationCenter::defaultCenter().post(geminiLimitReached(),
        QVariantMap { { QStringLiteral("limit"), QVariant::fromValue(limit) } });
    NotificationCenter::defaultCenter().post(geminiLimitReached(), QVariantMap {});
    settle();
    EXPECT_TRUE(GeminiFreeTierMarker::isFresh());
    queue->handleLimit({ GeminiLimit::Kind::perDay, false, std::nullopt, std::nullopt });
    EXPECT_TRUE(work->events.empty());
}

} // namespace
