#include "app/shell/ShortcutOptions.h"
#include "app/shell/UrlCommands.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/AskPanelSupport.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// A shortcut of sway's, Super+Shift and a letter, as wtype presses it and sway binds it.
QStringList shortcutKeys(const QString& letter)
{
    return { QStringLiteral("-M"), QStringLiteral("logo"), QStringLiteral("-M"),
        QStringLiteral("shift"), QStringLiteral("-k"), letter, QStringLiteral("-m"),
        QStringLiteral("shift"), QStringLiteral("-m"), QStringLiteral("logo") };
}
// scripts/sway-session's one headless output.
const QRect kOutput(0, 0, 1280, 800);

// The application on the running binary in a headless sway session, where no portal gives a
// talk key: the user binds a sway key to the hands-free toggle, one press starts a dictation and
// the next finishes it, and the text lands through AT-SPI in native Wayland windows.
class SwayWholeTest : public WholeAppTest, public ::testing::WithParamInterface<WaylandTarget>
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("LUMAVERT_SWAY_SESSION"))
            GTEST_SKIP() << "needs a headless sway session (scripts/sway-session)";
        WholeAppTest::SetUp();
    }

    void startDesktop() override
    {
        m_target = std::make_unique<DesktopField>(GetParam().kind, DesktopField::Display::wayland);
        ASSERT_TRUE(m_target->isReady());
        // sway focuses a new window.
        ASSERT_TRUE(becomesFront(m_target->pid())) << "the target never became the active window";
        bindToggle();
    }

    // The line a user adds to sway's configuration, given at run time: Super+Shift+`letter`
    // runs the application with `option`, in this launch's home, as the session's user.
    void bindCommand(const QString& letter, const char* option)
    {
        const QString root = m_home->root();
        const QString script = root + QStringLiteral("/") + QLatin1String(option).mid(2);
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nexec env HOME=%1/home XDG_DATA_HOME=%1/data "
                                  "XDG_CONFIG_HOME=%1/config XDG_CACHE_HOME=%1/cache "
                                  "TMPDIR=%1/tmp %2 %3 >>%1/shortcuts.log 2>&1\n")
                       .arg(root,
                           qEnvironmentVariable(
                               "LUMAVERT_EXECUTABLE", QStringLiteral(LUMAVERT_EXECUTABLE)),
                           QString::fromLatin1(option))
                       .toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        ASSERT_TRUE(runProgram(QStringLiteral("swaymsg"),
            { QStringLiteral("bindsym"), QStringLiteral("Mod4+Shift+") + letter,
                QStringLiteral("exec"), script }));
    }

    void bindToggle() { bindCommand(QStringLiteral("d"), UrlCommands::toggleHandsFreeOption); }

    // Presses Super+Shift+`letter`; true once the running application logged `taken` once
    // more: sway starts a second launch that hands it over, which on a loaded machine takes a
    // while.
    bool pressShortcut(const QString& letter, const QString& taken)
    {
        const qsizetype before = m_app ? m_app->log().count(taken) : 0;
        if (!runProgram(QStringLiteral("wtype"), shortcutKeys(letter)))
            return false;
        return !m_app || spinUntil([&] { return m_app->log().count(taken) > before; }, 60000);
    }

    void TearDown() override
    {
        m_target.reset();
        WholeAppTest::TearDown();
    }

    // Each change of the "talk key" is one press of the toggle: down starts, up finishes.
    void setTalkKey(bool down) override
    {
        if (down == m_on)
            return;
        m_on = down;
        EXPECT_TRUE(pressShortcut(QStringLiteral("d"), QStringLiteral("hands-free toggle:")))
            << "the toggle never reached the application";
    }

    // The whole output, through the compositor, as `name`.png in LUMAVERT_SCREENSHOT_DIR.
    static void grab(const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("grim")).isEmpty())
            return;
        QDir().mkpath(shots);
        runProgram(
            QStringLiteral("grim"), { shots + QLatin1Char('/') + name + QStringLiteral(".png") });
    }

    std::unique_ptr<DesktopField> m_target;
    LumavertProcess* m_app = nullptr;
    bool m_on = false;
};

const QString kFirst = QStringLiteral("Sway windows hear us.");
const QString kSecond = QStringLiteral("Spaced after the first.");

