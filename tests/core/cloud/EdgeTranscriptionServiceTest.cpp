#include "core/cloud/EdgeTranscriptionService.h"

#include "core/cloud/PcmAudioFile.h"
#include "core/cloud/RoutingTranscriptionService.h"
#include "core/history/SendLedger.h"
#include "tests/core/cloud/EdgeTestSupport.h"
#include "tests/core/cloud/FlacTestSupport.h"
#include "tests/support/FakeTranscriptionService.h"
#include "tests/support/FullDisk.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

QStringList terms(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("term%1").arg(i);
    return list;
}

class EdgeTranscriptionServiceTest : public EdgeFixture
{
protected:
    EdgeTranscriptionServiceTest()
    {
        signedInClient();
        service = std::make_unique<EdgeTranscriptionService>(
            client.get(), [this] { return vocabulary; },
            [] {
                return QList<ReplacementEngine::Rule> { { QStringLiteral("teh"),
                    QStringLiteral("the") } };
            });
    }

    // `seconds` of noise loud enough that FLAC cannot squeeze it.
    QString recording(double seconds, int amplitude = 3000)
    {
        const QString path = folder.filePath(QStringLiteral("audio.caf"));
        EXPECT_TRUE(
            PcmAudioFile::writeCaf(path, 16000, 1, makeNoise(size_t(seconds * 16000), amplitude)));
        return path;
    }
    TranscriptionOutcome transcribe(
        const QString& audio, const DictationContext& context, SendScope scope = {})
    {
        return Running(service->transcribe(audio, 1.0, context, scope, {})).result();
    }
    bool leftoverFlac() const
    {
        return QFile::exists(
            folder.filePath(QString::fromLatin1(EdgeTranscriptionService::flacName)));
    }

    QTemporaryDir folder;
    QStringList vocabulary;
    std::unique_ptr<EdgeTranscriptionService> service;
};

TEST_F(EdgeTranscriptionServiceTest, SendsTheRecordingAndAppliesTheReplacementRules)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("text"), QStringLiteral("  teh plan is set\n") },
            { QStringLiteral("spoken"), QString() } }));
    vocabulary = terms(150);
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.purpose = SessionPurpose::agent;
    context.selectedText = QStringLiteral("two  words");
    auto ledger = std::make_shared<SendLedger>();

    const auto outcome = transcribe(recording(2), context, SendScope(ledger));

    ASSERT_TRUE(outcome) << describe(outcome.error()).toStdString();
    EXPECT_EQ(*outcome,
        (TranscriptionResult { QStringLiteral("teh plan is set"), QStringLiteral("the plan is set"),
            QStringLiteral("lumavert-edge"), QStringLiteral("insert") }));
    EXPECT_FALSE(leftoverFlac());

    const auto sent = server.requests(FakeEdgeServer::speakPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(FakeEdgeServer::bearer(sent[0]), kAccess);
    const auto parts = FakeEdgeServer::parts(sent[0]);
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[0].name, "audio");
    EXPECT_EQ(parts[0].fileName, "voice.flac");
    EXPECT_EQ(parts[0].contentType, "audio/flac");
    EXPECT_TRUE(parts[0].bytes.startsWith("fLaC"));
    EXPECT_EQ(parts[1].name, "host_app");
    EXPECT_EQ(parts[1].bytes, "org.gnome.TextEditor");
    EXPECT_EQ(parts[2].name, "locale");
    EXPECT_EQ(parts[3].name, "text");
    EXPECT_EQ(parts[3].bytes, "two  words");
    EXPECT_EQ(parts[4].name, "vocabulary");
    EXPECT_EQ(parts[4].bytes, terms(100).join(QLatin1Char(',')).toUtf8());

    SentItem expected(SentItem::Kind::audioUpload, QStringLiteral("lumavert"),
        QStringLiteral("lumavert-edge"), QStringLiteral("transcribe"));
    expected.vocabularyTerms = 100;
    expected.selectionWords = 2;
    expected.appIdentifier = true;
    expected.signedIn = true;
    EXPECT_EQ(ledger->snapshot(), std::vector<SentItem> { expected });
}

