#include "core/history/RecoveryScanner.h"
#include "core/history/SessionRetranscription.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/history/HistorySessionFixture.h"
#include "tests/core/history/LogCapture.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <qcoro/qcorotask.h>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;
using test::FakeTranscriptionService;

class RecoveryScannerTest : public test::HistorySessionFixture
{
protected:
    void SetUp() override
    {
        HistorySessionFixture::SetUp();
        service = std::make_shared<FakeTranscriptionService>();
        scanner = std::make_unique<RecoveryScanner>(store, service, clock);
        QObject::connect(scanner.get(), &RecoveryScanner::recovered,
            [this](const QString& text) { notices << text; });
    }

    void scan() { QCoro::waitFor(scanner->scan()); }
    SessionMeta make(const Spec& spec) { return makeSession(spec, clock.now()); }

    FakeClock clock;
    std::shared_ptr<FakeTranscriptionService> service;
    std::unique_ptr<RecoveryScanner> scanner;
    QStringList notices;
};

TEST_F(RecoveryScannerTest, ThreeInterruptedSessionsWhoseNewestIsTranscribedAgain)
{
    struct Case
    {
        const char* label;
        TranscriptionOutcome outcome;
        Status newestAfter;
        // What the failure's log line names it by.
        const char* logged = "";
    };
    const std::vector<Case> cases {
        { "transcription succeeds", FakeTranscriptionService::success("raw text", "Clean text."),
            Status::recovered },
        { "transcription fails", FakeTranscriptionService::failure(TranscriptionError::offline()),
            Status::queuedForRetry, "(offline)" },
        // Another failure's own words may hold a path or a server's text.
        { "another kind of failure", FakeTranscriptionService::otherFailure("disk gone"),
            Status::queuedForRetry, "(<private>)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(recordings).removeRecursively();
        QDir().mkpath(recordings);
        store->reindex(recordings);
        notices.clear();
        service->calls.clear();
        service->script = { c.outcome };

        make({ "newest", Status::recorded, 1 });
        make({ "middle", Status::recording, 5, 320000, std::nullopt,
            QStringLiteral("engine_died") });
        make({ "oldest", Status::recorded, 9 });
        make({ "finished", Status::inserted, 2, 320000, QStringLiteral("done") });
        const SessionMeta during
            = make({ "during", Status::recording, -1 }); // began after the scan
        test::LogCapture log;

        scan();

        ASSERT_EQ(service->calls.size(), 1u);
        const auto& call = service->calls[0];
        EXPECT_EQ(call.audioPath, FileLayout::audioCAF(folderOf("newest")));
        EXPECT_DOUBLE_EQ(call.durationSeconds, 10.0); // 320,000 bytes without a recorded duration
        EXPECT_EQ(call.context.targetAppName, QStringLiteral("Text Editor"));
        EXPECT_EQ(call.context.aiSource, QStringLiteral("ownKey"));
        EXPECT_EQ(call.context.writingMode, WritingMode::polished);
        EXPECT_TRUE(call.ledgerBound);

        const SessionMeta newest = record("newest");
        EXPECT_EQ(newest.status, c.newestAfter);
        EXPECT_FALSE(newest.errorCode.has_value());
        if (c.newestAfter == Status::recovered) {
            EXPECT_EQ(newest.rawTranscript, QStringLiteral("raw text"));
            EXPECT_EQ(newest.cleanedTranscript, QStringLiteral("Clean text."));
            EXPECT_EQ(newest.modelID, QStringLiteral("fake-model"));
            EXPECT_EQ(notices, QStringList { RecoveryScanner::recoveredNotice });
            EXPECT_TRUE(log.contains(
                QStringLiteral("RecoveryScanner: recovered ") + SessionMeta::idText(newest.id)));
        } else {
            EXPECT_FALSE(newest.rawTranscript.has_value());
            EXPECT_TRUE(notices.isEmpty());
            EXPECT_TRUE(log.contains(
                QStringLiteral("RecoveryScanner: recovery transcription failed — queued ")
                + QString::fromLatin1(c.logged)));
        }
        // What the attempt sent is in the record's receipt either way.
        ASSERT_TRUE(newest.sent.has_value());
        EXPECT_EQ(newest.sent->items.size(), 1u);
        EXPECT_FALSE(newest.sent->partial);

        EXPECT_EQ(record("middle").status, Status::queuedForRetry);
        EXPECT_EQ(record("middle").errorCode, QStringLiteral("engine_died"));
        EXPECT_EQ(record("oldest").status, Status::queuedForRetry);
        EXPECT_EQ(record("oldest").errorCode, QStringLiteral("recovered"));
        EXPECT_EQ(record("finished").status, Status::inserted);
        EXPECT_EQ(record("during"), during);
        EXPECT_TRUE(
            log.contains(QStringLiteral("RecoveryScanner: 3 interrupted session(s) found")));

        // The index follows every record.
        for (const char* name : { "newest", "middle", "oldest" }) {
            const SessionMeta meta = record(name);
            EXPECT_EQ(row(meta), DictationRecord(meta, folderOf(name))) << name;
        }
        const auto unfinished = store->unfinished();
        ASSERT_EQ(unfinished.size(), 1u);
        EXPECT_EQ(unfinished[0].id, SessionMeta::idText(during.id));
    }
}

TEST_F(RecoveryScannerTest, TranscriptsAlreadyInHandNeedNoRequest)
{
    make({ "newest", Status::transcribing, 1, 320000, QStringLiteral("said before the crash") });
    make({ "older", Status::transcribing, 3, 0, QStringLiteral("also said") });
    make({ "oldest", Status::recorded, 5 });

    scan();

    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(record("newest").status, Status::recovered);
    EXPECT_EQ(record("newest").rawTranscript, QStringLiteral("said before the crash"));
    EXPECT_EQ(record("older").status, Status::recovered);
    EXPECT_EQ(notices, QStringList { RecoveryScanner::recoveredNotice }); // for the newest only
    EXPECT_EQ(record("oldest").status, Status::queuedForRetry);
}

TEST_F(RecoveryScannerTest, ASessionWithoutAudioFailsEvenWhenNewest)
{
    make({ "newest", Status::recording, 1, 0 });
    make({ "older", Status::recorded, 4 });

    scan();

    EXPECT_EQ(record("newest").status, Status::failed);
    EXPECT_EQ(record("newest").errorCode, QStringLiteral("no_audio_file"));
    // Only the newest is ever transcribed at launch; the next one waits for the retry queue.
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(record("older").status, Status::queuedForRetry);
    EXPECT_TRUE(notices.isEmpty());
}

// Reading a FIFO in place of the audio waited for a writer for good, and held the quit with it.
TEST_F(RecoveryScannerTest, AnAudioFileThatIsNoRegularFileIsNeverRead)
{
    struct Case
    {
        const char* label;
        bool fifo;
    };
    for (const Case& c : { Case { "FIFO", true }, Case { "folder", false } }) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromLatin1(c.fifo ? "fifo" : "folder");
        make({ name, Status::recording, 1, 0 });
        const QString audio = FileLayout::audioCAF(folderOf(name));
        if (c.fifo)
            ASSERT_EQ(mkfifo(QFile::encodeName(audio).constData(), 0600), 0);
        else
            ASSERT_TRUE(QDir().mkpath(audio));
        service->calls.clear();

        scan();

        EXPECT_TRUE(service->calls.empty());
        EXPECT_EQ(record(name).status, Status::failed);
        EXPECT_EQ(record(name).errorCode, QStringLiteral("no_audio_file"));
    }
}