TEST_P(SwayWholeTest, TheToggleKeyLandsSpacedDictationsInANativeWaylandWindow)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    // The backends a wlroots session is given: no portal, so the toggle stands in for the key.
    for (const char* choice : { "shortcut keys: the compositor's virtual keyboard",
             "hands-free toggle: for a desktop shortcut",
             "front application: the X server's, else AT-SPI's active window" })
        EXPECT_TRUE(app->log().contains(QLatin1String(choice))) << app->log().toStdString();
    // Where the session runs wlroots' portal backend (scripts/sway-session), screen pictures
    // come through it.
    if (QFile::exists(
            qEnvironmentVariable("XDG_DESKTOP_PORTAL_DIR") + QStringLiteral("/wlr.portal"))) {
        EXPECT_TRUE(app->log().contains(QLatin1String("screen pictures: the portal's screenshots")))
            << app->log().toStdString();
    }
    for (int dictation = 0; dictation < 2; ++dictation) {
        SCOPED_TRACE(dictation == 0 ? "first" : "second");
        const qsizetype from = app->log().size();
        ASSERT_TRUE(speak(*app, false)) << app->log().toStdString();
        EXPECT_TRUE(app->log().indexOf(QStringLiteral("hands-free toggle: starting"), from) >= 0);
        // The pill shows while the dictation records, at the bottom of the output and centred
        // across it (where sway would centre a window it manages), without the keyboard.
        QStringList pills;
        EXPECT_TRUE(spinUntil(
            [&] {
                pills = shownWindows(app->pid(), QStringLiteral("ai.lumavert.overlay"));
                return !pills.isEmpty();
            },
            10000))
            << "no pill window is mapped";
        if (!pills.isEmpty()) {
            const std::optional<QRect> pill = windowFrame(pills.constFirst());
            ASSERT_TRUE(pill);
            EXPECT_NEAR(pill->center().x(), kOutput.center().x(), 1)
                << pill->x() << "," << pill->y() << " " << pill->width() << "x" << pill->height();
            EXPECT_GE(pill->top(), kOutput.center().y()) << pill->y();
            EXPECT_LE(pill->bottom(), kOutput.bottom()) << pill->y();
            EXPECT_GE(pill->bottom(), kOutput.bottom() - 40) << pill->y();
            EXPECT_NE(inputFocusWindow(), pills.constFirst()) << "the pill took the keyboard";
            EXPECT_TRUE(becomesFront(m_target->pid(), 3000)) << "the target lost the focus";
        }
        grab(QStringLiteral("sway-%1-%2").arg(QLatin1String(GetParam().name)).arg(dictation));
        releaseTalkKey();
        const auto end = waitForEnd(*app, from);
        ASSERT_EQ(end, QStringLiteral("done(inserted)")) << app->log().mid(from).toStdString();
        EXPECT_TRUE(
            app->log().indexOf(QStringLiteral("hands-free toggle: finishing the dictation"), from)
            >= 0);
        EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    }
    EXPECT_EQ(m_target->text(), kFirst + QLatin1Char(' ') + kSecond) << app->log().toStdString();
    // Still alive a moment after the last read of its window.
    spinUntil([&] { return !m_target->isRunning(); }, 1000);
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The shortcut pressed while the application is not running starts it with the toggle: the
// dictation begins once it has launched, and the next press finishes it.
using SwayFirstPressTest = SwayWholeTest;

TEST_P(SwayFirstPressTest, TheFirstPressLaunchesTheApplicationIntoAHandsFreeDictation)
{
    answerWith(kFirst);
    m_on = true;
    auto app = launch({ QString::fromLatin1(UrlCommands::toggleHandsFreeOption) });
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    std::optional<QString> folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const QStringList folders = m_home->sessionFolders();
            if (!folders.isEmpty())
                folder = folders.constLast();
            return app->log().contains(QStringLiteral("state → recording")) && folder
                && QFileInfo(*folder + QStringLiteral("/audio.caf")).size() > 4000;
        },
        30000))
        << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    spinUntil([] { return false; }, 400);
    releaseTalkKey();
    ASSERT_EQ(waitForEnd(*app, 0), QStringLiteral("done(inserted)")) << app->log().toStdString();
    EXPECT_EQ(m_target->text(), kFirst);
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The user asked for the keyboard devices to be read, and none can be: the talk key can't be
// had, and the desktop shortcut's toggle still starts a dictation and finishes it.
using SwayNoKeyboardTest = SwayWholeTest;

