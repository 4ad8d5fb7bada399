#include "app/ask/AskController.h"
#include "app/ask/ScreenCapture.h"
#include "app/context/WindowText.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/QtScreenGrab.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/app/ask/FakeAskAccount.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeInserter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Answer = test::FakeGeminiServer::Answer;

const QByteArray askPath = "/v1beta/models/gemini-3.5-flash:generateContent";
const QString sentence = QStringLiteral("The quarterly report is due on Friday");

QByteArray groundedAnswer()
{
    const QJsonObject chunk { { "web",
        QJsonObject { { "uri", "https://example.org/report" }, { "title", "example.org" } } } };
    const QJsonObject candidate { { "finishReason", "STOP" },
        { "content",
            QJsonObject {
                { "parts", QJsonArray { QJsonObject { { "text", "It is due on Friday." } } } } } },
        { "groundingMetadata", QJsonObject { { "groundingChunks", QJsonArray { chunk } } } } };
    return QJsonDocument(QJsonObject { { "candidates", QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

// The agent's road into the panel: an exchange made from the real walk of a GTK window's text
// and a real masked grab, answered by the model with the screen text and one JPEG.
class ScreenExchangeDesktopTest : public test::GeminiFixture
{
};

TEST_F(ScreenExchangeDesktopTest, anExchangeFromTheScreenIsAnsweredWithItsTextAndPicture)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::freshDefaults();
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(
        field.ask(QStringLiteral("set ") + sentence + QStringLiteral(" 0")), QStringLiteral("ok"));
    ASSERT_TRUE(field.activate());
    const auto pid = qint32(field.pid());

    auto x11 = std::make_shared<X11Workspace>();
    QString screenText;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            screenText
                = WindowText(WindowText::Dependencies {
                                 std::make_shared<AtspiAccessibilityReader>(), x11, nullptr })
                      .read(pid, 4000);
            return screenText.contains(sentence);
        },
        20000))
        << screenText.toStdString();
    ScreenCapture screen({ std::make_shared<QtScreenGrab>(), x11, QStringLiteral("ai.lumavert.mac"),
        qint32(QCoreApplication::applicationPid()) });
    const auto taken = screen.capture(pid);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->shots.size(), 1u);

    server.enqueue(askPath, Answer::json(200, groundedAnswer()));
    QTemporaryDir dir;
    AskController::Services services;
    services.decider = std::make_shared<test::FakeDecider>(clock);
    services.notes = std::make_shared<test::FakeNotes>(clock);
    services.gemini = std::shared_ptr<GeminiClient>(client.release());
    auto account = std::make_shared<test::FakeAskAccount>();
    account->url = server.endpoint();
    services.account = account;
    services.defaults = UserDefaults::standard();
    services.workspace = std::make_shared<FakeWorkspace>();
    services.pasteboard = std::make_shared<FakePasteboard>();
    services.inserter = std::make_shared<test::FakeInserter>();
    services.clock = &clock;
    test::FakePanel panel;
    AskController controller(services, &panel);

    controller.begin(dir.path());
    AskController::Exchange exchange;
    exchange.question = QStringLiteral("When is the report due?");
    exchange.screen = screenText;
    for (const ScreenCapture::Shot& shot : taken->shots)
        exchange.images.push_back(shot.image);
    controller.appendExchange(exchange);
    controller.answer(0);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return controller.exchanges().front().answer || controller.exchanges().front().error;
        },
        20000));
    ASSERT_TRUE(controller.exchanges().front().answer)
        << controller.exchanges().front().error.value_or(QString()).toStdString();
    const AskAnswer& answer = *controller.exchanges().front().answer;
    EXPECT_EQ(answer.text, QStringLiteral("It is due on Friday."));
    ASSERT_EQ(answer.sources.size(), 1u);
    EXPECT_EQ(answer.sources[0].url, QUrl(QStringLiteral("https://example.org/report")));

    ASSERT_EQ(server.requests(askPath).size(), 1);
    const QByteArray sent = server.requests(askPath)[0].body;
    EXPECT_TRUE(sent.contains(sentence.toUtf8()));
    EXPECT_EQ(sent.count("image/jpeg"), 1);
    // Sent once: a retry carries no picture.
    EXPECT_TRUE(controller.exchanges().front().images.empty());
}

} // namespace
} // namespace lumavert