TEST_F(RecoveryScannerTest, ADamagedRecordStaysAsItIsForTheNextLaunch)
{
    const SessionMeta damaged = makeSession({ "damaged", Status::recording, 1 }, clock.now(), true);
    writeFile(FileLayout::metaJSON(folderOf("damaged")), "{\"id\": \"broken");
    make({ "older", Status::recorded, 4 });
    test::LogCapture log;

    scan();

    EXPECT_EQ(readFile(FileLayout::metaJSON(folderOf("damaged"))), "{\"id\": \"broken");
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(record("older").status, Status::queuedForRetry);
    auto unfinished = store->unfinished();
    ASSERT_EQ(unfinished.size(), 1u);
    EXPECT_EQ(unfinished[0].id, SessionMeta::idText(damaged.id));

    scan(); // offered again
    EXPECT_EQ(log.count(QStringLiteral("RecoveryScanner: 1 interrupted session(s) found")), 1);
    EXPECT_EQ(log.count(QStringLiteral("RecoveryScanner: 2 interrupted session(s) found")), 1);
}

TEST_F(RecoveryScannerTest, CopiesAKilledWriteLeftBesideTheRecordAreRemoved)
{
    // Finished sessions too: the copies outlive whatever the session did next.
    make({ "killedAtTheLink", Status::inserted, 3, 320000, QStringLiteral("fine") });
    make({ "writingNow", Status::inserted, 2, 320000, QStringLiteral("fine") });
    const QString killed = FileLayout::metaJSON(folderOf("killedAtTheLink"));
    const QString writing = FileLayout::metaJSON(folderOf("writingNow"));
    for (const QString& leftover :
        { QStringLiteral(".replaced-3"), QStringLiteral(".replaced-12"), QStringLiteral(".tmp") })
        writeFile(killed + leftover, "{\"old\": true}");
    QFile stale(killed + QStringLiteral(".tmp"));
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    ASSERT_TRUE(stale.setFileTime(
        QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    stale.close();
    // Written by this process, as a write under way would be.
    writeFile(writing + QStringLiteral(".tmp"), "{\"new\": true}");
    // A folder reached through a link is someone else's.
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeFile(FileLayout::metaJSON(outside) + QStringLiteral(".replaced-1"), "{}");
    ASSERT_TRUE(QFile::link(outside, folderOf(QStringLiteral("linked"))));

    scan();

    EXPECT_EQ(QDir(folderOf("killedAtTheLink")).entryList(QDir::Files | QDir::Hidden),
        QStringList({ QStringLiteral("audio.caf"), QStringLiteral("meta.json") }));
    EXPECT_TRUE(QFileInfo::exists(writing + QStringLiteral(".tmp")));
    EXPECT_TRUE(QFileInfo::exists(FileLayout::metaJSON(outside) + QStringLiteral(".replaced-1")));
    EXPECT_EQ(record("killedAtTheLink").rawTranscript, QStringLiteral("fine"));
}

TEST_F(RecoveryScannerTest, NothingInterruptedMeansNothingSaid)
{
    make({ "done", Status::inserted, 3, 320000, QStringLiteral("fine") });
    test::LogCapture log;
    scan();
    EXPECT_FALSE(log.contains(QStringLiteral("interrupted session(s) found")));
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(store->visibleRecords(std::nullopt, 10).size(), 1u); // the reindex ran
}

TEST_F(RecoveryScannerTest, ARowPointingOutsideTheRecordingsFolderIsNeitherReadNorSent)
{
    const QString outside = m_dir.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(outside);
    SessionMeta meta(QUuid::createUuid(), clock.now().addSecs(-60), Status::recorded);
    ASSERT_TRUE(meta.write(outside));
    writeFile(FileLayout::audioCAF(outside), QByteArray(320000, '\0'));
    store->upsert(meta, outside);

    scan();

    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(SessionMeta::read(outside), meta);
}

// A recording whose reading ended the last launch is given up, never read again, and kept.
TEST_F(RecoveryScannerTest, ARecordingThatEndedTheLastRecoveryIsNotReadAgain)
{
    const QString marker = QStringLiteral("/recovery-reading");
    make({ "newest", Status::recorded, 1 });
    make({ "older", Status::recorded, 4 });

    // While the newest is read, its marker is on disk; once the read is over, it is gone.
    service->holdCalls = true;
    service->script = { FakeTranscriptionService::failure(TranscriptionError::offline()) };
    auto scanning = scanner->scan();
    ASSERT_TRUE(test::spinUntil([&] { return service->hasHeldCall(); }));
    EXPECT_TRUE(QFileInfo::exists(folderOf("newest") + marker));
    service->release();
    QCoro::waitFor(scanning);
    service->holdCalls = false;
    EXPECT_FALSE(QFileInfo::exists(folderOf("newest") + marker));
    EXPECT_EQ(record("newest").status, Status::queuedForRetry);

    // A marker left behind: the process died while reading.
    SessionMeta crashed = record("newest");
    crashed.status = Status::transcribing;
    ASSERT_TRUE(crashed.write(folderOf("newest")));
    writeFile(folderOf("newest") + marker, {});
    service->calls.clear();
    test::LogCapture log;

    scan();

    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(record("newest").status, Status::failed);
    EXPECT_EQ(record("newest").errorCode, QStringLiteral("recovery_crashed"));
    EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(folderOf("newest"))));
    EXPECT_TRUE(log.contains(QStringLiteral("ended the last recovery")));
    for (const DictationRecord& row : store->retryCandidates())
        EXPECT_NE(row.folderURL(), folderOf("newest"));

    scan(); // not offered again
    EXPECT_TRUE(service->calls.empty());
}

TEST(SessionRetranscriptionTest, SpeechSecondsFromTheRecordTheFileOrADefault)
{
    QTemporaryDir dir;
    struct Case
    {
        std::optional<double> duration;
        int audioBytes; // -1: no file
        double seconds;
    };
    const std::vector<Case> cases {
        { 7.5, 320000, 7.5 },
        { std::nullopt, 320000, 10.0 },
        { std::nullopt, 4097, 4097 / 32000.0 },
        { std::nullopt, 4096, 60.0 },
        { std::nullopt, -1, 60.0 },
    };
    for (const Case& c : cases) {
        QFile::remove(FileLayout::audioCAF(dir.path()));
        if (c.audioBytes >= 0) {
            QFile file(FileLayout::audioCAF(dir.path()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.audioBytes, '\0'));
        }
        SessionMeta meta;
        meta.audioDurationSeconds = c.duration;
        EXPECT_DOUBLE_EQ(SessionRetranscription::speechSeconds(meta, dir.path()), c.seconds)
            << c.audioBytes;
    }
}

} // namespace
} // namespace lumavert