TEST_P(SwayNoKeyboardTest, WithNoKeyboardReadableTheToggleStillDictates)
{
    m_home->set(QStringLiteral("readKeyboardDevices"), true);
    answerWith(kFirst);
    // As launch() starts it, but ready without a running tap.
    auto app = std::make_unique<LumavertProcess>(*m_home, QStringList { "--login-item" });
    ASSERT_TRUE(app->waitForLog(QStringLiteral("start-up: launched"), 60000))
        << app->log().toStdString();
    m_app = app.get();
    ASSERT_TRUE(app->log().contains(QLatin1String("talk key: the keyboard devices")))
        << app->log().toStdString();
    if (!app->log().contains(QLatin1String("EventTapEngine: tap creation failed")))
        GTEST_SKIP() << "a keyboard device can be read here";
    ASSERT_TRUE(speak(*app, false)) << app->log().toStdString();
    releaseTalkKey();
    ASSERT_EQ(waitForEnd(*app, 0), QStringLiteral("done(inserted)")) << app->log().toStdString();
    EXPECT_EQ(m_target->text(), kFirst);
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// A dictation, the user's own typing in the native window, a dictation: the second is spaced by
// what the window holds. The X server hears no key typed into a native window, so the place of
// the first may not be trusted; the canvas can't be read, so its text comes by paste (data
// control and the virtual keyboard's Ctrl+V) and goes in as it was said.
using SwayTypedBetweenTest = SwayWholeTest;

TEST_P(SwayTypedBetweenTest, TheSecondDictationIsSpacedByWhatTheWindowHolds)
{
    answerWith(kFirst);
    answerWith(kSecond);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    EXPECT_TRUE(app->log().contains(
        QLatin1String("talk key: X11 keys, seen only while an X11 window has focus")))
        << app->log().toStdString();
    const bool canvas = GetParam().kind == DesktopField::Kind::gtkCanvas;
    const auto dictate = [&] {
        const qsizetype from = app->log().size();
        if (!speak(*app, false))
            return false;
        releaseTalkKey();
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
    ASSERT_TRUE(spinUntil([&] { return m_target->text() == kFirst; }, 10000))
        << m_target->text().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("wtype"), { QStringLiteral(" Then ") }));
    const QString typed = kFirst + QStringLiteral(" Then ");
    ASSERT_TRUE(spinUntil([&] { return m_target->text() == typed; }, 10000))
        << m_target->text().toStdString();
    ASSERT_TRUE(dictate());
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == typed + kSecond; }, 10000))
        << m_target->text().toStdString() << "\n"
        << app->log().toStdString();
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The running binary tells a sway user of no key to hold: the tray's first line names the
// desktop shortcut.
using SwayWordsTest = SwayWholeTest;

TEST_P(SwayWordsTest, TheTrayNamesTheDesktopShortcutAndNoKeyToHold)
{
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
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
    EXPECT_EQ(labels->value(0), QStringLiteral("Ready — press your desktop shortcut to dictate"))
        << labels->join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The writing tools and the agent over a native Wayland entry (GTK 3, GTK 4), from sway keys
// bound to their commands: no chord of the application's reaches it while that window has the
// focus.
class SwayCommandsTest : public SwayWholeTest
{
protected:
    void SetUp() override
    {
        // The application's windows on the accessibility bus, for the test to read and press.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        SwayWholeTest::SetUp();
    }

    void TearDown() override
    {
        SwayWholeTest::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    static std::string shown(AppAccessibleTree& tree)
    {
        std::string all;
        for (const AccessibleNode& node : tree.walk())
            all += node.describe().toStdString() + "\n";
        return all;
    }
};

// A misspelt word selected in the entry, the writing tools' command run from a sway key, Check
// Grammar's answer put back with Replace: the entry holds the mended sentence.
TEST_P(SwayCommandsTest, TheWritingToolsCommandMendsTheSelectionInANativeWaylandEntry)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    bindCommand(QStringLiteral("w"), ShortcutOptions::writingToolsOption);
    ASSERT_TRUE(m_target->setText(QStringLiteral("Say helo to all")));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    EXPECT_TRUE(app->log().contains(QLatin1String("writing tools and Ask: for desktop shortcuts")))
        << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(becomesFront(m_target->pid(), 5000)) << "the entry is not the active window";
    ASSERT_TRUE(
        pressShortcut(QStringLiteral("w"), QStringLiteral("desktop shortcut: writingTools")))
        << app->log().toStdString();
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Writing tools"), 20000))
        << app->log().toStdString();
    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
    ASSERT_TRUE(tool) << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 20000);
    ASSERT_TRUE(replace) << app->log().toStdString() << shown(tree);
    EXPECT_TRUE(m_server->requests().constLast().body.contains("helo"));
    ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == u"Say hello to all"; }, 20000))
        << m_target->text().toStdString() << "\n"
        << app->log().toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The Ask command's key pressed once starts a spoken request, pressed again sends it: the
