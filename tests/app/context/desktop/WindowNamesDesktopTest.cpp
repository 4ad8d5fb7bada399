#include "app/context/WindowNames.h"

#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/AtspiWindowTree.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// A GTK mail window in another process, seen through the real AT-SPI bus.
class MailWindow
{
public:
    MailWindow()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/app/shell/helpers/mail_window.py") });
        if (m_process.waitForReadyRead(20000)) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("ready ")))
                m_window = line.mid(6);
        }
    }
    ~MailWindow()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    bool isReady() const { return !m_window.isEmpty(); }
    void send(const QByteArray& line) { m_process.write(line + '\n'); }
    qint32 pid() const { return qint32(m_process.processId()); }
    bool focus()
    {
        return QProcess::execute(QStringLiteral("xdotool"),
                   { QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window })
            == 0;
    }

private:
    QProcess m_process;
    QString m_window;
};

TEST(WindowNamesDesktop, ReadsTheNamesAroundTheFocusedFieldOfARealWindow)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")
        || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no desktop session";
    auto tree = std::make_shared<AtspiWindowTree>();
    ASSERT_TRUE(tree->isConnected());
    MailWindow mail;
    ASSERT_TRUE(mail.isReady());
    ASSERT_TRUE(mail.focus());

    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->add({ mail.pid(), QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail") });
    WindowNames::Dependencies dependencies;
    dependencies.tree = tree;
    dependencies.workspace = workspace;
    dependencies.defaults = std::make_shared<InMemoryUserDefaults>();
    dependencies.ownPid = 1;
    WindowNames names(dependencies);

    // The window registers on the bus shortly after it shows.
    WindowNames::Read read;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            read = names.read(mail.pid());
            return read.title.has_value() && !read.fragments.empty();
        },
        15000));
    EXPECT_EQ(read.title, QStringLiteral("Re: Quarterly plans — Mail"));
    EXPECT_GT(read.elements, 0);
    EXPECT_LE(read.elements, WindowNames::elementBudget);

    bool toField = false;
    bool heading = false;
    for (const auto& fragment : read.fragments) {
        toField = toField || (fragment.text == u"Anna Berg" && fragment.who);
        heading = heading || (fragment.text == u"Joanna Ruiz" && fragment.who);
        EXPECT_FALSE(fragment.text.contains(QLatin1String("hunter2")));
        // The focused field's own text is not read.
        EXPECT_FALSE(fragment.text.contains(QLatin1String("lunch on Friday")));
    }
    QStringList seen;
    for (const auto& fragment : read.fragments)
        seen << (fragment.who ? QStringLiteral("who:") : QString()) + fragment.text;
    EXPECT_TRUE(toField) << seen.join(u'|').toStdString();
    EXPECT_TRUE(heading);
}

TEST(WindowNamesDesktop, AFocusMoveInsideTheWindowIsHeardOverTheBus)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")
        || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no desktop session";
    auto tree = std::make_shared<AtspiWindowTree>();
    ASSERT_TRUE(tree->isConnected());
    MailWindow mail;
    ASSERT_TRUE(mail.isReady());
    ASSERT_TRUE(mail.focus());
    ASSERT_TRUE(
        test::spinUntil([&] { return tree->application(mail.pid(), 200ms).has_value(); }, 15000));

    int moves = 0;
    QObject::connect(tree.get(), &WindowTree::focusChanged, [&] { ++moves; });
    tree->watchFocus(mail.pid());
    // The application hears of the new listener through the registry first.
    test::spinUntil([] { return false; }, 500);
    mail.send("focus to");
    EXPECT_TRUE(test::spinUntil([&] { return moves > 0; }, 5000));

    // Another process's events are not passed on.
    moves = 0;
    tree->watchFocus(1);
    mail.send("focus body");
    test::spinUntil([] { return false; }, 1000);
    EXPECT_EQ(moves, 0);
    tree->watchFocus(0);
}

} // namespace
} // namespace lumavert