TEST_F(EdgeTranscriptionServiceTest, AnEditIntentKeepsTheTextAsTheServerWroteIt)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("intent"), QStringLiteral("edit") },
            { QStringLiteral("text"), QStringLiteral("make teh title bold") },
            { QStringLiteral("spoken"), QStringLiteral("uh make teh title bold") } }));
    const auto outcome = transcribe(recording(2), {});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(*outcome,
        (TranscriptionResult { QStringLiteral("uh make teh title bold"),
            QStringLiteral("make teh title bold"), QStringLiteral("lumavert-edge"),
            QStringLiteral("edit") }));
}

TEST_F(EdgeTranscriptionServiceTest, AnAnswerOfOnlyWhiteSpaceIsAnEmptyTranscript)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("text"), QStringLiteral(" \n ") } }));
    const auto outcome = transcribe(recording(2), {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), TranscriptionFailure(TranscriptionError::emptyTranscript()));
}

TEST_F(EdgeTranscriptionServiceTest, RecordingsOutsideTheServersLimitsAreNeverSent)
{
    const auto tiny = transcribe(recording(0.01, 0), {});
    ASSERT_FALSE(tiny);
    EXPECT_EQ(tiny.error(), TranscriptionFailure(TranscriptionError::emptyTranscript()));
    EXPECT_FALSE(leftoverFlac());

    // Five minutes of loud noise encode to more than 8,000,000 bytes.
    const auto huge = transcribe(recording(300, 30000), {});
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(),
        TranscriptionFailure(TranscriptionError::badRequest(
            QStringLiteral("too_long: Lumavert's servers take up to about 4 minutes at a time"))));
    EXPECT_FALSE(leftoverFlac());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(EdgeTranscriptionServiceTest, ServerFailuresBecomeTranscriptionFailures)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::refusal(500, {}, QStringLiteral("decoder crashed")));
    server.enqueue(
        FakeEdgeServer::speakPath, FakeEdgeServer::refusal(401, QStringLiteral("account_deleted")));
    EXPECT_EQ(transcribe(recording(2), {}).error(),
        TranscriptionFailure(
            TranscriptionError::network(QStringLiteral("edge 500: decoder crashed"))));
    EXPECT_EQ(transcribe(recording(2), {}).error(),
        TranscriptionFailure(TranscriptionError::signedOut()));
    // Signed out now: nothing more is sent.
    EXPECT_EQ(transcribe(recording(2), {}).error(),
        TranscriptionFailure(TranscriptionError::signedOut()));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(EdgeTranscriptionServiceTest, AnUploadThatCannotBeWrittenIsAFullDiskAndNothingIsSent)
{
    const QString audio = recording(2);
    TranscriptionOutcome outcome;
    {
        const FullDisk full;
        ASSERT_TRUE(full.isFull());
        outcome = transcribe(audio, {});
    }
    ASSERT_FALSE(outcome);
    const auto* failure = std::get_if<OtherTranscriptionFailure>(&outcome.error());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->diskFull) << failure->description.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(EdgeTranscriptionErrorTest, MapsEveryEdgeError)
{
    const std::pair<EdgeError, TranscriptionError> cases[] = {
        { EdgeError::server(502, QStringLiteral("x")), TranscriptionError::rateLimitedTransient() },
        { EdgeError::server(429), TranscriptionError::rateLimitedTransient() },
        { EdgeError::server(500, QStringLiteral("boom")),
            TranscriptionError::network(QStringLiteral("edge 500: boom")) },
        { EdgeError::server(404), TranscriptionError::network(QStringLiteral("edge 404: ")) },
        { EdgeError::signedOut(), TranscriptionError::signedOut() },
        { EdgeError::accountDeleted(), TranscriptionError::signedOut() },
        { EdgeError::offline(), TranscriptionError::offline() },
    };
    for (const auto& [edge, expected] : cases)
        EXPECT_EQ(EdgeTranscriptionService::transcriptionError(edge), expected)
            << edge.caseName().toStdString();
}

