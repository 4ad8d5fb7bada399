#include "app/context/AccessibilityWaker.h"
#include "app/context/CodeIndex.h"
#include "app/context/ContextHintGatherer.h"
#include "app/context/HintSources.h"
#include "app/context/ScreenTextReader.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/DBusAccessibilitySwitch.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using WindowRead = ContextHintGatherer::WindowRead;

// A GTK chat window in another process, seen through the real AT-SPI bus.
class ChatWindow
{
public:
    ChatWindow()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(
                LUMAVERT_SOURCE_DIR "/tests/app/context/desktop/helpers/chat_window.py") });
        if (m_process.waitForReadyRead(20000)) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("ready ")))
                m_window = line.mid(6);
        }
    }
    ~ChatWindow()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool isReady() const { return !m_window.isEmpty(); }
    qint32 pid() const { return qint32(m_process.processId()); }
    bool focus()
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window })
            == 0;
    }
    bool command(const QByteArray& line)
    {
        m_process.write(line + '\n');
        return m_process.waitForReadyRead(5000)
            && m_process.readLine().trimmed() == QByteArrayLiteral("ok");
    }

private:
    QProcess m_process;
    QString m_window;
};

class ReadingDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("DISPLAY")
            || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no desktop session";
        ASSERT_TRUE(reader->isConnected());
        ASSERT_TRUE(chat.isReady());
        ASSERT_TRUE(chat.focus());
        workspace->add({ chat.pid(), QStringLiteral("org.gnome.Fractal"), QStringLiteral("Chat") });
    }

    ContextHintGatherer gatherer()
    {
        ContextHintGatherer::Dependencies d;
        d.reader = reader;
        d.workspace = workspace;
        d.codeIndex = &codeIndex;
        d.sources = &sources;
        d.isEnabled = [] { return true; };
        d.blockedTerms = [] { return QStringList {}; };
        d.vocabulary = [] { return QStringList {}; };
        d.userName = QStringLiteral("tester");
        d.isOrdinaryWord = [](const QString&) { return false; };
        d.loadOrdinaryWords = [] {};
        return ContextHintGatherer(d);
    }

    // The window registers on the bus shortly after it shows, and takes the focus a little later.
    WindowRead readWhenFocused(ContextHintGatherer& hints)
    {
        WindowRead read;
        test::spinUntil(
            [&] {
                read = hints.readWindowNow(chat.pid(), true);
                return read.title.has_value() && read.field.has_value();
            },
            15000);
        return read;
    }

    std::shared_ptr<AtspiAccessibilityReader> reader = std::make_shared<AtspiAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    CodeIndex codeIndex;
    HintSources sources;
    ChatWindow chat;
};

TEST_F(ReadingDesktopTest, ReadsTheTitleAndBothSidesOfTheCaret)
{
    auto hints = gatherer();
    const WindowRead read = readWhenFocused(hints);
    EXPECT_EQ(read.title, QStringLiteral("Lunch with Marguerite"));
    EXPECT_EQ(read.field, QStringLiteral("We could ask"));
    EXPECT_EQ(read.after, QStringLiteral(" Bartholomew about it"));

    // Offsets are code points on the bus: an emoji before the caret moves nothing.
    ASSERT_TRUE(chat.command("set Hi 😀 Jolanta, see you 5"));
    test::spinUntil([&] { return hints.readWindowNow(chat.pid(), true).field == u"Hi 😀 "; }, 5000);
    const WindowRead moved = hints.readWindowNow(chat.pid(), true);
    EXPECT_EQ(moved.field, QStringLiteral("Hi 😀 "));
    EXPECT_EQ(moved.after, QStringLiteral("Jolanta, see you"));
}

TEST_F(ReadingDesktopTest, AFocusedPasswordFieldIsNotRead)
{
    auto hints = gatherer();
    readWhenFocused(hints);
    ASSERT_TRUE(chat.command("focus-password"));
    WindowRead read;
    test::spinUntil(
        [&] {
            read = hints.readWindowNow(chat.pid(), true);
            return !read.field.has_value();
        },
        5000);
    EXPECT_EQ(read.title, QStringLiteral("Lunch with Marguerite"));
    EXPECT_EQ(read.field, std::nullopt);
    EXPECT_EQ(read.after, std::nullopt);
}

TEST_F(ReadingDesktopTest, GathersHintsFromTheRealWindow)
{
    auto hints = gatherer();
    readWhenFocused(hints);
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.Fractal");
    context.targetPID = chat.pid();
    auto task = hints.gather(context);
    ASSERT_TRUE(task);
    ASSERT_TRUE(test::spinUntil([&] { return task->isReady(); }, 3000));
    const QStringList terms = task->peek().value_or(QStringList {});
    EXPECT_TRUE(terms.contains(QStringLiteral("Marguerite"))) << terms.join(u',').toStdString();
    EXPECT_EQ(sources.sources({ QStringLiteral("Marguerite") }).value(QStringLiteral("Marguerite")),
        QStringLiteral("title"));
}

