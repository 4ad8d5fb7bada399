#include "app/dictation/DictationController.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "core/history/HistoryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/UserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/DesktopSetUp.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XTestKey.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace lumavert {
namespace {

const QByteArray kInteractions = QByteArrayLiteral("/v1beta/interactions");
const QString kSpoken = QStringLiteral("Hello from the desktop.");

// The running controller on the real backends: the talk key held with XTest, speech played into
// the session's virtual microphone, the upload answered by a fake Gemini server on loopback, and
// the text read back from a GTK entry over AT-SPI.
void dictateIntoGtkEntry()
{
    test::DesktopSetUp session;
    ASSERT_TRUE(session.isValid());
    const QString speech = session.speech(kSpoken);
    ASSERT_FALSE(speech.isEmpty());
    ASSERT_TRUE(session.openMicrophone());

    AppServices::installBackends();
    const auto defaults = UserDefaults::standard();
    test::FakeGeminiServer& server = session.gemini();
    for (int i = 0; i < 3; ++i)
        server.enqueue(kInteractions,
            test::FakeGeminiServer::Answer::json(200, test::interactionAnswer(kSpoken)));
    defaults->set(QStringLiteral("endpointOverride"), session.endpoint());
    defaults->set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    defaults->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    // The recording goes up as a file, so the upload below can be checked.
    defaults->set(QStringLiteral("liveTranscription"), false);
    defaults->set(QStringLiteral("hasCompletedOnboarding"), true);

    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    ASSERT_TRUE(field.focus());

    DictationController::Options options;
    options.apiKey = [] { return std::optional(SecretBytes::fromUtf16(test::kTestKey)); };
    options.historyPath = session.filePath(QStringLiteral("history.sqlite"));
    AppServices root;
    DictationController controller(root.dictation(std::move(options)));
    root.warmWhenReady(controller);
    // The history is kept beside the controller, as the application's root keeps it.
    root.keepHistory(controller);
    root.surroundAudio(controller);
    root.keepLandings(controller);
    root.pasteAgain(controller);
    root.tellSettingChanges(controller);
    controller.start(false);
    ASSERT_TRUE(test::spinUntil([&] { return controller.engineActive(); }, 5000));
    std::optional<QString> folder;
    QObject::connect(&controller.coordinator(), &DictationCoordinator::sessionUpdated,
        [&](const SessionMeta&, const QString& path) { folder = path; });

    test::XTestKey key(XK_Control_R);
    test::spinUntil([] { return false; }, 300);
    key.set(true);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return controller.coordinator().state().kind() == DictationState::Kind::recording
                && controller.coordinator().audioFlowing();
        },
        8000))
        << controller.coordinator().stateDescription().toStdString();
    ASSERT_TRUE(session.play(speech));
    test::spinUntil([] { return false; }, 400);
    key.set(false);

    ASSERT_TRUE(
        test::spinUntil([&] { return controller.coordinator().state().isTerminal(); }, 20000))
        << controller.coordinator().stateDescription().toStdString();
    EXPECT_EQ(controller.coordinator().state(), DictationState::done(DictationOutcome::inserted))
        << controller.coordinator().stateDescription().toStdString();
    EXPECT_EQ(field.askServingEvents(QStringLiteral("text")), kSpoken);

    // The upload carried the recording, and the session is on disk and in the history.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_GT(server.requests().first().body.size(), 1000);
    ASSERT_TRUE(folder);
    const auto meta = SessionMeta::read(*folder);
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    const auto rows = controller.historyStore()->visibleRecords(std::nullopt, 10);
    ASSERT_EQ(rows.size(), 1u);
}

// The dictation runs in a child process, tried once more when libpulse aborts it.
TEST(DictationDesktopTest, heldTalkKeyAndSpeechLandInAGtkEntry)
{
    const QString missing
        = test::DesktopSetUp::missing({ "espeak-ng", "paplay", "pactl", "pacat" });
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (test::isRetryChild())
        dictateIntoGtkEntry();
    else
        test::runInChild();
}

} // namespace
} // namespace lumavert
