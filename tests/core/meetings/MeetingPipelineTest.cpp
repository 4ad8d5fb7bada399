#include "core/meetings/MeetingPipeline.h"
#include "core/meetings/CaptionMerger.h"
#include "platform/fake/FakeClock.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <map>

namespace lumavert::test {
namespace {

using Pipeline = MeetingPipeline;
using Failure = MeetingNotesClient::Failure;
using Case = MeetingNotesClient::Failure::Case;
using Segments = std::vector<Meeting::Segment>;
using SendResult = MeetingNotesClient::Result<Segments>;

constexpr qint64 kSecond = 16000;

qint64 pieceOf(const QString& audio)
{
    static const QRegularExpression number(QStringLiteral("piece-(\\d+)\\.m4a$"));
    return number.match(audio).captured(1).toLongLong();
}

// The model as the pipeline sees it: answers per piece (by default one line by "Speaker 1"),
// every call recorded; with `hold` set, answers wait until released.
class FakeModel
{
public:
    struct Call
    {
        qint64 piece = 0;
        QString prompt;
    };

    std::vector<Call> calls;
    std::map<qint64, std::deque<SendResult>> scripted;
    bool hold = false;
    int inFlight = 0;
    int maxInFlight = 0;

    Pipeline::Send send()
    {
        return [this](QString audio, QString prompt) -> QCoro::Task<SendResult> {
            const qint64 piece = pieceOf(audio);
            calls.push_back({ piece, prompt });
            maxInFlight = std::max(maxInFlight, ++inFlight);
            if (hold)
                co_await Held { this };
            --inFlight;
            auto& queue = scripted[piece];
            if (queue.empty())
                co_return Segments { { QStringLiteral("Speaker 1"),
                    QStringLiteral("line of piece ") + QString::number(piece), std::nullopt } };
            SendResult result = queue.front();
            queue.pop_front();
            co_return result;
        };
    }

    std::vector<qint64> order() const
    {
        std::vector<qint64> pieces;
        for (const Call& call : calls)
            pieces.push_back(call.piece);
        return pieces;
    }
    std::size_t waiting() const { return m_held.size(); }
    void releaseOne()
    {
        if (m_held.empty())
            return;
        auto next = m_held.front();
        m_held.pop_front();
        next.resume();
    }

private:
    struct Held
    {
        FakeModel* model;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            model->m_held.push_back(handle);
        }
        void await_resume() const noexcept { }
    };
    std::deque<std::coroutine_handle<>> m_held;
};

struct EncodeCall
{
    qint64 from = 0;
    qint64 to = 0;
    bool normalise = false;
};

class MeetingPipelineTest : public ::testing::Test
{
protected:
    MeetingPipelineTest()
        : store(root.path())
        , id(QUuid::createUuid())
    {
        QDir().mkpath(store.folderURL(id));
        QFile mic(store.fileURL(id, QStringLiteral("mic.raw")));
        EXPECT_TRUE(mic.open(QIODevice::WriteOnly));
    }

    // Pieces of ten seconds each.
    void cut(int pieces)
    {
        std::vector<qint64> ends;
        for (int i = 1; i <= pieces; ++i)
            ends.push_back(i * 10 * kSecond);
        store.saveCuts(ends, id);
    }

    std::unique_ptr<Pipeline> make(bool imported = false, MeetingNotesClient* client = nullptr)
    {
        Pipeline::Seams seams;
        if (!client)
            seams.send = model.send();
        seams.clock = &clock;
        seams.encode =
            [this](QString, qint64 from, qint64 to, QString destination,
                bool normalise) -> QCoro::Task<tl::expected<MeetingCapture::PieceAudio, QString>> {
            encoded.push_back({ from, to, normalise });
            const qint64 piece = pieceOf(destination);
            if (holdEncoder) {
                ++encoding;
                co_await HeldEncode { this };
                --encoding;
            }
            if (failEncoding.contains(piece))
                co_return tl::make_unexpected(QStringLiteral("encoder crashed"));
            if (silent.contains(piece))
                co_return MeetingCapture::PieceAudio {};
            QFile file(destination);
            if (file.open(QIODevice::WriteOnly))
                file.write("AAC of piece " + QByteArray::number(piece));
            co_return MeetingCapture::PieceAudio { destination };
        };
        return std::make_unique<Pipeline>(
            id, store, client, [this] { return callAudio; }, QStringList {}, QStringList {},
            imported, seams);
    }

