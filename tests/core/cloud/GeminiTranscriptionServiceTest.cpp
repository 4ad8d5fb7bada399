#include "core/cloud/GeminiTranscriptionService.h"
#include "core/cloud/LongDictation.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/foundation/DictionaryStore.h"
#include "platform/UserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace lumavert;
using namespace lumavert::test;
using Answer = FakeGeminiServer::Answer;

namespace {

const QByteArray kInteractions = "/v1beta/interactions";

QByteArray errorBody(const QString& message)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("error"),
                             QJsonObject { { QStringLiteral("message"), message } } } })
        .toJson(QJsonDocument::Compact);
}

Answer text(const QString& transcript)
{
    return Answer::json(200, interactionAnswer(transcript));
}

Answer status(int code, const QByteArray& body = "{}")
{
    return Answer::json(code, body);
}

QStringList vocabularyOf(const FakeGeminiServer::Request& request)
{
    const QJsonArray terms = request.json()
                                 .value(QStringLiteral("generation_config"))
                                 .toObject()
                                 .value(QStringLiteral("transcription_config"))
                                 .toObject()
                                 .value(QStringLiteral("custom_vocabulary"))
                                 .toArray();
    QStringList list;
    for (const QJsonValue& term : terms)
        list << term.toString();
    return list;
}

} // namespace

inline void PrintTo(const TranscriptionFailure& failure, std::ostream* out)
{
    *out << describe(failure).toStdString();
}

class GeminiTranscriptionServiceTest : public GeminiFixture
{
protected:
    // The client keeps real request deadlines (never reached here), so that the only sleepers
    // on the fake clock are the service's own pauses.
    GeminiTranscriptionServiceTest()
        : realClient(
            [] { return std::optional(SecretBytes::fromUtf16(kTestKey)); }, Clock::system())
        , service(&realClient, clock)
    {
        freshDefaults();
        UserDefaults::standard()->set(
            QStringLiteral("endpointOverride"), server.endpoint().toString());
        UserDefaults::standard()->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
        audioPath = folder.filePath(QStringLiteral("audio.caf"));
        const std::vector<qint16> samples(16000, 0);
        EXPECT_TRUE(PcmAudioFile::writeCaf(audioPath, 16000, 1, samples));
    }

    // Runs a transcription to its end; every retry pause elapses as soon as it starts.
    TranscriptionOutcome transcribe(double seconds, DictationContext context = {},
        SendScope scope = {}, CancelToken cancel = {})
    {
        Running<TranscriptionOutcome> task(
            service.transcribe(audioPath, seconds, context, scope, cancel));
        spinUntil(
            [&] {
                clock.advanceToNextSleeper();
                return task.done();
            },
            10000);
        return task.result();
    }

    QTemporaryDir folder;
    QString audioPath;
    GeminiClient realClient;
    GeminiTranscriptionService service;
};

struct ResendCase
{
    const char* name;
    double seconds;
    std::vector<Answer> answers;
    tl::expected<QString, TranscriptionFailure> expected;
    int requests;
};

class GeminiTranscriptionResend : public GeminiTranscriptionServiceTest,
                                  public ::testing::WithParamInterface<ResendCase>
{
};

TEST_P(GeminiTranscriptionResend, RetriesNetworkOnceAndResendsAnEmptyAnswerOnce)
{
    const ResendCase& c = GetParam();
    for (const Answer& answer : c.answers)
        server.enqueue(kInteractions, answer);
    const TranscriptionOutcome outcome = transcribe(c.seconds);
    if (c.expected) {
        ASSERT_TRUE(outcome) << describe(outcome.error()).toStdString();
        EXPECT_EQ(outcome->rawTranscript, *c.expected);
    } else {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), c.expected.error());
    }
    EXPECT_EQ(server.requests(kInteractions).size(), c.requests);
}

const TranscriptionFailure kEmpty = TranscriptionError::emptyTranscript();

