#include "tests/app/meetings/MeetingWorkFixture.h"

#include "core/cloud/GeminiFreeTierMarker.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/MediaSandbox.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeMediaSandbox.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/FullDisk.h"

#include <QFileInfo>

namespace lumavert::test {
namespace {

using Stage = ImportQueue::Stage::Case;

class MeetingProcessingTest : public MeetingWorkTest
{
};

const QString noRoomToFinish = QStringLiteral("There isn't enough free space on this computer to "
                                              "finish this meeting. The recording is saved.");

// Fills "mic.raw" with `samples` samples of sound.
void hear(const MeetingStore& store, const QUuid& id, qint64 samples)
{
    QFile mic(store.fileURL(id, QStringLiteral("mic.raw")));
    ASSERT_TRUE(mic.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(mic.write(QByteArray(samples * 2, '\x10')), samples * 2);
}

TEST_F(MeetingProcessingTest, AudioPastTheLastStoredCutIsAPieceOfItsOwn)
{
    struct Row
    {
        const char* what;
        int pieces;
        qint64 samples;
        std::vector<qint64> ends;
    };
    const std::vector<Row> rows {
        { "no cut at all", 0, 5 * 16000, { 5 * 16000 } },
        { "the stop's cut missing", 1, 25 * 16000, { 10 * 16000, 25 * 16000 } },
        { "a tail under a second", 1, 10 * 16000 + 8000, { 10 * 16000 } },
    };
    for (const Row& row : rows) {
        sent.clear();
        const QUuid id = recorded(row.pieces);
        hear(store, id, row.samples);
        controller->processMeeting(id);
        ASSERT_TRUE(settle([&] { return finished(id); })) << row.what;
        EXPECT_EQ(store.loadCuts(id), row.ends) << row.what;
        EXPECT_EQ(sent.size(), row.ends.size()) << row.what;
        const Meeting meeting = stored(id);
        EXPECT_EQ(meeting.status, Meeting::Status::ready()) << row.what;
        EXPECT_EQ(meeting.transcript.size(), row.ends.size()) << row.what;
        EXPECT_FALSE(store.hasRawAudio(id)) << row.what << ": every second is in a stored piece";
    }
}

TEST_F(MeetingProcessingTest, NotesThatCannotBeStoredKeepTheAudioAndSaySoOnThePage)
{
    struct Row
    {
        const char* what;
        int pieces;
        qint64 samples;
    };
    const std::vector<Row> rows {
        { "the stop's cut not stored", 0, 5 * 16000 },
        { "its piece not stored", 1, 10 * 16000 },
    };
    for (const Row& row : rows) {
        const QUuid id = recorded(row.pieces);
        hear(store, id, row.samples);
        {
            const FullDisk full;
            ASSERT_TRUE(full.isFull());
            controller->processMeeting(id);
            ASSERT_TRUE(settle([&] { return finished(id); })) << row.what;
        }
        EXPECT_EQ(count(id, true), 0) << row.what;
        EXPECT_EQ(failedWith(id), noRoomToFinish) << row.what;
        EXPECT_EQ(QFileInfo(store.fileURL(id, QStringLiteral("mic.raw"))).size(), row.samples * 2)
            << row.what;
        // Read as the next launch reads it: the failure shown is held in memory only.
        QFile record(store.fileURL(id, QStringLiteral("meeting.json")));
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        const auto onDisk = MeetingJson::fromBytes(record.readAll());
        ASSERT_TRUE(onDisk.has_value()) << row.what;
        EXPECT_EQ(onDisk->status, Meeting::Status::processing())
            << row.what << ": the record on disk stays as it was, for the next launch";
        const auto& listed = controller->meetings();
        const auto shown = std::find_if(
            listed.begin(), listed.end(), [&](const Meeting& meeting) { return meeting.id == id; });
        ASSERT_NE(shown, listed.end()) << row.what;
        EXPECT_EQ(shown->status, Meeting::Status::failed(noRoomToFinish)) << row.what;
    }
    // Tried again with room, it is written and the failure shown goes.
    const QUuid id = controller->meetings().front().id;
    controller->processMeeting(id);
    ASSERT_TRUE(settle([&] { return count(id, true) == 1; }));
    for (const Meeting& meeting : controller->meetings()) {
        if (meeting.id == id) {
            EXPECT_EQ(meeting.status, Meeting::Status::ready());
        }
    }
}

TEST_F(MeetingProcessingTest, AStopIsTranscribedMatchedNamedAndWrittenInThatOrder)
{
    const QUuid id = recorded(3);
    ASSERT_TRUE(store.savePiece({ 1, 10, 10, { line("Ben", "already here", 2) }, {} }, id));
    pieceSpeaker = QStringLiteral("Speaker 1");
    std::vector<std::optional<Stage>> stages;
    QObject::connect(imports.get(), &ImportQueue::stagesChanged, [&] {
        const auto& finishing = imports->stages();
        stages.push_back(
            finishing.contains(id) ? std::optional(finishing.value(id).value) : std::nullopt);
    });

    controller->processMeeting(id);
    EXPECT_EQ(stored(id).status, Meeting::Status::processing());
    ASSERT_TRUE(settle([&] { return finished(id); }));

    EXPECT_EQ(sent, (std::vector<qint64> { 0, 2 })) << "the stored piece is not sent again";
    EXPECT_EQ(script.kinds(),
        (std::vector<Kind> { Kind::text, Kind::text, Kind::topics, Kind::main, Kind::review }))
        << "voices matched, then names found, then the two halves, then the review";
    EXPECT_EQ(stages, (std::vector<std::optional<Stage>> { Stage::matching, Stage::naming, {} }));
    const Meeting meeting = stored(id);
    EXPECT_EQ(meeting.status, Meeting::Status::ready());
    ASSERT_EQ(meeting.transcript.size(), 3u);
    EXPECT_EQ(meeting.transcript[1].text, QStringLiteral("already here"));
    EXPECT_EQ(meeting.transcript[2].start, 21.0) << "on the meeting clock";
    EXPECT_EQ(count(id, true), 1);
    EXPECT_EQ(count(id, false), 0);
}

TEST_F(MeetingProcessingTest, FailedPiecesEndFailedWithTheirSentenceOrACount)
{
    struct Row
    {
        const char* what;
        int pieces;
        std::map<qint64, Failure> failures;
        QString message;
        // Lines of the pieces that did transcribe; -1: not looked at.
        int lines;
    };
    const QString count = QStringLiteral("Couldn't transcribe %1 of %2 parts. The recording is "
                                         "saved \u2014 try again.");
    const std::vector<Row> rows {
        { "server on two of nine", 9,
            { { 3, Failure::server(QStringLiteral("boom")) },
                { 7, Failure::server(QStringLiteral("boom")) } },
            count.arg(2).arg(9), 7 },
        { "unreadable answers", 3, { { 0, Failure::of(FailureCase::unreadableAnswer) } },
            count.arg(1).arg(3), 2 },
        { "quota", 4, { { 2, Failure::of(FailureCase::quota) } },
            Failure::of(FailureCase::quota).message(), -1 },
        { "no key", 2, { { 0, Failure::of(FailureCase::noKey) } },
            QStringLiteral("Add your Gemini API key in Settings to get notes."), -1 },
    };
    for (const Row& row : rows) {
        pieceFailures = row.failures;
        const QUuid id = recorded(row.pieces);
        controller->processMeeting(id);
        ASSERT_TRUE(settle([&] { return failedWith(id).has_value(); })) << row.what;
        EXPECT_EQ(failedWith(id), row.message) << row.what;
        const Meeting meeting = stored(id);
        EXPECT_EQ(meeting.status, Meeting::Status::failed(row.message)) << row.what;
        if (row.lines >= 0) {
            EXPECT_EQ(int(meeting.transcript.size()), row.lines) << row.what;
        }
    }
    EXPECT_TRUE(script.calls.empty()) << "no notes without every piece";
}

TEST_F(MeetingProcessingTest, ImportedKindsGoToTheImportQueueUntouched)
{
    for (const char* kind : { "voiceMessage", "recording", "transcript" }) {
        Meeting meeting(QUuid::createUuid(), clock.now(), false);
        meeting.kindRaw = QString::fromLatin1(kind);
        meeting.status = Meeting::Status::ready();
        ASSERT_TRUE(store.save(meeting));
        controller->pipeline(meeting);
        controller->processMeeting(meeting.id);
        EXPECT_NE(std::find(imports->enqueued.begin(), imports->enqueued.end(), meeting.id),
            imports->enqueued.end())
            << kind;
        EXPECT_EQ(stored(meeting.id).status, Meeting::Status::ready()) << kind;
        EXPECT_FALSE(controller->hasPipeline(meeting.id)) << kind;
    }
    settle([] { return false; });
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(MeetingProcessingTest, OldStyleRecordingsAreCutIntoPiecesOfFiveMinutes)
{
    struct Row
    {
        qint64 samples;
        std::vector<qint64> ends;
    };
    const std::vector<Row> rows {
        { 4'800'000, { 4'800'000 } },
        { 4'800'001, { 4'800'000 } },
        { 9'700'000, { 4'800'000, 9'600'000, 9'700'000 } },
        { 9'610'000, { 4'800'000, 9'600'000 } },
        { 16'000, { 16'000 } },
        { 15'999, {} },
        { 1, {} },
    };
    for (const Row& row : rows)
        EXPECT_EQ(MeetingController::legacyEnds(row.samples), row.ends) << row.samples;
}

TEST_F(MeetingProcessingTest, AnOldStyleRecordingIsConvertedThenProcessed)
{
    const std::shared_ptr<MediaSandbox> before = MediaSandbox::current();
    auto sandbox = std::make_shared<FakeMediaSandbox>();
    MediaSandbox::install(sandbox);
    struct Row
    {
        const char* what;
        // Samples the decoder gives; none: the recording cannot be read.
        std::optional<int> samples;
        std::optional<qint64> pieceCount;
        Meeting::Status status;
        std::vector<qint64> sent;
    };
    const std::vector<Row> rows {
        { "two seconds", 32000, 1, Meeting::Status::ready(), { 0 } },
        { "under a second", 8000, 0, Meeting::Status::ready(), {} },
        { "unreadable", std::nullopt, std::nullopt,
            Meeting::Status::failed(QStringLiteral("The recording couldn't be read.")), {} },
    };
    for (const Row& row : rows) {
        sent.clear();
        Meeting meeting(QUuid::createUuid(), clock.now(), false);
        meeting.status = Meeting::Status::processing();
        meeting.duration = 2;
        ASSERT_TRUE(store.save(meeting));
        QFile caf(store.micCAFURL(meeting.id));
        ASSERT_TRUE(caf.open(QIODevice::WriteOnly));
        caf.write("an old recording");
        caf.close();
        if (row.samples) {
            const std::vector<float> values(std::size_t(*row.samples), 0.25f);
            sandbox->enqueue({ .error = QByteArray("Input #0, caf, from 'file:/dev/stdin':\n"
                                                   "  Stream #0:0: Audio: pcm\n") });
            sandbox->enqueue({ .output = { QByteArray(reinterpret_cast<const char*>(values.data()),
                                   qsizetype(values.size() * 4)) } });
        } else {
            sandbox->enqueue({ .starts = false });
        }
        const std::size_t eventsBefore = events.size();
        controller->processMeeting(meeting.id);
        ASSERT_TRUE(settle([&] {
            const Meeting now = stored(meeting.id);
            return now.status != Meeting::Status::processing()
                && !controller->reviewing().contains(meeting.id)
                && !controller->writingTopics().contains(meeting.id);
        })) << row.what;
        const Meeting after = stored(meeting.id);
        EXPECT_EQ(after.status, row.status) << row.what;
        EXPECT_EQ(after.pieceCount, row.pieceCount) << row.what;
        EXPECT_EQ(sent, row.sent) << row.what;
        if (row.samples) {
            EXPECT_EQ(
                QFileInfo(store.fileURL(meeting.id, QStringLiteral("cuts.json"))).exists(), true)
                << row.what;
        } else {
            EXPECT_EQ(events.size(), eventsBefore) << "no event: " << row.what;
        }
    }
    MediaSandbox::install(before);
}

TEST_F(MeetingProcessingTest, TheLoneOtherVoiceIsNamedOnlyWhenTheCallWasRecorded)
{
    struct Row
    {
        bool callAudio;
        QString speaker;
        std::vector<Kind> requests;
    };
    const std::vector<Row> rows {
        { true, QStringLiteral("Cleo"), { Kind::topics, Kind::main, Kind::review } },
        { false, QStringLiteral("Speaker 1"),
            { Kind::text, Kind::topics, Kind::main, Kind::review } },
    };
    pieceSpeaker = QStringLiteral("Speaker 1");
    for (const Row& row : rows) {
        script.calls.clear();
        const QUuid id = recorded(1);
        store.update(id, [&](Meeting& meeting) {
            meeting.includesSystemAudio = row.callAudio;
            meeting.attendees = QStringList { QStringLiteral("Cleo") };
        });
        controller->processMeeting(id);
        ASSERT_TRUE(settle([&] { return finished(id); }));
        EXPECT_EQ(script.kinds(), row.requests) << row.callAudio;
        ASSERT_EQ(stored(id).transcript.size(), 1u);
        EXPECT_EQ(stored(id).transcript[0].speaker, row.speaker) << row.callAudio;
    }
}

TEST_F(MeetingProcessingTest, ManyPiecesLeftRunFourAtATimeUnlessTheKeyMetTheFreeTier)
{
    struct Row
    {
        qint64 left;
        bool freeTier;
        int parallel;
    };
    for (const Row& row : std::vector<Row> {
             { 0, false, 1 }, { 3, false, 1 }, { 4, false, 4 }, { 12, false, 4 }, { 4, true, 1 } })
        EXPECT_EQ(MeetingController::finishingParallel(row.left, row.freeTier), row.parallel)
            << row.left << " " << row.freeTier;
}

TEST_F(MeetingProcessingTest, FivePiecesLeftGoFourAtATimeButOneByOneOnAFreeTierKey)
{
    auto secrets = std::make_shared<FakeSecretStore>();
    SecretStore::install(secrets);
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
    const auto defaults = UserDefaults::standard();
    for (const bool freeTier : { false, true }) {
        defaults->remove(GeminiFreeTierMarker::defaultsKey);
        if (freeTier)
            GeminiFreeTierMarker::record(*defaults, KeychainStore::apiKey(), Clock::system().now());
        maxInFlight = 0;
        holdSends = true;
        const QUuid id = recorded(5);
        controller->processMeeting(id);
        while (!finished(id)) {
            ASSERT_TRUE(settle([&] { return !heldSends.empty() || finished(id); }));
            releaseSends();
        }
        EXPECT_EQ(maxInFlight, freeTier ? 1 : 4) << freeTier;
        EXPECT_EQ(stored(id).transcript.size(), 5u) << freeTier;
    }
    defaults->remove(GeminiFreeTierMarker::defaultsKey);
    SecretStore::install(std::make_shared<FakeSecretStore>());
}

TEST_F(MeetingProcessingTest, ADeletedMeetingIsNotProcessed)
{
    const QUuid id = recorded(2);
    controller->processMeeting(id);
    controller->deleteMeeting(id);
    settle([] { return false; });
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(QFileInfo::exists(store.folderURL(id)));
}

// A piece still being transcribed live when the user stops is asked for once: the stop's
// processing waits for that answer rather than asking again.
TEST_F(MeetingProcessingTest, APieceOutLiveAtTheStopIsSentOnce)
{
    SettingsStore().setMeetingLiveTranscript(true);
    controller->start();
    ASSERT_TRUE(settle([&] { return controller->recordingID().has_value(); }));
    const QUuid id = *controller->recordingID();
    holdSends = true;
    // Seven minutes cut the first piece, which goes out at once.
    captures->last->seconds = 430;
    controller->meterTick();
    ASSERT_TRUE(settle([&] { return !heldSends.empty(); }));
    ASSERT_EQ(sent, std::vector<qint64> { 0 });

    captures->last->seconds = 500;
    controller->stop();
    // The stop's processing runs while the answer is still out.
    settle([&] { return sent.size() > 1; });
    while (!finished(id)) {
        ASSERT_TRUE(settle([&] { return !heldSends.empty() || finished(id); }));
        releaseSends();
    }
    EXPECT_EQ(sent, (std::vector<qint64> { 0, 1 }));
    EXPECT_EQ(stored(id).transcript.size(), 2u);
    EXPECT_EQ(count(id, true), 1);
}

} // namespace
} // namespace lumavert::test
