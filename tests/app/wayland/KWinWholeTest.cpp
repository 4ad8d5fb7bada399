#include "platform/linux/AtspiWorkspace.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/AskPanelSupport.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// Linux's codes of keys, as a keyboard sends them to the compositor.
constexpr int rightControl = 97;
constexpr int rightShift = 54;
constexpr int leftControl = 29;
constexpr int leftAlt = 56;
constexpr int keySpace = 57;
constexpr int leftShift = 42;
constexpr int keyEscape = 1;
constexpr int keyTab = 15;
constexpr int keyA = 30;
constexpr int keyC = 46;
constexpr int keyV = 47;
constexpr int keyZ = 44;
constexpr int keyT = 20;

void pause(int ms)
{
    spinUntil([] { return false; }, ms);
}

// Keys through KWin's fake input: the compositor sees them as a keyboard's, so its global
// shortcuts, and through them the portal's, fire.
class KWinKeys
{
public:
    KWinKeys()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(LUMAVERT_KWIN_FAKE_KEY), QStringList {});
        m_ready = m_process.waitForStarted() && answer() == "ready";
    }
    ~KWinKeys()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    bool isReady() const { return m_ready; }
    bool set(int code, bool down)
    {
        m_process.write(QByteArray(down ? "press " : "release ") + QByteArray::number(code) + '\n');
        return answer() == "ok";
    }

private:
    QByteArray answer()
    {
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    bool m_ready = false;
};

// Presses the keys in order and lets them go in reverse, as a hand plays a shortcut.
bool chord(KWinKeys& keys, std::initializer_list<int> codes)
{
    bool ok = true;
    for (int code : codes)
        ok = keys.set(code, true) && ok;
    for (auto code = std::rbegin(codes); code != std::rend(codes); ++code)
        ok = keys.set(*code, false) && ok;
    return ok;
}

// The application on the running binary in a headless KDE Plasma session: it runs under
// Xwayland, hears its talk key and shortcuts through the portal's global shortcuts (KWin's fake
// input holds the keys) and lands its text through AT-SPI in native Wayland windows, which no
// X11 path sees.
class KWinSessionTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMAVERT_KWIN_SESSION"))
            GTEST_SKIP() << "needs a headless KWin session (scripts/kwin-session)";
        // The application's windows on the accessibility bus, for the tests to read and press.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        WholeAppTest::SetUp();
    }

    virtual WaylandTarget target() const = 0;

    void startDesktop() override
    {
        m_keys = std::make_unique<KWinKeys>();
        ASSERT_TRUE(m_keys->isReady()) << "KWin offers no fake input";
        const WaylandTarget wanted = target();
        m_target = std::make_unique<DesktopField>(wanted.kind, DesktopField::Display::wayland);
        ASSERT_TRUE(m_target->isReady());
        // KWin activates a new window.
        ASSERT_TRUE(becomesFront(m_target->pid())) << "the target never became the active window";
    }

    void TearDown() override
    {
        if (m_keys)
            for (int code : { rightControl, rightShift, leftControl, leftAlt })
                m_keys->set(code, false);
        m_target.reset();
        m_keys.reset();
        WholeAppTest::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    void setTalkKey(bool down) override { EXPECT_TRUE(m_keys->set(rightControl, down)); }

    QString targetText() { return m_target->text(); }

    // Launches the application and waits for both of its portal sessions, the talk key's and
    // the shortcuts'.
    std::unique_ptr<LumavertProcess> launchWithPortal()
    {
        auto app = launch();
        if (!app->isRunning())
            return app;
        EXPECT_TRUE(app->waitForLog(QStringLiteral("global shortcuts session"), 30000))
            << app->log().toStdString();
        EXPECT_TRUE(app->waitForLog(QStringLiteral("portal shortcuts session"), 30000))
            << app->log().toStdString();
        return app;
    }

    std::unique_ptr<KWinKeys> m_keys;
    std::unique_ptr<DesktopField> m_target;
};

class KWinWholeTest : public KWinSessionTest, public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    WaylandTarget target() const override { return GetParam(); }
};

