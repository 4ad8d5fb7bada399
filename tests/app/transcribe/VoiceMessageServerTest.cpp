#include "tests/app/transcribe/VoiceMessageFixture.h"

#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkProxy>

namespace lumavert::test {
namespace {

class ServerClients final : public MeetingController::NotesClients
{
public:
    ServerClients(QUrl endpoint, Clock& clock)
        : m_endpoint(std::move(endpoint))
        , m_clock(clock)
    {
    }
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            m_endpoint,
            [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("AIza-server"))); },
            m_clock);
    }

private:
    QUrl m_endpoint;
    Clock& m_clock;
};

const QByteArray flash = "/v1beta/models/gemini-3.5-flash:generateContent";
const QByteArray lite = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

TEST(VoiceMessageServerTest, ATranslationAndAReplyTravelAsPlainTextRequests)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    FakeGeminiServer server;
    QTemporaryDir dir;
    MeetingStore store(dir.path());
    RecordingPanel panel;
    VoiceMessageController::Services services;
    services.store = store;
    services.notesClients = std::make_shared<ServerClients>(server.endpoint(), Clock::system());
    services.languages = std::make_shared<FixedLanguages>();
    services.desktop = std::make_shared<RecordingDesktop>();
    VoiceMessageController controller(std::move(services));
    controller.setPanel(&panel);

    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), false);
    note.setKind(Meeting::Kind::voiceMessage);
    note.status = Meeting::Status::ready();
    note.duration = 12;
    note.spokenLanguage = QStringLiteral("pt-BR");
    note.transcript = { { QStringLiteral("A"), QStringLiteral("Oi, tudo bem?"), 0.0 } };
    ASSERT_TRUE(store.save(note).has_value());

    server.enqueue(flash,
        FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("Hi, how are you?"))));
    // The first model cannot: the second answers.
    server.enqueue(flash, FakeGeminiServer::Answer::json(500, R"({"error":{"message":"down"}})"));
    server.enqueue(lite,
        FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("\"Tudo ótimo!\""))));
    controller.show({ note.id }, std::nullopt);
    controller.reload();
    ASSERT_TRUE(spinUntil([&] {
        return controller.translations().value(note.id).kind
            == VoiceMessageController::WorkCase::done;
    }));
    EXPECT_EQ(controller.translations().value(note.id).text, QStringLiteral("Hi, how are you?"));
    ASSERT_TRUE(spinUntil([&] {
        return store.load(note.id)->savedTranslation(QStringLiteral("en-US")).has_value();
    }));

    controller.setReplyInstruction(QStringLiteral("say all great"));
    controller.writeReply(false);
    ASSERT_TRUE(spinUntil(
        [&] { return controller.reply().kind == VoiceMessageController::ReplyCase::done; }));
    EXPECT_EQ(controller.reply().text, QStringLiteral("Tudo ótimo!"));

    const auto requests = server.requests(flash);
    ASSERT_EQ(requests.size(), 2);
    for (const auto& request : requests) {
        const QJsonObject body = request.json();
        const QJsonObject config = body.value(QStringLiteral("generationConfig")).toObject();
        EXPECT_EQ(config.value(QStringLiteral("thinkingConfig"))
                      .toObject()
                      .value(QStringLiteral("thinkingLevel")),
            QStringLiteral("low"));
        EXPECT_FALSE(config.contains(QStringLiteral("responseSchema"))) << "plain text";
        EXPECT_EQ(request.header("x-goog-api-key"), QByteArray("AIza-server"));
    }
    const QString replyPrompt = QString::fromUtf8(requests[1].body);
    EXPECT_TRUE(replyPrompt.contains(QStringLiteral("Oi, tudo bem?")));
    EXPECT_TRUE(replyPrompt.contains(QStringLiteral("say all great")));
    EXPECT_EQ(server.requests(lite).size(), 1);
}

} // namespace
} // namespace lumavert::test