INSTANTIATE_TEST_SUITE_P(Answers, GeminiTranscriptionResend,
    ::testing::Values(ResendCase { "emptyJustUnderTheFloor", 0.59, { text(QString()) },
                          tl::make_unexpected(kEmpty), 1 },
        ResendCase { "emptyAtTheFloor", 0.6, { text(QString()), text(QString()) },
            tl::make_unexpected(kEmpty), 2 },
        ResendCase { "whiteSpaceIsEmpty", 0.6,
            { text(QStringLiteral(" \n\t")), text(QStringLiteral("  hi there \n")) },
            QStringLiteral("hi there"), 2 },
        ResendCase { "retryThenEmptyThenText", 2,
            { status(503), text(QString()), text(QStringLiteral("third")) },
            QStringLiteral("third"), 3 },
        ResendCase { "failedResendCountsAsEmpty", 2, { text(QString()), status(401) },
            tl::make_unexpected(kEmpty), 2 },
        ResendCase { "networkTwice", 2, { status(503), status(500) },
            tl::make_unexpected(
                TranscriptionFailure(TranscriptionError::network(QStringLiteral("http_500")))),
            2 },
        ResendCase { "timeoutIsRetried", 2, { status(504), text(QStringLiteral("ok")) },
            QStringLiteral("ok"), 2 },
        ResendCase { "quotaNotRetried", 2, { status(429) },
            tl::make_unexpected(TranscriptionFailure(TranscriptionError::rateLimitedTransient())),
            1 },
        ResendCase { "authNotRetried", 2, { status(401) },
            tl::make_unexpected(TranscriptionFailure(TranscriptionError::auth())), 1 },
        ResendCase { "badRequestWithoutVocabulary", 2,
            { status(400, errorBody(QStringLiteral("bad audio"))) },
            tl::make_unexpected(
                TranscriptionFailure(TranscriptionError::badRequest(QStringLiteral("bad audio")))),
            1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeminiTranscriptionServiceTest, UploadsFlacAndBuildsTheResult)
{
    ASSERT_TRUE(DictionaryStore::saveReplacement(
                    std::nullopt, QStringLiteral("loomavert"), QStringLiteral("Lumavert"))
        == std::nullopt);
    UserDefaults::standard()->set(QStringLiteral("writingMode"), QStringLiteral("polished"));
    server.enqueue(kInteractions, text(QStringLiteral("  I use loomavert daily ")));
    server.enqueue(kInteractions, text(QStringLiteral("smart")));
    DictationContext verbatim;
    verbatim.forceVerbatim = true;
    const auto outcome = transcribe(3, verbatim);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->rawTranscript, QStringLiteral("I use loomavert daily"));
    EXPECT_EQ(outcome->cleanedTranscript, QStringLiteral("I use Lumavert daily"));
    EXPECT_EQ(outcome->modelID, QStringLiteral("gemini-3.5-transcribe/verbatim"));
    EXPECT_EQ(outcome->intent, std::nullopt);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("audio.flac"))));

    const auto request = server.requests(kInteractions).first().json();
    EXPECT_EQ(
        request.value(QStringLiteral("model")).toString(), QStringLiteral("gemini-3.5-transcribe"));
    const QJsonObject input = request.value(QStringLiteral("input")).toArray().first().toObject();
    EXPECT_EQ(input.value(QStringLiteral("mime_type")).toString(), QStringLiteral("audio/flac"));
    EXPECT_TRUE(QByteArray::fromBase64(input.value(QStringLiteral("data")).toString().toLatin1())
                    .startsWith("fLaC"));
    EXPECT_FALSE(request.value(QStringLiteral("generation_config"))
                     .toObject()
                     .value(QStringLiteral("transcription_config"))
                     .toObject()
                     .contains(QStringLiteral("mode")));

    const auto smart = transcribe(3);
    ASSERT_TRUE(smart);
    EXPECT_EQ(smart->modelID, QStringLiteral("gemini-3.5-transcribe/smart"));
}