const QString kFirst = QStringLiteral("Native windows hear us.");
const QString kSecond = QStringLiteral("Spaced after the first.");

TEST_P(KWinWholeTest, AHeldTalkKeyLandsSpacedDictationsInANativeWaylandWindow)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    // The backends a KDE Plasma Wayland session is given.
    for (const char* choice :
        { "talk key: the portal's global shortcuts", "shortcuts: the portal's global shortcuts",
            "front application: KWin's active window, else the X server's, else AT-SPI's" })
        EXPECT_TRUE(app->log().contains(QLatin1String(choice))) << app->log().toStdString();
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app, false)) << app->log().toStdString();
        // The pill shows while the key is held, kept above the native window.
        QStringList pills;
        EXPECT_TRUE(spinUntil(
            [&] {
                pills = shownWindowsStates(app->pid(), QStringLiteral("ai.lumavert.overlay"));
                return !pills.isEmpty();
            },
            10000))
            << "no pill window is mapped";
        if (!pills.isEmpty()) {
            EXPECT_TRUE(pills.constFirst().contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
                << pills.constFirst().toStdString();
        }
        releaseTalkKey();
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    }
    EXPECT_EQ(targetText(), kFirst + QLatin1Char(' ') + kSecond) << app->log().toStdString();
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return !m_target->isRunning(); }, 1000);
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Targets, KWinWholeTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4", DesktopField::Kind::gtk4TextView },
        WaylandTarget { "gtk4entry", DesktopField::Kind::gtk4Entry },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

// Plays a shortcut at a person's pace: the modifiers, `heldMs` on them, the last key tapped, the
// modifiers let go.
bool typeShortcut(KWinKeys& keys, std::initializer_list<int> modifiers, int key, int heldMs = 100)
{
    bool ok = true;
    for (int code : modifiers) {
        ok = keys.set(code, true) && ok;
        pause(40);
    }
    pause(heldMs);
    ok = keys.set(key, true) && ok;
    pause(60);
    ok = keys.set(key, false) && ok;
    pause(60);
    for (auto code = std::rbegin(modifiers); code != std::rend(modifiers); ++code) {
        ok = keys.set(*code, false) && ok;
        pause(40);
    }
    return ok;
}

// The panels and the agent over a native Wayland GTK 3 entry, opened by shortcuts and chords
// that only the portal hears while a Wayland window has the focus.
class KWinGtkTest : public KWinSessionTest
{
protected:
    WaylandTarget target() const override { return { "gtk3", DesktopField::Kind::gtk }; }

    static std::string shown(AppAccessibleTree& tree)
    {
        std::string all;
        for (const AccessibleNode& node : tree.walk())
            all += node.describe().toStdString() + "\n";
        return all;
    }
};

// The native Wayland entries, GTK 3's and GTK 4's single-line field.
class KWinEntryTest : public KWinGtkTest, public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    WaylandTarget target() const override { return GetParam(); }
};

// A misspelt word selected in the entry, the writing tools opened with their shortcut, Check
// Grammar's answer put back with Replace: the entry holds the mended sentence.
TEST_P(KWinEntryTest, AWritingToolsReplaceMendsTheSelectionInANativeWaylandEntry)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    ASSERT_TRUE(m_target->setText(QStringLiteral("Say helo to all")));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(chord(*m_keys, { leftControl, leftAlt, keySpace }));
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Writing tools"), 30000))
        << app->log().toStdString();
    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
    ASSERT_TRUE(tool) << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 30000);
    ASSERT_TRUE(replace) << app->log().toStdString() << shown(tree);
    EXPECT_TRUE(m_server->requests().constLast().body.contains("helo"));
    ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return targetText() == u"Say hello to all"; }, 20000))
        << targetText().toStdString() << "\n"
        << app->log().toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

