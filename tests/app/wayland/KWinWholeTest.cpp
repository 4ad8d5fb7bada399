#include "platform/linux/AtspiWorkspace.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/AskPanelSupport.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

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

// Linux's codes of the keys that type " Then ", Shift taken for the capital.
bool typeThen(KWinKeys& keys)
{
    constexpr int keyH = 35;
    constexpr int keyE = 18;
    constexpr int keyN = 49;
    bool ok = chord(keys, { keySpace });
    ok = chord(keys, { leftShift, keyT }) && ok;
    for (int code : { keyH, keyE, keyN, keySpace })
        ok = chord(keys, { code }) && ok;
    return ok;
}

// A dictation, the user's own typing in the native window, a dictation: the second is spaced by
// what the window holds, which only a read of the field tells, as the portal hears no typing. The
// canvas can't be read, so its text comes by paste: data control and Ctrl+V through the portal's
// remote desktop.
class KWinTypedBetweenTest : public KWinSessionTest,
                             public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    WaylandTarget target() const override { return GetParam(); }
};

TEST_P(KWinTypedBetweenTest, TheSecondDictationIsSpacedByWhatTheWindowHolds)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    for (const char* choice :
        { "talk key: the portal's global shortcuts", "shortcut keys: the portal's remote desktop",
            "clipboard: the compositor's data control" })
        EXPECT_TRUE(app->log().contains(QLatin1String(choice))) << app->log().toStdString();
    const bool canvas = GetParam().kind == DesktopField::Kind::gtkCanvas;
    const auto dictate = [&] {
        const qsizetype from = app->log().size();
        if (!speak(*app))
            return false;
        const auto end = waitForEnd(*app, from);
        EXPECT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        // The insertion's last line may follow the dictation's end.
        if (canvas) {
            EXPECT_TRUE(app->waitForLog(
                QStringLiteral("pasted — the field can't be read back"), 10000, from))
                << app->log().mid(from).toStdString();
        }
        return end == QStringLiteral("done(inserted)");
    };
    ASSERT_TRUE(dictate());
    ASSERT_TRUE(spinUntil([&] { return targetText() == kFirst; }, 10000))
        << targetText().toStdString();
    if (canvas) {
        EXPECT_TRUE(app->log().contains(QLatin1String("remote desktop keys granted")))
            << app->log().toStdString();
    }
    ASSERT_TRUE(typeThen(*m_keys));
    const QString typed = kFirst + QStringLiteral(" Then ");
    ASSERT_TRUE(spinUntil([&] { return targetText() == typed; }, 10000))
        << targetText().toStdString();
    ASSERT_TRUE(dictate());
    EXPECT_TRUE(spinUntil([&] { return targetText() == typed + kSecond; }, 10000))
        << targetText().toStdString() << "\n"
        << app->log().toStdString();
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Targets, KWinTypedBetweenTest,
    ::testing::Values(WaylandTarget { "qt6", DesktopField::Kind::qtWidgets },
        WaylandTarget { "canvas", DesktopField::Kind::gtkCanvas }),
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

std::string shownNodes(AppAccessibleTree& tree)
{
    std::string all;
    for (const AccessibleNode& node : tree.walk())
        all += node.describe().toStdString() + "\n";
    return all;
}

// The panels and the agent over a native Wayland GTK 3 entry, opened by shortcuts and chords
// that only the portal hears while a Wayland window has the focus.
class KWinGtkTest : public KWinSessionTest
{
protected:
    WaylandTarget target() const override { return { "gtk3", DesktopField::Kind::gtk }; }

    static std::string shown(AppAccessibleTree& tree) { return shownNodes(tree); }
};

// Through the portal a held key is heard: the running app's tray says to hold it, by the name
// the desktop gives it (either side fires it).
TEST_F(KWinGtkTest, TheTrayTellsTheHeldKeyThePortalHears)
{
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << "the status item never registered";
    std::optional<QStringList> labels;
    EXPECT_TRUE(spinUntil(
        [&] {
            labels = watcher.menuLabels(watcher.items().last());
            return labels && labels->value(0).startsWith(QStringLiteral("Ready"));
        },
        20000));
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->value(0), QStringLiteral("Ready — hold Ctrl to dictate"))
        << labels->join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(app->quit());
}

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

