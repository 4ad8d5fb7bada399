#include "app/dictation/PreviousApp.h"

#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using App = Workspace::RunningApplication;

constexpr qint32 ownPID = 900;
const App own { ownPID, QStringLiteral("ai.lumavert.mac"), QStringLiteral("Lumavert") };
const App editor { 101, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor") };
const App otherEditor { 106, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };
const App files { 102, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files") };
const App locker { 103, QStringLiteral("xscreensaver"), QStringLiteral("XScreenSaver") };
const App devBuild { 104, QStringLiteral("ai.lumavert.mac.dev"), QStringLiteral("Lumavert Dev") };
const App devByClass { 108, QStringLiteral("Lumavert"), QStringLiteral("Lumavert") };
const App unnamed { 105, QString(), QStringLiteral("something") };
const App browser { 107, QStringLiteral("firefox"), QString() };

class PreviousAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const App& app :
            { own, editor, otherEditor, files, locker, devBuild, unnamed, browser })
            workspace->add(app);
    }

    static std::optional<qint32> pidOf(const std::optional<App>& app)
    {
        return app ? std::optional(app->processIdentifier) : std::nullopt;
    }

    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    PreviousApp previous { workspace, ownPID, nullptr, own.bundleIdentifier };
};

// The user moves between applications (and a lock screen, another build of this one, a window
// without an id, quits); after each step the tracker names the application to go back to, the
// one to work against and the paste button's name.
TEST_F(PreviousAppTest, followsTheActiveWindowThroughAScriptedDay)
{
    struct Step
    {
        const char* what;
        std::optional<qint32> front;
        // A process that quits before the active window changes.
        std::optional<qint32> quits;
        std::optional<qint32> app;
        std::optional<qint32> current;
        std::optional<QString> appName;
    };
    const QString textEditor = editor.localizedName;
    const Step steps[] = {
        { "this application first", ownPID, {}, {}, {}, {} },
        { "the editor", editor.processIdentifier, {}, 101, 101, textEditor },
        { "the file manager counts for the focus, not for the work", files.processIdentifier, {},
            102, 101, QStringLiteral("Files") },
        { "this application again", ownPID, {}, 102, 101, QStringLiteral("Files") },
        { "the lock screen changes nothing", locker.processIdentifier, {}, 102, 101,
            QStringLiteral("Files") },
        { "nor another build of this application", devBuild.processIdentifier, {}, 102, 101,
            QStringLiteral("Files") },
        { "nor one known by its window class", devByClass.processIdentifier, {}, 102, 101,
            QStringLiteral("Files") },
        { "nor a window without an id", unnamed.processIdentifier, {}, 102, 101,
            QStringLiteral("Files") },
        { "the editor again", editor.processIdentifier, {}, 101, 101, textEditor },
        { "another process of the editor quits", ownPID, otherEditor.processIdentifier, 101, 101,
            textEditor },
        { "an application without a name", browser.processIdentifier, {}, 107, 107, {} },
        { "the editor, then it quits", editor.processIdentifier, {}, 101, 101, textEditor },
        { "", std::nullopt, editor.processIdentifier, {}, {}, {} },
    };
    previous.startWatching();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.quits)
            workspace->remove(*step.quits);
        workspace->setFrontmost(step.front);
        EXPECT_EQ(pidOf(previous.app()), step.app);
        EXPECT_EQ(pidOf(previous.current()), step.current);
        EXPECT_EQ(previous.appName(), step.appName);
    }
}

TEST_F(PreviousAppTest, aQuitEmptiesTheTrackerAtOnceAndIsToldAtTheNextChange)
{
    workspace->setFrontmost(editor.processIdentifier);
    previous.startWatching();
    workspace->setFrontmost(files.processIdentifier);
    QSignalSpy changed(&previous, &PreviousApp::appChanged);
    // The file manager quits while the editor, its predecessor, also has.
    workspace->remove(files.processIdentifier);
    workspace->remove(editor.processIdentifier);
    EXPECT_FALSE(previous.app());
    EXPECT_FALSE(previous.current());
    workspace->setFrontmost(ownPID);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PreviousAppTest, startingTwiceWatchesOnceAndTakesTheFrontApplicationFirst)
{
    workspace->setFrontmost(editor.processIdentifier);
    QSignalSpy changed(&previous, &PreviousApp::appChanged);
    previous.startWatching();
    previous.startWatching();
    EXPECT_EQ(workspace->frontmostWatches(), 1);
    EXPECT_EQ(pidOf(previous.app()), editor.processIdentifier);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PreviousAppTest, namesFileManagersAndLockScreensByTheirIds)
{
    for (const char* id :
        { "org.gnome.Nautilus", "nemo", "Thunar", "caja", "org.kde.dolphin", "pcmanfm-qt" })
        EXPECT_TRUE(PreviousApp::isFileManager(QString::fromLatin1(id))) << id;
    for (const char* id : { "xscreensaver", "light-locker", "i3lock", "kscreenlocker_greet" })
        EXPECT_TRUE(PreviousApp::isLockScreen(QString::fromLatin1(id))) << id;
    for (const char* id : { "org.gnome.TextEditor", "firefox", "nautilusish", "" }) {
        EXPECT_FALSE(PreviousApp::isFileManager(QString::fromLatin1(id))) << id;
        EXPECT_FALSE(PreviousApp::isLockScreen(QString::fromLatin1(id))) << id;
    }
}

// X11 gives our floating panels the focus, so the desktop names this process in front; the user
// still works in the application they came from. Our main window in front is ourselves.
TEST_F(PreviousAppTest, whileOurPanelHasTheFocusTheApplicationLeftIsInFront)
{
    workspace->setFrontmost(editor.processIdentifier);
    previous.startWatching();
    EXPECT_EQ(pidOf(previous.frontmost()), editor.processIdentifier);

    QWindow panel;
    panel.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    panel.resize(200, 100);
    QWindow main;
    main.resize(200, 100);
    for (QWindow* window : { &panel, &main }) {
        window->show();
        window->requestActivate();
        ASSERT_TRUE(test::spinUntil([&] { return QGuiApplication::focusWindow() == window; }));
        workspace->setFrontmost(ownPID);
        const bool isPanel = window == &panel;
        SCOPED_TRACE(isPanel ? "panel" : "main window");
        EXPECT_EQ(pidOf(previous.frontmost()), isPanel ? editor.processIdentifier : ownPID);
        workspace->setFrontmost(editor.processIdentifier);
        EXPECT_EQ(pidOf(previous.frontmost()), editor.processIdentifier);
    }
}

} // namespace
} // namespace lumavert
