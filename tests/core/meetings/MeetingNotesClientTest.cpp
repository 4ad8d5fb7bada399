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
            server.endpoint(), [this] { return key; }, clock);
        audio = dir.filePath(QStringLiteral("piece-0.m4a"));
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