// The entry's text selected whole and shortened by a spoken edit, asked through the portal's
// chord: the entry holds the edit, and the pill's Undo puts the text back as it was.
TEST_P(KWinEntryTest, TheUndoOfASpokenEditPutsTheEntrysTextBack)
{
    answerWith(QStringLiteral("Make it shorter."));
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("<edit>Notes.</edit>"))));
    // No screenshot dialog to answer in a headless session (see the agent's chord below).
    m_home->set(QStringLiteral("askSeesScreen"), false);
    const QString text = QStringLiteral("Notes go here.");
    ASSERT_TRUE(m_target->setText(text));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 0 %1").arg(text.size())), QStringLiteral("ok"));
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    ASSERT_TRUE(m_keys->set(rightControl, true));
    ASSERT_TRUE(m_keys->set(rightShift, true));
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 30000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(m_keys->set(rightShift, false));
    ASSERT_TRUE(m_keys->set(rightControl, false));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(targetText(), QStringLiteral("Notes.")) << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const auto undo = tree.waitForShown(QStringLiteral("Undo"), 10000);
    ASSERT_TRUE(undo) << app->log().mid(from).toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*undo)) << undo->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return targetText() == text; }, 10000))
        << targetText().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

// A question asked aloud in the Ask panel over the entry, then a typed follow-up whose answer is
// text to write: Insert puts it after the entry's text, spaced, as it was written.
TEST_P(KWinEntryTest, AnAnswerInsertedFromTheAskPanelFollowsTheEntrysText)
{
    answerWith(QStringLiteral("When does the last train to Lyon leave tonight?"));
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, webAnswer()));
    m_home->set(QStringLiteral("shortcut.askAI"), QStringLiteral("Ctrl+Alt+A"));
    // With voice commands off the shortcut asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    m_home->set(QStringLiteral("askSeesScreen"), false);
    const QString text = QStringLiteral("Notes go here.");
    ASSERT_TRUE(m_target->setText(text));
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl, leftAlt }, keyA));
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 30000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    pause(400);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl, leftAlt }, keyA));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Ask Lumavert"), 30000))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            return !m_server->requests("/v1beta/models/gemini-3.5-flash:generateContent").isEmpty();
        },
        20000))
        << app->log().mid(from).toStdString();
    // A typed follow-up whose answer is text to write where the user was.
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, writtenAnswer()));
    const auto field = element(tree, QStringLiteral("Ask a follow-up…"));
    ASSERT_TRUE(field) << app->log().mid(from).toStdString() << shown(tree);
    // Written as a screen reader's user would: the panel is not the active window to type into.
    AtspiBus bus(QStringLiteral("lumavert-ask-test"), AtspiBus::addressFromSession());
    ASSERT_TRUE(bus.call(field->element, QStringLiteral("org.a11y.atspi.EditableText"),
        QStringLiteral("SetTextContents"), { QStringLiteral("Make it a short note") },
        std::chrono::milliseconds(1500)));
    const auto send = element(tree, QStringLiteral("Send follow-up"));
    ASSERT_TRUE(send) << shown(tree);
    ASSERT_TRUE(tree.act(*send)) << send->describe().toStdString();
    const auto insert = element(tree, QStringLiteral("Insert"));
    ASSERT_TRUE(insert) << app->log().mid(from).toStdString() << shown(tree);
    // The answer's reveal.
    pause(1500);
    ASSERT_TRUE(tree.act(*insert)) << insert->describe().toStdString();
    const QString expected = text + QStringLiteral(" Last TGV at 21:59, in Lyon at 23:56.");
    EXPECT_TRUE(spinUntil([&] { return targetText() == expected; }, 20000))
        << targetText().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Entries, KWinEntryTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4entry", DesktopField::Kind::gtk4Entry }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

