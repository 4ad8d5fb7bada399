#include "core/meetings/MeetingNotesClient.h"
#include "core/cloud/GeminiLimit.h"
#include "core/foundation/NotificationCenter.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {

inline void PrintTo(const MeetingNotesClient::Failure& failure, std::ostream* out)
{
    *out << "failure " << int(failure.kind) << " " << failure.text.toStdString();
}

inline void PrintTo(const MeetingNotesClient::Error& error, std::ostream* out)
{
    if (error.failure)
        *out << "failure " << int(error.failure->kind) << " " << error.failure->text.toStdString();
    else
        *out << "other " << error.description.toStdString();
}

} // namespace lumavert

namespace lumavert::test {
namespace {

using Client = MeetingNotesClient;
using Failure = MeetingNotesClient::Failure;
using Case = MeetingNotesClient::Failure::Case;
using Answer = FakeGeminiServer::Answer;

QByteArray generatePath(const char* model)
{
    return QByteArray("/v1beta/models/") + model + ":generateContent";
}

const QByteArray kFirst = generatePath("gemini-3.8-flash");
const QByteArray kSecond = generatePath("gemini-3.5-flash");
const QByteArray kThird = generatePath("gemini-3.5-flash-lite");

QByteArray pieceAnswer(const QString& segments)
{
    return generateAnswer(QStringLiteral("{\"segments\":") + segments + u'}');
}

Failure failureOf(const Client::Error& error)
{
    EXPECT_TRUE(error.failure.has_value()) << error.description.toStdString();
    return error.failure.value_or(Failure::server(QStringLiteral("not a failure")));
}

struct LimitCount
{
    LimitCount()
    {
        id = NotificationCenter::defaultCenter().observe(
            geminiLimitReached(), [this](const QVariant&) { ++count; });
    }
    ~LimitCount() { NotificationCenter::defaultCenter().remove(id); }
    NotificationCenter::ObserverId id;
    int count = 0;
};

class MeetingNotesClientTest : public ::testing::Test
{
protected:
    MeetingNotesClientTest()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        client = std::make_unique<Client>(
            server.endpoint(),
            [this] { return key ? std::optional(SecretBytes::fromUtf16(*key)) : std::nullopt; },
            clock);
        audio = dir.filePath(QStringLiteral("take-0.m4a"));
        QFile file(audio);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x01piece audio\xff", 14));
    }

    Client::Result<std::vector<Meeting::Segment>> transcribe()
    {
        return Running(client->transcribePiece(audio, QStringLiteral("the prompt"))).result();
    }
    Client::Result<QString> ask(const QStringList& models = { QStringLiteral("m") })
    {
        return Running(client->generateText(QStringLiteral("question"), std::nullopt, 60, models,
                           QStringLiteral("low")))
            .result();
    }