// request reaches the agent, and nothing is typed into the entry.
TEST_P(SwayCommandsTest, TheAskCommandPressedTwiceSendsTheSpokenRequestToTheAgent)
{
    const QString request = QStringLiteral("What does this window say?");
    answerWith(request);
    const QByteArray agentModel = "/v1beta/models/gemini-3.5-flash:generateContent";
    m_server->enqueue(agentModel,
        FakeGeminiServer::Answer::json(200,
            generateAnswer(
                QStringLiteral("<answer from=\"screen\">It is an empty text entry.</answer>"))));
    bindCommand(QStringLiteral("a"), ShortcutOptions::toggleAskOption);
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    const qsizetype from = app->log().size();
    const QString taken = QStringLiteral("desktop shortcut: askAI");
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(agentModel).isEmpty(); }, 30000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_server->requests(agentModel).first().body.contains(request.toUtf8()));
    EXPECT_TRUE(m_target->text().isEmpty()) << m_target->text().toStdString();
    // The answer's panel sits low and centred on the output, where sway would centre it.
    std::optional<QRect> panel;
    EXPECT_TRUE(spinUntil(
        [&] {
            panel = overlayFrame(app->pid(), QStringLiteral("Ask Lumavert"));
            return panel && std::abs(panel->bottom() + 1 - (kOutput.bottom() + 1 - 64 + 44)) <= 2;
        },
        10000))
        << (panel ? panel->y() : -1) << " " << (panel ? panel->height() : -1) << "\n"
        << app->log().mid(from).toStdString();
    grab(QStringLiteral("sway-ask-") + QLatin1String(GetParam().name));
    if (panel) {
        EXPECT_LE(std::abs(panel->center().x() - kOutput.center().x()), 2) << panel->x();
    }
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

class SwayPanelTest : public SwayCommandsTest
{
};

// Where the target's floating window was put.
const QPoint kTargetAt(40, 60);

// A selection in a floating native Wayland window away from the output's corner, Lumavert's
// main window open beside it: the writing tools open at the selection, placed with sway's tree,
// and their Replace lands in the field.
TEST_P(SwayPanelTest, TheWritingToolsOpenAtTheSelectionAndTheirReplaceLands)
{
    m_server->setResponder(
        [](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            return FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("hello")));
        });
    bindCommand(QStringLiteral("w"), ShortcutOptions::writingToolsOption);
    ASSERT_EQ(m_target->ask(QStringLiteral("set Say helo to all 0")), QStringLiteral("ok"));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 4 8")), QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://home")));
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Lumavert"), 30000)) << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("swaymsg"),
        { QStringLiteral("[pid=%1] floating enable, move absolute position %2 %3, focus")
                .arg(m_target->pid())
                .arg(kTargetAt.x())
                .arg(kTargetAt.y()) }));
    ASSERT_TRUE(becomesFront(m_target->pid(), 10000)) << "the entry is not the active window";
    const qsizetype from = app->log().size();
    ASSERT_TRUE(
        pressShortcut(QStringLiteral("w"), QStringLiteral("desktop shortcut: writingTools")))
        << app->log().toStdString();
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Writing tools"), 20000))
        << app->log().toStdString();
    std::optional<QRect> panel;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (panel = overlayFrame(app->pid(), QStringLiteral("Writing tools"))).has_value();
        },
        10000));
    grab(QStringLiteral("sway-writing-tools-") + QLatin1String(GetParam().name));
    // The card, inside the window's shadow margin, starts at the selection's left edge below
    // it: inside the target's window across, below its title.
    const QPoint card = panel->topLeft() + QPoint(30, 30);
    const QRect beside(kTargetAt + QPoint(0, 20), QSize(300, 130));
    EXPECT_TRUE(beside.contains(card)) << card.x() << "," << card.y();

    const auto tool = tree.waitForShown(QStringLiteral("Check Grammar"), 20000);
    ASSERT_TRUE(tool) << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*tool)) << tool->describe().toStdString();
    const auto replace = tree.waitForShown(QStringLiteral("Replace"), 20000);
    ASSERT_TRUE(replace) << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*replace)) << replace->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == u"Say hello to all"; }, 20000))
        << m_target->text().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(app->waitForLog(QStringLiteral("writing tools: landed"), 10000, from))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// The entry's text selected whole and shortened by a spoken edit, asked with the Ask command's