TEST_F(GeminiTranscriptionServiceTest, TheKeyIsReadBesideTheEncodingAndServesOneRequest)
{
    // The keyring answers over D-Bus: read on this thread, it held the upload up. A key read
    // ahead serves the first request only; the retry after a failed one asks the keyring again.
    std::mutex mutex;
    std::vector<std::thread::id> readers;
    GeminiClient client(
        [&] {
            std::lock_guard lock(mutex);
            readers.push_back(std::this_thread::get_id());
            return std::optional(SecretBytes::fromUtf16(kTestKey));
        },
        Clock::system());
    GeminiTranscriptionService keyed(&client, clock);
    server.enqueue(kInteractions, status(503));
    server.enqueue(kInteractions, text(QStringLiteral("first")));
    server.enqueue(kInteractions, text(QStringLiteral("second")));
    for (const QString& expected : { QStringLiteral("first"), QStringLiteral("second") }) {
        Running<TranscriptionOutcome> task(keyed.transcribe(audioPath, 2, {}, {}, {}));
        spinUntil(
            [&] {
                clock.advanceToNextSleeper();
                return task.done();
            },
            10000);
        ASSERT_TRUE(task.done());
        const TranscriptionOutcome outcome = task.result();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->rawTranscript, expected);
    }

    const auto requests = server.requests(kInteractions);
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests)
        EXPECT_EQ(request.header("x-goog-api-key"), kTestKey.toUtf8());
    std::lock_guard lock(mutex);
    ASSERT_EQ(readers.size(), 3u) << "one read for each request, none kept for another";
    const std::thread::id self = std::this_thread::get_id();
    EXPECT_NE(readers[0], self);
    EXPECT_EQ(readers[1], self) << "the retry reads its own key";
    EXPECT_NE(readers[2], self);
}

TEST_F(GeminiTranscriptionServiceTest, RejectedHintsThenVocabularyAreDroppedAndThatListSuppressed)
{
    for (const QString& term : { QStringLiteral("Quarkus"), QStringLiteral("Zeebe") })
        ASSERT_TRUE(DictionaryStore::add(term));
    DictationContext context;
    context.hints = { QStringLiteral("Figma"), QStringLiteral("zeebe") };

    server.enqueue(kInteractions, status(400, errorBody(QStringLiteral("bad hint"))));
    server.enqueue(kInteractions, status(400, errorBody(QStringLiteral("bad vocabulary"))));
    server.enqueue(kInteractions, text(QStringLiteral("first")));
    ASSERT_TRUE(transcribe(2, context));
    auto requests = server.requests(kInteractions);
    ASSERT_EQ(requests.size(), 3);
    const QStringList dictionary = vocabularyOf(requests[0]).mid(0, 2);
    EXPECT_EQ(QSet<QString>(dictionary.begin(), dictionary.end()),
        (QSet<QString> { QStringLiteral("Quarkus"), QStringLiteral("Zeebe") }));
    EXPECT_EQ(vocabularyOf(requests[0]), dictionary + QStringList { QStringLiteral("Figma") })
        << "a hint repeating a dictionary term is not sent";
    EXPECT_EQ(vocabularyOf(requests[1]), dictionary);
    EXPECT_EQ(vocabularyOf(requests[2]), QStringList());

    server.enqueue(kInteractions, text(QStringLiteral("second")));
    ASSERT_TRUE(transcribe(2, context));
    requests = server.requests(kInteractions);
    // Without the dictionary terms, the hint that repeated one is no longer a repeat.
    EXPECT_EQ(vocabularyOf(requests[3]),
        (QStringList { QStringLiteral("Figma"), QStringLiteral("zeebe") }))
        << "the suppressed list is not sent; the hints still are";

    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Camunda")));
    server.enqueue(kInteractions, text(QStringLiteral("third")));
    ASSERT_TRUE(transcribe(2));
    EXPECT_EQ(vocabularyOf(server.requests(kInteractions)[4]).size(), 3)
        << "a changed dictionary is sent again";
}