    FakeClock clock;
    FakeGeminiServer server;
    std::optional<QString> key = kTestKey;
    std::unique_ptr<Client> client;
    QTemporaryDir dir;
    QString audio;
};

TEST_F(MeetingNotesClientTest, APieceGoesInlineWithItsPromptAndSchemaAndTheKeyOnlyInItsHeader)
{
    server.enqueue(kFirst,
        Answer::json(200,
            pieceAnswer(QStringLiteral(
                R"([{"speaker":"You","text":"Hello","start":"00:05"},{"text":"Hi"}])"))));
    const auto segments = transcribe();
    ASSERT_TRUE(segments) << ::testing::PrintToString(segments.error());
    EXPECT_EQ(*segments,
        (std::vector<Meeting::Segment> { { QStringLiteral("You"), QStringLiteral("Hello"), 5.0 },
            { QStringLiteral("Speaker"), QStringLiteral("Hi"), std::nullopt } }));

    ASSERT_EQ(server.requests().size(), 1);
    const auto request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("x-goog-api-key"), kTestKey.toUtf8());
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_TRUE(request.query.isEmpty());
    EXPECT_FALSE(request.body.contains(kTestKey.toUtf8()));
    const QJsonObject body = request.json();
    const QJsonArray contents = body.value(QStringLiteral("contents")).toArray();
    ASSERT_EQ(contents.size(), 1);
    EXPECT_EQ(contents.first().toObject().keys(), QStringList { QStringLiteral("parts") });
    const QJsonArray parts = contents.first().toObject().value(QStringLiteral("parts")).toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject inline_
        = parts.at(0).toObject().value(QStringLiteral("inline_data")).toObject();
    EXPECT_EQ(inline_.value(QStringLiteral("mime_type")).toString(), QStringLiteral("audio/mp4"));
    EXPECT_EQ(QByteArray::fromBase64(inline_.value(QStringLiteral("data")).toString().toLatin1()),
        QByteArray("\x00\x01piece audio\xff", 14));
    EXPECT_EQ(parts.at(1).toObject(),
        (QJsonObject { { QStringLiteral("text"), QStringLiteral("the prompt") } }));
    const QJsonObject config = body.value(QStringLiteral("generationConfig")).toObject();
    EXPECT_EQ(config.value(QStringLiteral("temperature")).toInt(-1), 0);
    EXPECT_EQ(config.value(QStringLiteral("thinkingConfig")).toObject(),
        (QJsonObject { { QStringLiteral("thinkingLevel"), QStringLiteral("medium") } }));
    EXPECT_EQ(config.value(QStringLiteral("responseMimeType")).toString(),
        QStringLiteral("application/json"));
    EXPECT_TRUE(config.value(QStringLiteral("responseSchema")).isObject());
    EXPECT_FALSE(body.contains(QStringLiteral("systemInstruction")));
}

TEST_F(MeetingNotesClientTest, EveryAnswerBecomesOneFailure)
{
    struct Row
    {
        int status;
        QByteArray body;
        Failure expected;
    };
    const std::vector<Row> rows {
        { 400, R"({"error":{"message":"API Key not valid. Please pass a valid API key."}})",
            Failure::of(Case::rejectedKey) },
        { 400, "not json", Failure::server(QStringLiteral("HTTP 400")) },
        { 401, "{}", Failure::of(Case::rejectedKey) },
        { 403, "{}", Failure::of(Case::rejectedKey) },
        { 404, "{}", Failure::server(QStringLiteral("HTTP 404")) },
        { 302, "", Failure::server(QStringLiteral("HTTP 302")) },
        { 429, R"({"error":{"details":[{"quotaId":"GenerateRequestsPerDayPerProject"}]}})",
            Failure::of(Case::quota) },
        { 429,
            R"({"error":{"message":"Your project reached its Spending Cap","details":[{"quotaId":"RequestsPerDay"}]}})",
            Failure::of(Case::spendCap) },
        { 429, R"({"error":{"message":"slow down"}})", Failure::of(Case::busy) },
        { 500, "{}", Failure::server(QStringLiteral("HTTP 500")) },
    };
    for (const Row& row : rows) {
        server.enqueue(generatePath("m"), Answer::json(row.status, row.body));
        const auto answer = ask();
        ASSERT_FALSE(answer) << row.status;
        EXPECT_EQ(failureOf(answer.error()), row.expected) << row.status << " " << row.body.data();
    }
    EXPECT_EQ(Failure::server(QStringLiteral("HTTP 400")).message(),
        QStringLiteral("Gemini couldn't process this meeting (HTTP 400)."));
    // Qt sends a request again once when a kept-alive connection closes under it.
    for (int i = 0; i < 2; ++i)
        server.enqueue(generatePath("m"), Answer { 200, {}, {}, 0, 0, 50, true, {} });
    EXPECT_EQ(failureOf(ask().error()), Failure::of(Case::offline)) << "a dropped connection";
}