    void storePiece(qint64 index, Segments segments)
    {
        ASSERT_TRUE(
            store.savePiece({ index, double(index) * 10, 10, std::move(segments), {} }, id));
    }

    struct HeldEncode
    {
        MeetingPipelineTest* test;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            test->heldEncodes.push_back(handle);
        }
        void await_resume() const noexcept { }
    };
    bool holdEncoder = false;
    int encoding = 0;
    std::deque<std::coroutine_handle<>> heldEncodes;

    QTemporaryDir root;
    MeetingStore store;
    QUuid id;
    FakeClock clock;
    FakeModel model;
    std::vector<EncodeCall> encoded;
    QList<qint64> silent;
    QList<qint64> failEncoding;
    bool callAudio = true;
};

TEST_F(MeetingPipelineTest, PiecesEnqueuedTogetherRunOneAtATimeInTheirOrder)
{
    cut(6);
    auto pipeline = make();
    model.hold = true;
    model.scripted[4].push_back(
        tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Case::busy))));
    Running three(pipeline->enqueuePiece(3));
    Running four(pipeline->enqueuePiece(4));
    Running five(pipeline->enqueuePiece(5));
    for (int released = 0; released < 3; ++released) {
        ASSERT_TRUE(spinUntil([&] { return model.waiting() == 1; }));
        model.releaseOne();
    }
    EXPECT_EQ(three.result(), Pipeline::PieceResult::done());
    EXPECT_EQ(four.result(), Pipeline::PieceResult::failed(Failure::of(Case::busy)));
    EXPECT_EQ(five.result(), Pipeline::PieceResult::done());
    EXPECT_EQ(model.order(), (std::vector<qint64> { 3, 4, 5 }));
    EXPECT_EQ(model.maxInFlight, 1);
    const auto stored = store.loadPiece(id, 5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->start, 50);
    EXPECT_EQ(stored->duration, 10);
    EXPECT_FALSE(store.loadPiece(id, 4));
}