// key: the entry holds the edit, and the pill's Undo puts the text back as it was.
TEST_P(SwayCommandsTest, TheUndoOfASpokenEditPutsTheEntrysTextBack)
{
    answerWith(QStringLiteral("Make it shorter."));
    m_server->enqueue("/v1beta/models/gemini-3.5-flash:generateContent",
        FakeGeminiServer::Answer::json(200, generateAnswer(QStringLiteral("<edit>Notes.</edit>"))));
    bindCommand(QStringLiteral("a"), ShortcutOptions::toggleAskOption);
    const QString text = QStringLiteral("Notes go here.");
    ASSERT_TRUE(m_target->setText(text));
    ASSERT_EQ(m_target->ask(QStringLiteral("select 0 %1").arg(text.size())), QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    const qsizetype from = app->log().size();
    const QString taken = QStringLiteral("desktop shortcut: askAI");
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().mid(from).toStdString();
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(m_target->text(), QStringLiteral("Notes.")) << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const auto undo = tree.waitForShown(QStringLiteral("Undo"), 10000);
    ASSERT_TRUE(undo) << app->log().mid(from).toStdString() << shown(tree);
    ASSERT_TRUE(tree.act(*undo)) << undo->describe().toStdString();
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == text; }, 10000))
        << m_target->text().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

// A question asked aloud in the Ask panel over the entry, then a follow-up whose answer is text
// to write: Insert puts it after the entry's text, spaced, as it was written.
TEST_P(SwayCommandsTest, AnAnswerInsertedFromTheAskPanelFollowsTheEntrysText)
{
    const QByteArray model = "/v1beta/models/gemini-3.5-flash:generateContent";
    answerWith(QStringLiteral("When does the last train to Lyon leave tonight?"));
    m_server->enqueue(model, FakeGeminiServer::Answer::json(200, webAnswer()));
    // With voice commands off the command asks in the panel, not the voice agent.
    m_home->set(QStringLiteral("voiceCommands"), false);
    bindCommand(QStringLiteral("a"), ShortcutOptions::toggleAskOption);
    const QString text = QStringLiteral("Notes go here.");
    ASSERT_TRUE(m_target->setText(text));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    m_app = app.get();
    const qsizetype from = app->log().size();
    const QString taken = QStringLiteral("desktop shortcut: askAI");
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().toStdString();
    ASSERT_TRUE(app->waitForLog(QStringLiteral("state → recording"), 20000, from))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));
    ASSERT_TRUE(pressShortcut(QStringLiteral("a"), taken)) << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(tree.waitForWindow(QStringLiteral("Ask Lumavert"), 30000))
        << app->log().mid(from).toStdString();
    ASSERT_TRUE(spinUntil([&] { return !m_server->requests(model).isEmpty(); }, 20000))
        << app->log().mid(from).toStdString();
    m_server->enqueue(model, FakeGeminiServer::Answer::json(200, writtenAnswer()));
    const auto field = element(tree, QStringLiteral("Ask a follow-up…"));
    ASSERT_TRUE(field) << app->log().mid(from).toStdString() << shown(tree);
    // Written as a screen reader's user would: the panel is not the window keys go to.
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
    spinUntil([] { return false; }, 1500);
    ASSERT_TRUE(tree.act(*insert)) << insert->describe().toStdString();
    const QString expected = text + QStringLiteral(" Last TGV at 21:59, in Lyon at 23:56.");
    EXPECT_TRUE(spinUntil([&] { return m_target->text() == expected; }, 20000))
        << m_target->text().toStdString() << "\n"
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(m_target->isRunning()) << GetParam().name << " died";
    EXPECT_TRUE(app->quit());
    m_app = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Targets, SwayPanelTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Entries, SwayCommandsTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4entry", DesktopField::Kind::gtk4Entry }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Gtk3, SwayNoKeyboardTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Gtk3, SwayWordsTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Gtk3, SwayFirstPressTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Targets, SwayTypedBetweenTest,
    ::testing::Values(WaylandTarget { "qt6", DesktopField::Kind::qtWidgets },
        WaylandTarget { "canvas", DesktopField::Kind::gtkCanvas }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Targets, SwayWholeTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4", DesktopField::Kind::gtk4TextView },
        WaylandTarget { "gtk4entry", DesktopField::Kind::gtk4Entry },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

} // namespace
} // namespace lumavert::test