TEST_F(MeetingNotesClientTest, TheNextModelIsTriedOnlyWhenItCouldHelp)
{
    // A missing model moves on; the caller sees only the result.
    server.enqueue(kFirst, Answer::json(404, "{}"));
    server.enqueue(kSecond, Answer::json(200, pieceAnswer(QStringLiteral("[]"))));
    const auto empty = transcribe();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty()) << "an empty list is a valid transcript";
    EXPECT_EQ(server.requests(kThird).size(), 0);

    // Final failures end the operation at the first model.
    for (const int status : { 401, 429 }) {
        server.enqueue(kFirst, Answer::json(status, "{}"));
        EXPECT_TRUE(failureOf(transcribe().error()).isFinal());
    }
    EXPECT_EQ(server.requests(kSecond).size(), 1);

    // All three fail: the last failure, or unreadable when the last answer was.
    for (const QByteArray& path : { kFirst, kSecond, kThird })
        server.enqueue(path, Answer::json(500, "{}"));
    EXPECT_EQ(failureOf(transcribe().error()), Failure::server(QStringLiteral("HTTP 500")));
    server.enqueue(kFirst, Answer::json(500, "{}"));
    server.enqueue(kSecond, Answer::json(500, "{}"));
    server.enqueue(kThird, Answer::json(200, generateAnswer(QStringLiteral("plain prose"))));
    EXPECT_EQ(failureOf(transcribe().error()), Failure::of(Case::unreadableAnswer));
}

TEST_F(MeetingNotesClientTest, ARateLimitIsWaitedOutOnceUpToEightSeconds)
{
    LimitCount limits;
    const auto limited = [](const char* delay) {
        return Answer::json(429,
            QByteArray(R"({"error":{"message":"slow","details":[{"retryDelay":")") + delay
                + R"("}]}})");
    };
    server.enqueue(generatePath("m"), limited("8s"));
    server.enqueue(generatePath("m"), limited("8s"));
    Running waited(client->generateText(
        QStringLiteral("q"), std::nullopt, 60, { QStringLiteral("m") }, QStringLiteral("low")));
    ASSERT_TRUE(spinUntil([&] { return clock.pendingSleepers() == 1; }));
    clock.advance(std::chrono::milliseconds(7999));
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(server.requests().size(), 1);
    clock.advance(std::chrono::milliseconds(1));
    const auto second = waited.result();
    EXPECT_EQ(failureOf(second.error()), Failure::of(Case::busy)) << "the retry is not waited out";
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(limits.count, 2);

    server.enqueue(generatePath("m"), limited("8.5s"));
    EXPECT_EQ(failureOf(ask().error()), Failure::of(Case::busy));
    EXPECT_EQ(server.requests().size(), 3) << "more than 8 s is not waited for";

    // A suggested delay below zero retries at once.
    Answer negative = Answer::json(429, R"({"error":{"message":"slow"}})");
    negative.headers.append({ QByteArray("Retry-After"), QByteArray("-3") });
    server.enqueue(generatePath("m"), negative);
    server.enqueue(generatePath("m"), Answer::json(200, generateAnswer(QStringLiteral("ok"))));
    Running retried(client->generateText(
        QStringLiteral("q"), std::nullopt, 60, { QStringLiteral("m") }, QStringLiteral("low")));
    ASSERT_TRUE(spinUntil([&] { return retried.done(); }));
    EXPECT_EQ(retried.result(), Client::Result<QString>(QStringLiteral("ok")));
    EXPECT_EQ(limits.count, 4);
}

TEST_F(MeetingNotesClientTest, NeitherTheKeyNorWhatWasSentOrAnsweredReachesTheLog)
{
    LogCapture log;
    Answer limited = Answer::json(429, R"({"error":{"message":"slow ANSWER-TEXT"}})");
    limited.headers.append({ QByteArray("Retry-After"), QByteArray("0") });
    server.enqueue(kFirst, limited);
    server.enqueue(kFirst, Answer::json(500, R"({"error":{"message":"ANSWER-TEXT"}})"));
    server.enqueue(kSecond, Answer::json(400, R"({"error":{"message":"ANSWER-TEXT"}})"));
    server.enqueue(kThird, Answer::json(200, generateAnswer(QStringLiteral("ANSWER-TEXT"))));
    EXPECT_FALSE(Running(client->transcribePiece(audio, QStringLiteral("PROMPT-TEXT"))).result());
    EXPECT_EQ(server.requests().size(), 4);
    const QString lines = log.all();
    EXPECT_TRUE(lines.contains(QStringLiteral("rate limited")));
    for (const QString& secret :
        { kTestKey, QStringLiteral("PROMPT-TEXT"), QStringLiteral("ANSWER-TEXT"),
            QString::fromLatin1(QByteArray("\x00\x01piece audio\xff", 14).toBase64()) })
        EXPECT_FALSE(lines.contains(secret)) << secret.toStdString();
}