TEST_F(GeminiTranscriptionServiceTest, SendsAtMostThirtyDictionaryTermsAndRecordsTheUpload)
{
    for (int i = 0; i < 31; ++i)
        ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Term%1x").arg(i)));
    auto ledger = std::make_shared<SendLedger>();
    server.enqueue(kInteractions, text(QStringLiteral("done")));
    DictationContext context;
    context.hints = { QStringLiteral("Grafana") };
    ASSERT_TRUE(transcribe(2, context, SendScope(ledger)));
    EXPECT_EQ(vocabularyOf(server.requests(kInteractions).first()).size(), 31);
    const auto items = ledger->snapshot();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].vocabularyTerms, 30);
    EXPECT_EQ(items[0].windowNames, 1);
    EXPECT_EQ(items[0].hints, QStringList { QStringLiteral("Grafana") });
}

TEST_F(GeminiTranscriptionServiceTest, CancelledRetryPauseEndsTheCallWithoutASecondRequest)
{
    server.enqueue(kInteractions, status(503));
    server.enqueue(kInteractions, text(QStringLiteral("never")));
    CancelToken cancel;
    Running<TranscriptionOutcome> task(service.transcribe(audioPath, 2, {}, {}, cancel));
    ASSERT_TRUE(spinUntil([&] { return clock.pendingSleepers() == 1; })) << "the retry pause";
    cancel.cancel();
    const auto outcome = task.result();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(),
        TranscriptionFailure(OtherTranscriptionFailure { QStringLiteral("cancelled") }));
    EXPECT_EQ(server.requests(kInteractions).size(), 1);
}

TEST_F(GeminiTranscriptionServiceTest, AnUploadThatCannotBeWrittenIsAFullDiskAndNothingIsSent)
{
    TranscriptionOutcome outcome;
    {
        const FullDisk full;
        ASSERT_TRUE(full.isFull());
        outcome = transcribe(2);
    }
    ASSERT_FALSE(outcome);
    const auto* failure = std::get_if<OtherTranscriptionFailure>(&outcome.error());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->diskFull) << failure->description.toStdString();
    EXPECT_TRUE(server.requests(kInteractions).isEmpty());
    EXPECT_TRUE(QFile::exists(audioPath)) << "the recording stays";
}

TEST_F(GeminiTranscriptionServiceTest, LongRecordingGoesUpInPiecesThreeAtATime)
{
    const std::vector<qint16> silence(size_t(16000) * 1800, 0);
    ASSERT_TRUE(PcmAudioFile::writeCaf(audioPath, 16000, 1, silence));
    const auto cut = LongDictation::pieces(audioPath);
    ASSERT_TRUE(cut);
    const int pieces = int(cut->size());
    ASSERT_GE(pieces, 4);

    for (int i = 0; i < pieces; ++i) {
        Answer slow = text(QStringLiteral("part"));
        slow.delayMs = 150;
        server.enqueue(kInteractions, slow);
    }
    const auto outcome = transcribe(1800);
    ASSERT_TRUE(outcome) << describe(outcome.error()).toStdString();
    EXPECT_EQ(server.requests(kInteractions).size(), pieces);
    EXPECT_EQ(server.maxOutstanding(), 3);
    EXPECT_EQ(
        outcome->rawTranscript, QStringList(pieces, QStringLiteral("part")).join(QLatin1Char(' ')));

    // One piece refused: the others are cancelled and the refusal comes back.
    server.enqueue(kInteractions, status(401));
    for (int i = 1; i < 3; ++i) {
        Answer slow = text(QStringLiteral("late"));
        slow.delayMs = 300;
        server.enqueue(kInteractions, slow);
    }
    const auto refused = transcribe(1800);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), TranscriptionFailure(TranscriptionError::auth()));
    EXPECT_EQ(server.requests(kInteractions).size(), pieces + 3)
        << "no piece starts after the failure";
    spinUntil([] { return false; }, 400); // the cancelled answers drain

    for (int i = 0; i < pieces; ++i)
        server.enqueue(kInteractions, text(QStringLiteral("  ")));
    const auto empty = transcribe(1800);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), kEmpty);
}