TEST(EdgeFormFieldsTest, SendsTheSelectionOnlyForAnAgentAndUpToTheLimit)
{
    struct Case
    {
        const char* name;
        SessionPurpose purpose;
        std::optional<QString> selection;
        bool sent;
    };
    const Case cases[] = {
        { "agent, 4000 characters", SessionPurpose::agent, QString(4000, QLatin1Char('a')), true },
        { "agent, 4001 characters", SessionPurpose::agent, QString(4001, QLatin1Char('a')), false },
        { "agent, empty", SessionPurpose::agent, QString(), false },
        { "agent, none", SessionPurpose::agent, std::nullopt, false },
        { "dictation", SessionPurpose::dictation, QStringLiteral("words"), false },
    };
    for (const Case& c : cases) {
        DictationContext context;
        context.purpose = c.purpose;
        context.selectedText = c.selection;
        const auto fields = EdgeTranscriptionService::formFields(context, {}, QLocale::c());
        EXPECT_EQ(fields.contains(QStringLiteral("text")), c.sent) << c.name;
        EXPECT_FALSE(fields.contains(QStringLiteral("host_app"))) << c.name;
        EXPECT_EQ(fields.value(QStringLiteral("locale")), QStringLiteral("en")) << c.name;
        EXPECT_EQ(fields.value(QStringLiteral("vocabulary"), QStringLiteral("<absent>")), QString())
            << c.name;
    }
}

TEST_F(EdgeTranscriptionServiceTest, AnAccountRouteWithoutANetworkIsOfflineAndStaysThere)
{
    server.stopListening();
    AccountConfig config { QStringLiteral("k"), QStringLiteral("b"),
        QUrl(QStringLiteral("http://127.0.0.1:9")) };
    EdgeClient unreachable(config, store, {}, clock);
    auto edge = std::make_shared<EdgeTranscriptionService>(
        &unreachable, [] { return QStringList(); },
        [] { return QList<ReplacementEngine::Rule>(); });
    auto own = std::make_shared<FakeTranscriptionService>();
    RoutingTranscriptionService router(own, [edge] { return edge; });
    DictationContext context;
    context.aiSource = QStringLiteral("account");

    const auto outcome = Running(router.transcribe(recording(2), 2, context, {}, {})).result();

    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), TranscriptionFailure(TranscriptionError::offline()));
    EXPECT_TRUE(own->calls.empty());
    EXPECT_TRUE(unreachable.isSignedIn());
}

TEST_F(EdgeTranscriptionServiceTest, TheProviderServesOnlyWhileSignedIn)
{
    server.enqueue(FakeEdgeServer::speakPath,
        FakeEdgeServer::ok({ { QStringLiteral("text"), QStringLiteral("hello") } }));
    server.enqueue(FakeEdgeServer::logoutPath, FakeEdgeServer::ok());
    auto own = std::make_shared<FakeTranscriptionService>();
    RoutingTranscriptionService router(own,
        EdgeTranscriptionService::provider(
            client.get(), [] { return QStringList(); },
            [] { return QList<ReplacementEngine::Rule>(); }));
    DictationContext context;
    context.aiSource = QStringLiteral("account");

    const auto signedIn = Running(router.transcribe(recording(2), 2, context, {}, {})).result();
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->modelID, QStringLiteral("lumavert-edge"));

    finish(client->signOut());
    const auto signedOut = Running(router.transcribe(recording(2), 2, context, {}, {})).result();
    ASSERT_FALSE(signedOut);
    EXPECT_EQ(signedOut.error(), TranscriptionFailure(TranscriptionError::signedOut()));

    client.reset();
    EXPECT_EQ(Running(router.transcribe(recording(2), 2, context, {}, {})).result().error(),
        TranscriptionFailure(TranscriptionError::signedOut()));
    EXPECT_TRUE(own->calls.empty());
    EXPECT_EQ(server.requests(FakeEdgeServer::speakPath).size(), 1);
}

} // namespace
} // namespace lumavert::test