TEST_F(ReadingDesktopTest, ReadsTheWindowsTextButNotThePasswordOrTheFocusedField)
{
    auto hints = gatherer();
    readWhenFocused(hints);
    ScreenTextReader screen({ reader, workspace, nullptr });
    QString text;
    test::spinUntil(
        [&] {
            text = screen.read(chat.pid());
            return text.contains(QLatin1String("fountain"));
        },
        5000);
    EXPECT_TRUE(text.contains(QLatin1String("Hi there, are we still on?"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("See you at noon by the fountain")));
    EXPECT_FALSE(text.contains(QLatin1String("hunter2")));
    EXPECT_FALSE(text.contains(QLatin1String("Bartholomew")));
}

TEST_F(ReadingDesktopTest, FollowsTheFieldsTextChanges)
{
    auto hints = gatherer();
    readWhenFocused(hints);
    const auto application = reader->application(chat.pid(), std::chrono::milliseconds(500));
    ASSERT_TRUE(application);
    const auto field = reader->focusedElement(*application, std::chrono::milliseconds(500));
    ASSERT_TRUE(field);
    int changes = 0;
    auto watch = reader->watchText(*field);
    ASSERT_TRUE(watch);
    QObject::connect(watch.get(), &AccessibilityReader::TextWatch::changed, [&] { ++changes; });
    // The bus and the application hear of the new listener in their own time; a call answered
    // by the application comes after both (each handles its messages in order), so the change
    // made next is sent to the watch.
    ASSERT_TRUE(reader->characterCount(*field, std::chrono::milliseconds(2000)));
    ASSERT_TRUE(chat.command("set Changed by the user 3"));
    EXPECT_TRUE(test::spinUntil([&] { return changes > 0; }, 5000));
}

TEST(AccessibilitySwitchDesktop, TheWakerTurnsTheSessionSwitchOnAndBack)
{
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    auto accessibilitySwitch = std::make_shared<DBusAccessibilitySwitch>();
    const auto found = accessibilitySwitch->isEnabled();
    ASSERT_TRUE(found);
    ASSERT_TRUE(accessibilitySwitch->setEnabled(false));
    {
        AccessibilityWaker waker({ accessibilitySwitch, nullptr });
        waker.wakeIfNeeded(QStringLiteral("google-chrome"), 12345);
        EXPECT_TRUE(test::spinUntil([&] { return waker.hasSwitchedOn(); }, 3000));
        EXPECT_EQ(accessibilitySwitch->isEnabled(), true);
        waker.releaseAll();
        EXPECT_EQ(accessibilitySwitch->isEnabled(), false);
    }
    accessibilitySwitch->setEnabled(*found);
}

// The session's switch outlives a killed process; the record of who turned it on does too.
TEST(AccessibilitySwitchDesktop, ASwitchLeftOnByAKilledRunIsPutBackAtTheNextStart)
{
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    auto accessibilitySwitch = std::make_shared<DBusAccessibilitySwitch>();
    const auto found = accessibilitySwitch->isEnabled();
    ASSERT_TRUE(found);
    struct Case
    {
        const char* label;
        bool onBefore;
        bool killed;
        bool userTurnsItOnAfter;
        bool onAfterNextStart;
    };
    const Case cases[] = {
        { "turned on, then killed", false, true, false, false },
        { "turned on, then quit; the user turns it on later", false, false, true, true },
        { "already on, then killed", true, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(accessibilitySwitch->setEnabled(c.onBefore));
        // What stays on disk from one run to the next.
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        {
            AccessibilityWaker run({ accessibilitySwitch, nullptr, defaults });
            run.restoreUnfinished();
            run.wakeIfNeeded(QStringLiteral("google-chrome"), 12345);
            EXPECT_TRUE(test::spinUntil(
                [&] { return accessibilitySwitch->isEnabled() == std::optional(true); }, 5000));
            if (!c.killed)
                run.releaseAll();
        }
        if (c.userTurnsItOnAfter) {
            ASSERT_TRUE(accessibilitySwitch->setEnabled(true));
        }

        AccessibilityWaker next({ accessibilitySwitch, nullptr, defaults });
        next.restoreUnfinished();
        next.releaseAll();
        EXPECT_EQ(accessibilitySwitch->isEnabled(), c.onAfterNextStart);
        EXPECT_FALSE(defaults->object(AccessibilityWaker::switchedOnKey).has_value());
    }
    accessibilitySwitch->setEnabled(*found);
}

} // namespace
} // namespace lumavert