TEST_F(MeetingPipelineTest, StoredPiecesPiecesWithoutARangeAndSilentPiecesNeedNoModel)
{
    auto pipeline = make();
    std::vector<qint64> started;
    QObject::connect(pipeline.get(), &Pipeline::pieceStarted,
        [&started](qint64 index) { started.push_back(index); });
    // No cuts yet: a stored piece is done without looking for its range.
    storePiece(0, {});
    EXPECT_EQ(Running(pipeline->enqueuePiece(0)).result(), Pipeline::PieceResult::done());
    cut(3);
    silent = { 1 };
    EXPECT_EQ(Running(pipeline->enqueuePiece(1)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(Running(pipeline->enqueuePiece(3)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(Running(pipeline->enqueuePiece(-1)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(started, std::vector<qint64> { 1 });
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FALSE(store.loadPiece(id, 3));

    QFile file(store.pieceJSONURL(id, 1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(json.value(QStringLiteral("segments")).toArray().size(), 0);
    EXPECT_FALSE(json.contains(QStringLiteral("fromCaptions")));
}

TEST_F(MeetingPipelineTest, AQuotaStopsEverySendButStoredAndSilentPiecesStillFinish)
{
    cut(4);
    silent = { 3 };
    auto pipeline = make();
    model.scripted[0].push_back(
        tl::make_unexpected(MeetingNotesClient::Error(Failure::of(Case::quota))));
    LogCapture log;
    EXPECT_EQ(Running(pipeline->enqueuePiece(0)).result(),
        Pipeline::PieceResult::failed(Failure::of(Case::quota)));
    EXPECT_EQ(pipeline->quotaReached(), Failure::of(Case::quota));
    EXPECT_TRUE(
        log.all().contains(QStringLiteral("meeting: piece 0 failed: Your Gemini key reached "
                                          "today's limit.")));
    EXPECT_EQ(Running(pipeline->enqueuePiece(1)).result(),
        Pipeline::PieceResult::failed(Failure::of(Case::quota)));
    storePiece(2, {});
    EXPECT_EQ(Running(pipeline->enqueuePiece(2)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(Running(pipeline->enqueuePiece(3)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(model.calls.size(), 1u);
}

TEST_F(MeetingPipelineTest, MissingAudioAndEncodingFailuresAreServerFailures)
{
    cut(2);
    failEncoding = { 0 };
    auto pipeline = make();
    LogCapture log;
    EXPECT_EQ(Running(pipeline->enqueuePiece(0)).result(),
        Pipeline::PieceResult::failed(Failure::server(QStringLiteral("piece audio"))));
    EXPECT_TRUE(log.all().contains(
        QStringLiteral("meeting: piece 0 couldn't be encoded: encoder crashed")));
    store.removeRawTracks(id);
    EXPECT_EQ(Running(pipeline->enqueuePiece(1)).result(),
        Pipeline::PieceResult::failed(Failure::server(QStringLiteral("piece audio missing"))));
    // A piece whose audio is already there is sent without the raw tracks.
    QFile(store.pieceAudioURL(id, 1)).open(QIODevice::WriteOnly);
    EXPECT_EQ(Running(pipeline->enqueuePiece(1)).result(), Pipeline::PieceResult::done());
    EXPECT_EQ(model.order(), std::vector<qint64> { 1 });
}

TEST_F(MeetingPipelineTest, RetriesWaitThreeSecondsOrLongerAndLongerWhenBusy)
{
    struct Row
    {
        Failure failure;
        int attempts;
        std::vector<qint64> waitsMs;
    };
    const std::vector<Row> rows {
        { Failure::of(Case::busy), 2, { 5000 } },
        { Failure::of(Case::busy), 3, { 5000, 20000 } },
        { Failure::of(Case::offline), 3, { 3000, 3000 } },
        { Failure::server(QStringLiteral("HTTP 500")), 2, { 3000 } },
        { Failure::of(Case::rejectedKey), 3, {} },
        { Failure::of(Case::noKey), 3, {} },
    };
    for (const Row& row : rows) {
        QDir(store.folderURL(id)).removeRecursively();
        QDir().mkpath(store.folderURL(id));
        QFile(store.fileURL(id, QStringLiteral("mic.raw"))).open(QIODevice::WriteOnly);
        cut(1);
        model.calls.clear();
        model.scripted.clear();
        for (int i = 0; i < row.attempts; ++i)
            model.scripted[0].push_back(
                tl::make_unexpected(MeetingNotesClient::Error(row.failure)));
        auto pipeline = make();
        Running finishing(pipeline->finish(1, row.attempts, 1));
        std::vector<qint64> waits;
        while (!finishing.done()) {
            if (!spinUntil([&] { return finishing.done() || clock.pendingSleepers() > 0; }))
                break;
            if (finishing.done())
                break;
            const qint64 before = clock.monotonicMs();
            clock.advanceToNextSleeper();
            waits.push_back(clock.monotonicMs() - before);
        }
        EXPECT_EQ(waits, row.waitsMs) << row.failure.message().toStdString();
        EXPECT_EQ(model.calls.size(), row.waitsMs.size() + 1);
        EXPECT_EQ(finishing.result(), Pipeline::Summary({ 0 }, row.failure));
    }
}

TEST_F(MeetingPipelineTest, AFailedPieceWriteIsAFailureAndIsRetried)
{
    cut(1);
    auto pipeline = make();
    auto full = std::make_unique<FullDisk>();
    ASSERT_TRUE(full->isFull());
    Running finishing(pipeline->finish(1, 2, 1));
    ASSERT_TRUE(spinUntil([&] { return clock.pendingSleepers() == 1 || finishing.done(); }));
    full.reset();
    ASSERT_FALSE(finishing.done()) << "the piece counted as stored although nothing was written";
    clock.advanceToNextSleeper();
    EXPECT_EQ(finishing.result(), Pipeline::Summary());
    EXPECT_TRUE(store.loadPiece(id, 0));
    EXPECT_EQ(model.calls.size(), 2u);
}

TEST_F(MeetingPipelineTest, FinishingRunsAloneUntilASpeakerIsKnownThenSideBySide)
{
    cut(7);
    auto pipeline = make();
    // Piece 0 names nobody, so piece 1 also runs alone; from piece 2 on the context is known.
    model.scripted[0].push_back(Segments {});
    const auto tail
        = [](qint64 piece) { return QStringLiteral("Tail of piece ") + QString::number(piece); };
    model.scripted[1].push_back(Segments { { QStringLiteral("You"), tail(1), 1.0 } });
    // Each later piece begins with the last line of the piece before it.
    for (qint64 piece = 2; piece < 7; ++piece)
        model.scripted[piece].push_back(
            Segments { { QStringLiteral("Speaker 1"), tail(piece - 1), 0.5 },
                { QStringLiteral("Speaker 1"), tail(piece), 3.0 } });
    model.hold = true;
    std::vector<qint64> started;
    QObject::connect(pipeline.get(), &Pipeline::pieceStarted,
        [&started](qint64 index) { started.push_back(index); });
    Running finishing(pipeline->finish(7, 2, 4));
    for (int alone = 0; alone < 2; ++alone) {
        ASSERT_TRUE(spinUntil([&] { return model.waiting() == 1; }));
        spinUntil([] { return false; }, 30);
        EXPECT_EQ(model.waiting(), 1u) << "piece " << alone << " runs alone";
        model.releaseOne();
    }
    ASSERT_TRUE(spinUntil([&] { return model.waiting() == 4; }));
    spinUntil([] { return false; }, 30);
    EXPECT_EQ(model.waiting(), 4u) << "at most four at a time";
    model.hold = false;
    while (model.waiting() > 0)
        model.releaseOne();
    const Pipeline::Summary summary = finishing.result();
    EXPECT_EQ(summary, Pipeline::Summary());
    EXPECT_EQ(model.maxInFlight, 4);
    EXPECT_EQ(started, (std::vector<qint64> { 0, 1, 2, 3, 4, 5, 6 }));
    // Every piece of the group was told of piece 1's speaker and last line.
    for (const auto& call : model.calls) {
        if (call.piece < 2)
            continue;
        EXPECT_TRUE(
            call.prompt.contains(QStringLiteral("these labels were used. Use the same label "
                                                "for the same voice: You")));
        EXPECT_TRUE(call.prompt.contains(QStringLiteral("You: Tail of piece 1")));
        EXPECT_FALSE(call.prompt.contains(tail(2)));
    }
    // Side by side they could not see their predecessor's last line: it is dropped afterwards.
    for (qint64 piece = 2; piece < 7; ++piece) {
        const auto stored = store.loadPiece(id, piece);
        ASSERT_TRUE(stored);
        EXPECT_EQ(
            stored->segments, (Segments { { QStringLiteral("Speaker 1"), tail(piece), 3.0 } }))
            << piece;
    }
}

TEST_F(MeetingPipelineTest, PiecesSideBySideNeverDoTheirFileWorkAtOnce)
{
    cut(4);
    storePiece(0, { { QStringLiteral("You"), QStringLiteral("first"), 1.0 } });
    auto pipeline = make();
    holdEncoder = true;
    Running finishing(pipeline->finish(4, 1, 4));
    for (int piece = 1; piece < 4; ++piece) {
        ASSERT_TRUE(spinUntil([&] { return heldEncodes.size() == 1; })) << piece;
        spinUntil([] { return false; }, 30);
        EXPECT_EQ(encoding, 1) << "one encoder at a time";
        auto next = heldEncodes.front();
        heldEncodes.pop_front();
        next.resume();
    }
    EXPECT_EQ(finishing.result(), Pipeline::Summary());
    EXPECT_EQ(encoded.size(), 3u);
}

TEST_F(MeetingPipelineTest, WithoutASendItAsksTheMeetingClient)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    MeetingNotesClient client(
        server.endpoint(), [] { return std::optional(SecretBytes::fromUtf16(kTestKey)); }, clock);
    const QByteArray path = "/v1beta/models/gemini-3.8-flash:generateContent";
    server.enqueue(path,
        FakeGeminiServer::Answer::json(200,
            generateAnswer(QStringLiteral(
                R"({"segments":[{"speaker":"You","text":"Ship it","start":"00:02"}]})"))));
    server.enqueue(path,
        FakeGeminiServer::Answer::json(
            429, R"({"error":{"message":"Your project hit its spending cap"}})"));
    cut(2);
    auto pipeline = make(false, &client);
    EXPECT_EQ(Running(pipeline->enqueuePiece(0)).result(), Pipeline::PieceResult::done());
    ASSERT_EQ(server.requests().size(), 1);
    ASSERT_TRUE(store.loadPiece(id, 0));
    EXPECT_EQ(store.loadPiece(id, 0)->segments,
        (Segments { { QStringLiteral("You"), QStringLiteral("Ship it"), 2.0 } }));
    const QJsonObject sent = server.requests().first().json();
    EXPECT_EQ(QByteArray::fromBase64(sent[QStringLiteral("contents")][0][QStringLiteral("parts")][0]
                                         [QStringLiteral("inline_data")][QStringLiteral("data")]
                                             .toString()
                                             .toLatin1()),
        "AAC of piece 0");
    EXPECT_EQ(Running(pipeline->enqueuePiece(1)).result(),
        Pipeline::PieceResult::failed(Failure::of(Case::spendCap)));
    EXPECT_EQ(pipeline->quotaReached(), Failure::of(Case::spendCap));
}

TEST_F(MeetingPipelineTest, ANewPipelineResumesAtTheFirstMissingPiece)
{
    cut(12);
    for (qint64 piece = 0; piece < 5; ++piece)
        storePiece(piece,
            { { QStringLiteral("You"), QStringLiteral("stored ") + QString::number(piece), 1.0 } });
    auto pipeline = make();
    std::vector<qint64> started;
    QObject::connect(pipeline.get(), &Pipeline::pieceStarted,
        [&started](qint64 index) { started.push_back(index); });
    const auto summary = Running(pipeline->finish(12, 2, 1)).result();
    EXPECT_EQ(summary, Pipeline::Summary());
    EXPECT_EQ(started, (std::vector<qint64> { 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_EQ(model.order(), started);
    // The first piece it sends is told of the stored ones.
    EXPECT_TRUE(model.calls.front().prompt.contains(QStringLiteral("You: stored 4")));
    EXPECT_EQ(Running(pipeline->finish(0, 2, 4)).result(), Pipeline::Summary());
}

TEST_F(MeetingPipelineTest, AnImportEncodesNormalisedAndLabelsByVoiceOnly)
{
    cut(1);
    callAudio = false;
    auto pipeline = make(true);
    EXPECT_EQ(Running(pipeline->enqueuePiece(0)).result(), Pipeline::PieceResult::done());
    ASSERT_EQ(encoded.size(), 1u);
    EXPECT_TRUE(encoded[0].normalise);
    EXPECT_EQ(encoded[0].to, 10 * kSecond);
    ASSERT_EQ(model.calls.size(), 1u);
    EXPECT_TRUE(model.calls[0].prompt.contains(QStringLiteral(
        "Speakers: label voices \"Speaker 1\", \"Speaker 2\", … even when someone says "
        "or is called by a name.")));
}

// Ten seconds: the microphone silent, the call speaking from 2 s to 8 s.
void writeCallTracks(const QString& folder)
{
    QByteArray mic(10 * kSecond * 2, '\0');
    QByteArray call(10 * kSecond * 2, '\0');
    for (qint64 i = 2 * kSecond; i < 8 * kSecond; ++i) {
        const auto value = qint16(12000 * std::sin(double(i) * 2 * M_PI * 220 / kSecond));
        call[2 * i] = char(value & 0xff);
        call[2 * i + 1] = char((value >> 8) & 0xff);
    }
    for (const auto& [name, bytes] :
        { std::pair { "mic.raw", mic }, std::pair { "system.raw", call } }) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
}

TEST_F(MeetingPipelineTest, CallAudioDecidesOnCaptionsAndOnLabelsByTrack)
{
    struct Row
    {
        bool callAudio;
        bool captions;
        std::optional<Segments> stored;
        bool fromCaptions;
    };
    const Segments fromCaptions { { QStringLiteral("Ann"),
        QStringLiteral("We ship the launch on Friday morning"), 2.0 } };
    const std::vector<Row> rows {
        { true, true, fromCaptions, true },
        // The model's "You" spoke on the call track; the line after the speech was not heard.
        { true, false,
            Segments { { QStringLiteral("Speaker 1"), QStringLiteral("launch talk"), 3.0 } },
            false },
        { false, true, Segments { { QStringLiteral("You"), QStringLiteral("launch talk"), 3.0 } },
            false },
    };
    for (const Row& row : rows) {
        QDir(store.folderURL(id)).removeRecursively();
        QDir().mkpath(store.folderURL(id));
        writeCallTracks(store.folderURL(id));
        cut(1);
        if (row.captions) {
            CaptionMerger::Line line { QStringLiteral("Ann"),
                QStringLiteral("We ship the launch on Friday morning"), 2.0, 7.5, std::nullopt };
            const QJsonObject file { { QStringLiteral("app"), QStringLiteral("Google Meet") },
                { QStringLiteral("lines"), QJsonArray { line.toJson() } } };
            QFile captions(store.fileURL(id, QStringLiteral("captions.json")));
            ASSERT_TRUE(captions.open(QIODevice::WriteOnly));
            captions.write(QJsonDocument(file).toJson());
        }
        model.calls.clear();
        model.scripted[0].push_back(
            Segments { { QStringLiteral("You"), QStringLiteral("launch talk"), 3.0 },
                { QStringLiteral("You"), QStringLiteral("after the call went quiet"), 9.5 } });
        callAudio = row.callAudio;
        LogCapture log;
        EXPECT_EQ(Running(make()->enqueuePiece(0)).result(), Pipeline::PieceResult::done());
        const auto piece = store.loadPiece(id, 0);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->segments, *row.stored) << row.callAudio << row.captions;
        EXPECT_EQ(piece->fromCaptions, row.fromCaptions ? std::optional(true) : std::nullopt);
        EXPECT_EQ(model.calls.size(), row.fromCaptions ? 0u : 1u);
        if (row.fromCaptions) {
            EXPECT_TRUE(log.all().contains(
                QStringLiteral("meeting: piece 0 from the call's captions (1 lines)")));
        }
        if (!model.calls.empty()) {
            EXPECT_EQ(model.calls[0].prompt.contains(QStringLiteral("call audio (not You)")),
                row.callAudio);
        }
        model.scripted.clear();
    }
}

} // namespace
} // namespace lumavert::test