TEST_F(MeetingNotesClientTest, NoKeyOrNoModelSendsNothing)
{
    EXPECT_EQ(failureOf(ask({}).error()), Failure::of(Case::unreadableAnswer));
    for (const std::optional<QString>& none :
        { std::optional<QString>(), std::optional(QString()) }) {
        key = none;
        EXPECT_EQ(failureOf(ask({}).error()), Failure::of(Case::noKey));
        EXPECT_EQ(failureOf(transcribe().error()), Failure::of(Case::noKey));
        EXPECT_EQ(failureOf(Running(client->notesFromAudio(audio, true, {}, {})).result().error()),
            Failure::of(Case::noKey));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    key = kTestKey;
    const auto unreadable = Running(
        client->transcribePiece(dir.filePath(QStringLiteral("none.m4a")), QStringLiteral("p")))
                                .result();
    ASSERT_FALSE(unreadable);
    EXPECT_FALSE(unreadable.error().failure) << "a missing file is not a service failure";
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MeetingNotesClientTest, AnUnreadableNotesAnswerFailsAtOnceAndAnEmptyTextIsAnAnswer)
{
    server.enqueue(kFirst, Answer::json(200, generateAnswer(QStringLiteral(R"({"summary":" "})"))));
    const auto notes
        = Running(client->notes({ { QStringLiteral("You"), QStringLiteral("Hi"), 0.0 } }, {},
                      std::nullopt, {}, {}, 10))
              .result();
    EXPECT_EQ(failureOf(notes.error()), Failure::of(Case::unreadableAnswer));
    EXPECT_EQ(server.requests().size(), 1) << "no other model is asked";

    const QJsonObject empty { { QStringLiteral("candidates"),
        QJsonArray { QJsonObject { { QStringLiteral("content"),
            QJsonObject { { QStringLiteral("parts"), QJsonArray {} } } } } } } };
    server.enqueue(
        generatePath("m"), Answer::json(200, QJsonDocument(empty).toJson(QJsonDocument::Compact)));
    EXPECT_EQ(ask(), Client::Result<QString>(QString()));
}

TEST_F(MeetingNotesClientTest, TheSplitHalvesAndTheReviewSendTheirPromptsAndSchemas)
{
    const std::vector<Meeting::Segment> transcript { { QStringLiteral("You"),
        QStringLiteral("We ship Friday."), 3.0 } };
    server.enqueue(kFirst, Answer::json(200, generateAnswer(QStringLiteral("{\"topics\":[]}"))));
    const auto topics = Running(
        client->notesPart(MeetingNotes::Part::topics, transcript, {}, std::nullopt, {}, {}, 10))
                            .result();
    EXPECT_EQ(topics, Client::Result<QString>(QStringLiteral("{\"topics\":[]}")));
    const QJsonObject sent = server.requests().last().json();
    const QString text = sent.value(QStringLiteral(
        "contents"))[0][QStringLiteral("parts")][0][QStringLiteral("text")]
                             .toString();
    EXPECT_TRUE(text.endsWith(
        QStringLiteral("\n\n") + *MeetingNotes::instruction(MeetingNotes::Part::topics)));
    const QJsonObject config = sent.value(QStringLiteral("generationConfig")).toObject();
    EXPECT_EQ(config.value(QStringLiteral("responseSchema")).toObject(),
        MeetingNotes::partSchema(MeetingNotes::Part::topics));
    EXPECT_EQ(
        config.value(QStringLiteral("thinkingConfig"))[QStringLiteral("thinkingLevel")].toString(),
        QStringLiteral("high"));

    MeetingNotes::Result draft;
    draft.summary = QStringLiteral("Ship Friday.");
    draft.json = QStringLiteral("{\"summary\":\"Ship Friday.\"}");
    server.enqueue(kFirst,
        Answer::json(200, generateAnswer(QStringLiteral(R"({"summary":"We ship on Friday."})"))));
    const auto reviewed = Running(client->reviewNotes(draft, transcript, std::nullopt)).result();
    ASSERT_TRUE(reviewed);
    EXPECT_EQ(reviewed->summary, QStringLiteral("We ship on Friday."));
    const QString review
        = server.requests()
              .last()
              .json()
              .value(
                  QStringLiteral("contents"))[0][QStringLiteral("parts")][0][QStringLiteral("text")]
              .toString();
    EXPECT_TRUE(review.contains(QStringLiteral("Draft notes:\n") + draft.json));
}

TEST_F(MeetingNotesClientTest, CancellingARequestInFlightIsOffline)
{
    Answer slow = Answer::json(200, pieceAnswer(QStringLiteral("[]")));
    slow.delayMs = 2000;
    server.enqueue(generatePath("m"), slow);
    CancelToken cancel;
    Running running(client->generateText(QStringLiteral("q"), std::nullopt, 60,
        { QStringLiteral("m") }, QStringLiteral("low"), cancel));
    ASSERT_TRUE(spinUntil([&] { return server.requests().size() == 1; }));
    cancel.cancel();
    EXPECT_EQ(failureOf(running.result().error()), Failure::of(Case::offline));
}

} // namespace
} // namespace lumavert::test