// Right Ctrl held and Shift pressed with it asks the agent through the portal's chord: both are
// held while speaking, as the portal ends the chord at the first key let go.
TEST_F(KWinGtkTest, TheAgentsChordThroughThePortalSendsTheRequestToTheAgent)
{
    const QString request = QStringLiteral("What does this window say?");
    answerWith(request);
    const QByteArray agentModel = "/v1beta/models/gemini-3.5-flash:generateContent";
    m_server->enqueue(agentModel,
        FakeGeminiServer::Answer::json(200,
            generateAnswer(
                QStringLiteral("<answer from=\"screen\">It is an empty text entry.</answer>"))));
    // KDE's portal serves its screenshots and shortcuts on one thread, and a headless session
    // has no screenshot dialog to answer: a picture asked for would hold the chord's release.
    m_home->set(QStringLiteral("askSeesScreen"), false);
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    ASSERT_TRUE(m_keys->set(rightControl, true));
    ASSERT_TRUE(m_keys->set(rightShift, true));
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 30000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(m_keys->set(rightShift, false));
    ASSERT_TRUE(m_keys->set(rightControl, false));
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(agentModel).isEmpty(); }, 40000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_server->requests(agentModel).first().body.contains(request.toUtf8()));
    EXPECT_TRUE(targetText().isEmpty()) << targetText().toStdString();
    EXPECT_TRUE(app->quit());
}

// KDE's portal gives either Ctrl as the talk key, and ends its shortcut at the release of a
// letter typed with it: everyday shortcuts typed into a native Wayland entry must start no
// dictation, lock none, send nothing and leave the text as it was. A hold that does begin one,
// ended by Escape, is cancelled.
TEST_F(KWinGtkTest, OrdinaryShortcutsStartNothingAndEscapeCancels)
{
    const QString text = QStringLiteral("Keep this text as it is");
    ASSERT_TRUE(m_target->setText(text));
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    const qsizetype from = app->log().size();
    const auto asked = m_server->requests().size();
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl }, keyA));
    pause(200);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl }, keyC));
    pause(300);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl }, keyV));
    pause(300);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl }, keyZ));
    pause(300);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl, leftShift }, keyT));
    pause(300);
    ASSERT_TRUE(typeShortcut(*m_keys, { rightControl }, keyC, 200));
    pause(300);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftControl }, keyC, 400));
    pause(300);
    // Twice, which also brings the entry back to the front; two quick Alts are the writing
    // tools' double tap on a keyboard that tells other keys.
    ASSERT_TRUE(typeShortcut(*m_keys, { leftAlt }, keyTab));
    pause(150);
    ASSERT_TRUE(typeShortcut(*m_keys, { leftAlt }, keyTab));
    // Longer than the hold-back and the second tap's wait.
    pause(2000);
    const QString typed = app->log().mid(from);
    EXPECT_FALSE(typed.contains(QLatin1String("begin: talk key down"))) << typed.toStdString();
    EXPECT_FALSE(typed.contains(QLatin1String("writing tools"))) << typed.toStdString();
    EXPECT_EQ(m_server->requests().size(), asked);
    EXPECT_EQ(targetText(), text);
    // The microphone listened from each press and closed at its release, with nothing recorded.
    EXPECT_GT(typed.count(QLatin1String("pre-roll: microphone open")), 0) << typed.toStdString();
    EXPECT_EQ(typed.count(QLatin1String("pre-roll dropped")),
        typed.count(QLatin1String("pre-roll: microphone open")))
        << typed.toStdString();
    EXPECT_FALSE(typed.contains(QLatin1String("capture start"))) << typed.toStdString();

    // Held past the hold-back, the key records from the press on; Escape then cancels.
    const qsizetype held = app->log().size();
    ASSERT_TRUE(m_keys->set(leftControl, true));
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 30000, held))
        << app->log().mid(held).toStdString();
    EXPECT_TRUE(app->waitForLog(QStringLiteral("pre-roll kept: "), 10000, held))
        << app->log().mid(held).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(m_keys->set(keyEscape, true));
    ASSERT_TRUE(m_keys->set(keyEscape, false));
    ASSERT_TRUE(m_keys->set(leftControl, false));
    EXPECT_EQ(waitForEnd(*app, held), QStringLiteral("cancelled"))
        << app->log().mid(held).toStdString();
    pause(1000);
    EXPECT_EQ(m_server->requests().size(), asked);
    EXPECT_EQ(targetText(), text);
    EXPECT_TRUE(m_target->isRunning()) << "the GTK 3 entry died";
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
