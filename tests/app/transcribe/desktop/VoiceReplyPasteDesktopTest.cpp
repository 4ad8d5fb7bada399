#include "app/dictation/PreviousApp.h"
#include "app/meetings/MeetingControllerServices.h"
#include "app/transcribe/UserLanguages.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/transcribe/VoiceMessagePanelFeed.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/InsertionCoordinator.h"
#include "core/meetings/MeetingStore.h"
#include "platform/SecretStore.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/FocusedEntryTest.h"
#undef Status

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using test::settle;
using test::waitFor;

const QByteArray flash = "/v1beta/models/gemini-3.5-flash:generateContent";
const QString heard = QStringLiteral("tell her yes, I'll be there at six");
const QString written = QStringLiteral("Yes! I'll be there at six.");

class EnglishOnly final : public UserLanguages
{
public:
    QStringList preferred() const override { return { QStringLiteral("en-US") }; }
    QStringList recent() const override { return {}; }
    void remember(const QString&) override { }
};

// The reply dictation, without a microphone: "Done speaking" hands over what it heard, a
// moment later, as a finished dictation does.
class HeardReply final : public VoiceMessageController::ReplyVoice
{
public:
    explicit HeardReply(VoiceMessageController& controller)
        : m_controller(&controller)
    {
    }
    bool start(const std::optional<VoiceReplyTarget>&) override
    {
        ++starts;
        return true;
    }
    void stop() override
    {
        QTimer::singleShot(50, m_controller.data(), [controller = m_controller] {
            if (controller)
                controller->finishReplyInstruction(heard);
        });
    }
    int starts = 0;

private:
    QPointer<VoiceMessageController> m_controller;
};

struct PasteCase
{
    const char* name;
    // The user clicks back into the chat before pressing Paste: the panel no longer has the
    // keyboard, so the chat needs no bringing forward.
    bool chatTakesKeyboardBack;
};

void PrintTo(const PasteCase& paste, std::ostream* out)
{
    *out << paste.name;
}

// A voice note opened over a GTK chat: the panel shows without taking the chat's focus, "Reply"
// listens, "Done speaking" has the reply written by the (fake) Gemini server, and "Paste"
// puts it into the chat's entry, read back over AT-SPI. Real: the controller, the panel's window
// and view, the clicks, the reply target taken from the active window, the Gemini client, the
// insertion over AT-SPI, the clipboard and XTest. Fake: the microphone and its transcription,
// and the model's server; the note comes in already transcribed, as its record after the import.
class VoiceReplyPasteDesktopTest : public test::FocusedEntryTest,
                                   public testing::WithParamInterface<PasteCase>
{
protected:
    void SetUp() override
    {
        FocusedEntryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        test::freshDefaults();
        SecretStore::install(std::make_shared<FakeSecretStore>());
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIzaVoiceReplyPasteKey")));
        SettingsStore().setEndpointOverride(server.endpoint().toString());
        ASSERT_TRUE(dir.isValid());
    }

    // The item's middle on the screen, clicked as a user would.
    bool click(VoiceMessagePanelController& panel, const char* name)
    {
        QQuickItem* item = findItem(panel.view(), QLatin1String(name));
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        const QPoint at = probe.position(panel.panel()->winId())
            + item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") })
            == 0;
    }

    static QQuickItem* findItem(QQuickItem* item, QLatin1String name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name))
                return found;
        return nullptr;
    }

    // The chat's focused entry, as a screen reader reads it.
    std::optional<QString> chatText(AtspiAccessibilityReader& reader)
    {
        const auto application = reader.application(qint32(field->pid()), 1s);
        const auto entry = application ? reader.focusedElement(*application, 1s) : std::nullopt;
        return entry ? reader.text(*entry, 0, -1, 1s) : std::nullopt;
    }

    test::FakeGeminiServer server;
    QTemporaryDir dir;
};