// A script of the test's own in the session's KWin, as a user's drag and click: the process's
// window moved to `at` and made the active one.
bool placeInKWin(qint64 pid, QPoint at)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("place.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral(R"js(
(function () {
    var windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
    for (var i = 0; i < windows.length; ++i) {
        var window = windows[i];
        if (Number(window.pid) !== %1 || !window.normalWindow)
            continue;
        var frame = window.frameGeometry;
        window.frameGeometry = { x: %2, y: %3, width: frame.width, height: frame.height };
        if (workspace.activeWindow !== undefined)
            workspace.activeWindow = window;
        else
            workspace.activeClient = window;
    }
})();
)js")
                   .arg(pid)
                   .arg(at.x())
                   .arg(at.y())
                   .toUtf8());
    file.close();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto call = [&](const QString& objectPath, const QString& interface,
                          const QString& method, const QList<QVariant>& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.KWin"), objectPath, interface, method);
        message.setArguments(arguments);
        return bus.call(message, QDBus::Block, 5000);
    };
    const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
    const QString name = QStringLiteral("lumavert-test-place");
    call(QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"), { name });
    const QDBusMessage loaded = call(
        QStringLiteral("/Scripting"), scripting, QStringLiteral("loadScript"), { path, name });
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty())
        return false;
    const int id = loaded.arguments().constFirst().toInt();
    const bool ran = call(QStringLiteral("/%1").arg(id), QStringLiteral("org.kde.kwin.Script"),
                         QStringLiteral("run"), {})
                         .type()
        == QDBusMessage::ReplyMessage;
    // KWin reads the file after the run is asked for.
    pause(1000);
    call(QStringLiteral("/Scripting"), scripting, QStringLiteral("unloadScript"), { name });
    return ran;
}

struct PanelCase
{
    const char* name;
    DesktopField::Kind kind;
    // Lumavert's main window open behind the target.
    bool mainWindow;
};

void PrintTo(const PanelCase& c, std::ostream* out)
{
    *out << c.name;
}

class KWinPanelTest : public KWinSessionTest, public ::testing::WithParamInterface<PanelCase>
{
protected:
    WaylandTarget target() const override { return { GetParam().name, GetParam().kind }; }
};

// Where the target's window was put, in the output's logical pixels.
const QPoint kTargetAt(360, 220);

// A selection in a native Wayland window away from the screen's corner: the writing tools open
// beside it, not at the corner its window-relative box names, and their Replace lands in the
// field with Lumavert's own main window open too, which KWin would otherwise bring up instead.
TEST_P(KWinPanelTest, TheWritingToolsOpenAtTheSelectionAndTheirReplaceLands)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    ASSERT_EQ(m_target->ask(QStringLiteral("set Say helo to all 0")), QStringLiteral("ok"));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
    auto app = launchWithPortal();
    ASSERT_TRUE(app->isRunning());
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    if (GetParam().mainWindow) {
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://home")));
        ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Lumavert"), 30000))
            << app->log().toStdString();
    }
    ASSERT_TRUE(placeInKWin(m_target->pid(), kTargetAt));
    ASSERT_TRUE(becomesFront(m_target->pid())) << "the target never came back to the front";
    const qsizetype from = app->log().size();
    ASSERT_TRUE(chord(*m_keys, { leftControl, leftAlt, keySpace }));
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Writing tools"), 30000))
        << app->log().toStdString();
    std::optional<QRect> panel;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (panel = overlayFrame(app->pid(), QStringLiteral("Writing tools"))).has_value();
        },
        10000));
    // The card, inside the window's shadow margin, starts at the selection's left edge below
    // it: inside the target's window across, below its top.
    const QPoint card = panel->topLeft() + QPoint(30, 30);
    const QRect beside(kTargetAt + QPoint(0, 20), QSize(300, 130));
    EXPECT_TRUE(beside.contains(card)) << card.x() << "," << card.y();

    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
    ASSERT_TRUE(tool) << app->log().toStdString() << shownNodes(tree);
    ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 30000);
    ASSERT_TRUE(replace) << app->log().toStdString() << shownNodes(tree);
    ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return targetText() == u"Say hello to all"; }, 20000))
        << targetText().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(app->waitForLog(QStringLiteral("writing tools: landed"), 10000, from))
        << app->log().mid(from).toStdString();
    EXPECT_FALSE(app->log().mid(from).contains(QLatin1String("never reached the field")))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
}

INSTANTIATE_TEST_SUITE_P(Targets, KWinPanelTest,
    ::testing::Values(PanelCase { "gtk3", DesktopField::Kind::gtk, false },
        PanelCase { "gtk3_main_window", DesktopField::Kind::gtk, true },
        PanelCase { "qt6_main_window", DesktopField::Kind::qtWidgets, true }),
    [](const ::testing::TestParamInfo<PanelCase>& test) { return test.param.name; });

} // namespace
} // namespace lumavert::test