namespace lumavert::test {
namespace {

const QByteArray kStart = "/upload/v1beta/files";
const QByteArray kFile = "/v1beta/files/meeting-1";

QByteArray recording(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 4096) & 0xff);
    return bytes;
}

class FileUploadTest : public MeetingNotesClientTest
{
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("meeting.m4a"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    Client::Result<Client::RemoteFile> upload(const QString& path)
    {
        return Running(client->uploadFile(path,
                           std::make_shared<const SecretBytes>(SecretBytes::fromUtf16(kTestKey))))
            .result();
    }
    QList<FakeGeminiServer::Request> chunks() const
    {
        QList<FakeGeminiServer::Request> list;
        for (const auto& request : server.requests()) {
            if (request.path.startsWith("/upload/session/"))
                list.append(request);
        }
        return list;
    }
};

TEST_F(FileUploadTest, ALongRecordingGoesInChunksOfTheServicesGranularity)
{
    FakeGeminiServer::FileService service;
    service.granularity = 3 * 1024 * 1024;
    server.serveFiles(service);
    const QByteArray bytes = recording(20 * 1024 * 1024);
    std::vector<qint64> progress;
    QObject::connect(client.get(), &Client::uploadProgress,
        [&progress](qint64 sent, qint64) { progress.push_back(sent); });
    const auto file = upload(write(bytes));
    ASSERT_TRUE(file) << ::testing::PrintToString(file.error());
    EXPECT_EQ(file->name, QStringLiteral("files/meeting-1"));
    EXPECT_EQ(file->state, QStringLiteral("ACTIVE"));
    EXPECT_EQ(server.uploaded(), bytes);

    const auto start = server.requests(kStart);
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start[0].header("x-goog-api-key"), kTestKey.toUtf8());
    EXPECT_EQ(start[0].header("X-Goog-Upload-Protocol"), "resumable");
    EXPECT_EQ(
        start[0].header("X-Goog-Upload-Header-Content-Length"), QByteArray::number(bytes.size()));
    EXPECT_EQ(start[0].header("X-Goog-Upload-Header-Content-Type"), "audio/mp4");
    EXPECT_EQ(start[0].json(),
        QJsonDocument::fromJson(R"({"file":{"display_name":"Lumavert meeting"}})").object());
    // 8 MiB rounded up to 9 MiB, three times 3 MiB.
    const qint64 chunk = 9 * 1024 * 1024;
    const auto sent = chunks();
    ASSERT_EQ(sent.size(), 3);
    const QList<QByteArray> commands { "upload", "upload", "upload, finalize" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].header("X-Goog-Upload-Offset"), QByteArray::number(i * chunk));
        EXPECT_EQ(sent[i].header("X-Goog-Upload-Command"), commands[i]);
        EXPECT_TRUE(sent[i].header("x-goog-api-key").isEmpty())
            << "the address alone identifies it";
        EXPECT_TRUE(sent[i].header("content-type").isEmpty());
    }
    EXPECT_EQ(progress, (std::vector<qint64> { chunk, 2 * chunk, bytes.size() }));
}