TEST_P(VoiceReplyPasteDesktopTest, TheWrittenReplyLandsInTheChatItWasOpenedFrom)
{
    MeetingStore store(dir.path());
    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), false);
    note.setKind(Meeting::Kind::voiceMessage);
    note.status = Meeting::Status::ready();
    note.duration = 9;
    note.sourceName = QStringLiteral("PTT-20260101-WA0001.opus");
    note.spokenLanguage = QStringLiteral("en-US");
    note.transcript = { { QStringLiteral("Speaker 1"),
        QStringLiteral("Are you coming to dinner tonight?"), 0.0 } };
    ASSERT_TRUE(store.save(note).has_value());
    server.enqueue(flash, test::FakeGeminiServer::Answer::json(200, test::generateAnswer(written)));

    auto workspace = std::make_shared<X11Workspace>();
    PreviousApp previous(workspace);
    previous.startWatching();
    ASSERT_TRUE(waitFor([&] {
        const auto app = previous.current();
        return app && app->processIdentifier == qint32(field->pid());
    })) << "the chat never counted as the application the user came from";
    const auto target = VoiceReplyTarget::from(previous, *workspace);
    ASSERT_TRUE(target.has_value());
    EXPECT_EQ(target->window, fieldWindow);
    ASSERT_FALSE(target->app.localizedName.isEmpty()) << "Paste shows only for a named chat";

    auto reader = std::make_shared<AtspiAccessibilityReader>();
    ASSERT_TRUE(reader->isConnected());
    InsertionCoordinator insertion(
        InsertionCoordinator::Services { std::make_shared<AtspiAccessibility>(), workspace,
            std::make_shared<QClipboardPasteboard>(), std::make_shared<XTestKeySynthesizer>() });

    VoiceMessageController::Services services;
    services.store = store;
    services.notesClients = MeetingControllerServices::geminiClients(Clock::system());
    services.languages = std::make_shared<EnglishOnly>();
    services.desktop = std::make_shared<WorkspaceReplyDesktop>(workspace, &insertion);
    services.clock = &Clock::system();
    VoiceMessageController controller(std::move(services));
    VoiceMessagePanelModel model;
    VoiceMessagePanelController panel(model, VoiceMessagePanelController::Desktop::live());
    VoiceMessagePanelFeed::Sources sources;
    sources.controller = &controller;
    sources.languages = std::make_shared<EnglishOnly>();
    VoiceMessagePanelFeed feed(std::move(sources), model);
    HeardReply voice(controller);
    controller.setPanel(&panel);
    controller.setReplyVoice(&voice);
    QStringList notices;
    QObject::connect(&controller, &VoiceMessageController::noticeRequested,
        [&](const QString& text) { notices.append(text); });

    controller.show({ note.id }, target);
    ASSERT_NE(panel.panel(), nullptr);
    const unsigned long window = panel.panel()->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(window); }));
    settle(600);
    EXPECT_EQ(probe.activeWindow(), fieldWindow) << "the panel took the chat's focus";

    ASSERT_TRUE(click(panel, "replyButton"));
    ASSERT_TRUE(waitFor(
        [&] { return controller.reply().kind == VoiceMessageController::ReplyCase::listening; }));
    EXPECT_EQ(voice.starts, 1);
    EXPECT_TRUE(waitFor([&] { return probe.activeWindow() == window; }))
        << "a spoken reply gives the panel the keyboard";

    // The microphone button, now "Done speaking".
    settle(300);
    ASSERT_TRUE(click(panel, "micButton"));
    ASSERT_TRUE(waitFor(
        [&] { return controller.reply().kind == VoiceMessageController::ReplyCase::done; }, 15000))
        << "reply state " << int(controller.reply().kind) << ": "
        << controller.reply().text.toStdString();
    EXPECT_EQ(controller.reply().text, written);
    const auto requests = server.requests(flash);
    ASSERT_EQ(requests.size(), 1);
    const QString prompt = QString::fromUtf8(requests.front().body);
    EXPECT_TRUE(prompt.contains(QStringLiteral("Are you coming to dinner tonight?")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("I'll be there at six")));

    if (GetParam().chatTakesKeyboardBack) {
        ASSERT_TRUE(field->activate());
        ASSERT_TRUE(waitFor([&] { return probe.activeWindow() == fieldWindow; }));
    }
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* paste = findItem(panel.view(), QLatin1String("pasteButton"));
        return paste && paste->isVisible() && paste->width() > 0;
    })) << "no Paste for the chat";
    settle(300);
    ASSERT_TRUE(click(panel, "pasteButton"));

    ASSERT_TRUE(waitFor([&] { return chatText(*reader) == written; }, 10000))
        << "the chat's entry holds \"" << chatText(*reader).value_or("<none>").toStdString()
        << "\"";
    EXPECT_TRUE(waitFor([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList { VoiceReply::pastedText(target->app.localizedName) });
    EXPECT_FALSE(panel.isVisible()) << "the panel stays out of the way after a paste";
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    EXPECT_EQ(field->ask(QStringLiteral("text")), written) << "GTK's own view of its entry";

    const auto stored = store.load(note.id);
    ASSERT_TRUE(stored.has_value() && stored->replies.has_value());
    ASSERT_EQ(stored->replies->size(), 1u);
    EXPECT_EQ(stored->replies->front().text, written);
    EXPECT_EQ(stored->replies->front().instruction, heard);
}

INSTANTIATE_TEST_SUITE_P(Chats, VoiceReplyPasteDesktopTest,
    testing::Values(
        PasteCase { "PanelHasTheKeyboard", false }, PasteCase { "ChatHasTheKeyboardAgain", true }),
    [](const testing::TestParamInfo<PasteCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace lumavert
