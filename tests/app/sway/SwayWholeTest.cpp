#include "app/shell/UrlCommands.h"
#include "tests/app/wayland/WaylandWhole.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// The toggle's shortcut, as wtype names its keys and sway its binding.
const QStringList kShortcutKeys { QStringLiteral("-M"), QStringLiteral("logo"),
    QStringLiteral("-M"), QStringLiteral("shift"), QStringLiteral("-k"), QStringLiteral("d"),
    QStringLiteral("-m"), QStringLiteral("shift"), QStringLiteral("-m"), QStringLiteral("logo") };
const QString kBinding = QStringLiteral("Mod4+Shift+d");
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

    // The line a user adds to sway's configuration, given at run time: the key runs the
    // application with the toggle, in this launch's home, as the session's user.
    void bindToggle()
    {
        const QString script = m_home->root() + QStringLiteral("/toggle-hands-free");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString root = m_home->root();
        file.write(QStringLiteral("#!/bin/sh\nexec env HOME=%1/home XDG_DATA_HOME=%1/data "
                                  "XDG_CONFIG_HOME=%1/config XDG_CACHE_HOME=%1/cache "
                                  "TMPDIR=%1/tmp %2 %3 >>%1/toggle.log 2>&1\n")
                       .arg(root,
                           qEnvironmentVariable(
                               "LUMAVERT_EXECUTABLE", QStringLiteral(LUMAVERT_EXECUTABLE)),
                           QString::fromLatin1(UrlCommands::toggleHandsFreeOption))
                       .toUtf8());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        ASSERT_TRUE(runProgram(QStringLiteral("swaymsg"),
            { QStringLiteral("bindsym"), kBinding, QStringLiteral("exec"),
                qEnvironmentVariable("LUMAVERT_SWAY_AS_USER"), script }));
    }

    void TearDown() override
    {
        m_target.reset();
        WholeAppTest::TearDown();
    }

    // Each change of the "talk key" is one press of the toggle: down starts, up finishes. Back
    // once the running application took it: sway starts a second launch that hands it over,
    // which on a loaded machine takes a while.
    void setTalkKey(bool down) override
    {
        if (down == m_on)
            return;
        m_on = down;
        const QString taken = QStringLiteral("hands-free toggle:");
        const qsizetype before = m_app ? m_app->log().count(taken) : 0;
        EXPECT_TRUE(runProgram(QStringLiteral("wtype"), kShortcutKeys));
        if (m_app) {
            EXPECT_TRUE(spinUntil([&] { return m_app->log().count(taken) > before; }, 60000))
                << "the toggle never reached the application";
        }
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

INSTANTIATE_TEST_SUITE_P(Gtk3, SwayFirstPressTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

INSTANTIATE_TEST_SUITE_P(Targets, SwayWholeTest,
    ::testing::Values(WaylandTarget { "gtk3", DesktopField::Kind::gtk },
        WaylandTarget { "gtk4", DesktopField::Kind::gtk4TextView },
        WaylandTarget { "qt6", DesktopField::Kind::qtWidgets }),
    [](const ::testing::TestParamInfo<WaylandTarget>& test) { return test.param.name; });

} // namespace
} // namespace lumavert::test