TEST_F(FileUploadTest, AShortRecordingIsOneRequestFromTheStart)
{
    server.serveFiles({});
    const QByteArray bytes = recording(1000);
    ASSERT_TRUE(upload(write(bytes)));
    const auto sent = chunks();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("X-Goog-Upload-Offset"), "0");
    EXPECT_EQ(sent[0].header("X-Goog-Upload-Command"), "upload, finalize");
    EXPECT_EQ(sent[0].header("Content-Length"), "1000");
    EXPECT_EQ(server.uploaded(), bytes);
}

TEST_F(FileUploadTest, ABrokenChunkAsksWhatArrivedAndGoesOnThreeTimesAtMost)
{
    const QByteArray bytes = recording(3 * Client::uploadChunkBytes + 5);
    FakeGeminiServer::FileService service;
    service.brokenChunks = { 2, 4, 5 };
    server.serveFiles(service);
    const QString path = write(bytes);
    ASSERT_TRUE(upload(path));
    EXPECT_EQ(server.uploaded(), bytes);
    int queries = 0;
    for (const auto& request : chunks())
        queries += request.header("X-Goog-Upload-Command") == "query";
    EXPECT_EQ(queries, 3);

    service.brokenChunks = { 1, 2, 3, 4 };
    server.serveFiles(service);
    const int before = int(server.requests().size());
    EXPECT_FALSE(upload(path));
    queries = 0;
    for (const auto& request : server.requests().mid(before))
        queries += request.header("X-Goog-Upload-Command") == "query";
    EXPECT_EQ(queries, 3);
}

TEST_F(FileUploadTest, AnUploadAddressOrAFileNameOfAnotherFormIsRefused)
{
    const QString path = write(recording(10));
    const auto startAnswer = [](const QByteArray& address) {
        Answer answer = Answer::json(200, "{}");
        if (!address.isEmpty())
            answer.headers.append({ QByteArray("X-Goog-Upload-URL"), address });
        return answer;
    };
    for (const QByteArray& address : { QByteArray(), QByteArray("http://198.51.100.7/upload"),
             QByteArray("ftp://127.0.0.1/x"), QByteArray("not a url") }) {
        server.enqueue(kStart, startAnswer(address));
        EXPECT_EQ(failureOf(upload(path).error()), Failure::server(QStringLiteral("no upload URL")))
            << address.data();
    }
    const QByteArray session = server.endpoint().toString().toLatin1() + "upload/session/x";
    for (const QByteArray& body : { QByteArray(R"({"file":{"uri":"u"}})"),
             QByteArray(R"({"file":{"name":"files/../../v1beta/models","uri":"u"}})"),
             QByteArray(R"({"name":"files/..","uri":"u"})"), QByteArray("[]") }) {
        server.enqueue(kStart, startAnswer(session));
        server.enqueue("/upload/session/x", Answer::json(200, body));
        EXPECT_EQ(failureOf(upload(path).error()), Failure::server(QStringLiteral("upload answer")))
            << body.data();
    }
    EXPECT_EQ(server.requests("/upload/session/x").size(), 4);
    EXPECT_TRUE(Client::RemoteFile::read(R"({"name":"files/abc","uri":"u"})"));
}

TEST_F(FileUploadTest, AFileStillProcessingAfterFiveMinutesIsGivenUp)
{
    FakeGeminiServer::FileService service;
    service.states = { QStringLiteral("PROCESSING") };
    server.serveFiles(service);
    const Client::RemoteFile processing { QStringLiteral("files/meeting-1"), QStringLiteral("u"),
        QStringLiteral("audio/mp4"), QStringLiteral("PROCESSING") };
    Running waiting(client->waitUntilActive(
        processing, std::make_shared<const SecretBytes>(SecretBytes::fromUtf16(kTestKey))));
    int polls = 0;
    while (!waiting.done()) {
        ASSERT_TRUE(spinUntil([&] {
            return waiting.done()
                || (clock.pendingSleepers() == 1 && server.requests(kFile).size() == polls);
        }));
        if (waiting.done())
            break;
        clock.advanceToNextSleeper();
        ++polls;
    }
    EXPECT_EQ(failureOf(waiting.result().error()),
        Failure::server(QStringLiteral("file never became ready")));
    EXPECT_EQ(server.requests(kFile).size(), 150) << "no poll starts at or after the deadline";
    EXPECT_EQ(clock.monotonicMs(), 300'000);
}

TEST_F(FileUploadTest, NotesFromARecordingAlwaysDeleteTheUploadedFile)
{
    const QString path = write(recording(100));
    const QByteArray notes = generateAnswer(QStringLiteral(
        R"({"summary":"We ship.","transcript":[{"speaker":"You","text":"Ship it"}]})"));
    struct Row
    {
        QStringList states;
        std::vector<Answer> answers;
        std::optional<Failure> expected;
        int generations;
        int polls;
        bool deletionFails = false;
    };
    const std::vector<Row> rows {
        { { QString() }, { Answer::json(200, notes) }, std::nullopt, 1, 0 },
        { { QString() }, { Answer::json(200, notes) }, std::nullopt, 1, 0, true },
        { { QStringLiteral("PROCESSING"), QStringLiteral("FAILED") }, {},
            Failure::server(QStringLiteral("file processing failed")), 0, 1 },
        { { QString() },
            { Answer::json(200, generateAnswer(QStringLiteral("prose"))),
                Answer::json(200, generateAnswer(QStringLiteral("{\"summary\":\"\"}"))) },
            Failure::of(Case::unreadableAnswer), 2, 0 },
        { { QString() },
            { Answer::json(429, R"({"error":{"details":[{"quotaId":"RequestsPerDay"}]}})") },
            Failure::of(Case::quota), 1, 0 },
    };
    for (const Row& row : rows) {
        FakeGeminiServer::FileService service;
        service.states = row.states;
        server.serveFiles(service);
        const int before = int(server.requests().size());
        for (std::size_t i = 0; i < row.answers.size(); ++i)
            server.enqueue(i == 0 ? kSecond : kThird, row.answers[i]);
        if (row.deletionFails)
            server.enqueue(kFile, Answer::json(500, "{}"));
        Running running(client->notesFromAudio(path, true, {}, {}));
        while (!running.done()) {
            spinUntil([&] { return running.done() || clock.pendingSleepers() > 0; });
            clock.advanceToNextSleeper();
        }
        const auto result = running.result();
        if (row.expected) {
            ASSERT_FALSE(result);
            EXPECT_EQ(failureOf(result.error()), *row.expected);
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(result->summary, QStringLiteral("We ship."));
        }
        const auto sent = [&](const QByteArray& method, const QByteArray& route) {
            int count = 0;
            for (const auto& request : server.requests().mid(before))
                count += request.method == method && request.path.endsWith(route);
            return count;
        };
        EXPECT_EQ(sent("POST", ":generateContent"), row.generations);
        EXPECT_EQ(sent("GET", kFile), row.polls) << "a file without a state is not polled";
        ASSERT_TRUE(spinUntil([&] { return sent("DELETE", kFile) == 1; }));
    }
    const auto generation = server.requests(kSecond).first().json();
    const QJsonArray parts
        = generation[QStringLiteral("contents")][0][QStringLiteral("parts")].toArray();
    EXPECT_EQ(parts[0][QStringLiteral("file_data")][QStringLiteral("file_uri")].toString(),
        server.endpoint().toString() + QStringLiteral("v1beta/files/meeting-1"));
    EXPECT_EQ(generation[QStringLiteral("generationConfig")].toObject().keys(),
        (QStringList { QStringLiteral("responseMimeType"), QStringLiteral("responseSchema") }));
}

} // namespace
} // namespace lumavert::test
