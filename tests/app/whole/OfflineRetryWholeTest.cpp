// A dictation typed by the computer's own speech model while offline: once the network is back,
// the pill offers Retry, and Retry hears the recording again with the cloud.

#include "WholeAppTest.h"

#include "AppAccessibleTree.h"
#include "core/history/SessionMeta.h"

#include <QProcess>
#include <QStandardPaths>

namespace lumavert::test {
namespace {

// A system bus of the test's own with a stand-in NetworkManager on it, which the application's
// network information reads.
class StandInNetwork
{
public:
    StandInNetwork()
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (!m_bus.waitForReadyRead(5000))
            return;
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        m_manager.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(
                  LUMAVERT_SOURCE_DIR "/tests/app/whole/helpers/network_manager_standin.py"),
                m_address, QStringLiteral("online") });
        m_ready = m_manager.waitForReadyRead(10000) && m_manager.readLine().startsWith("ready");
    }
    ~StandInNetwork()
    {
        for (QProcess* process : { &m_manager, &m_bus }) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(3000);
        }
    }

    bool ready() const { return m_ready; }
    QString address() const { return m_address; }
    ::testing::AssertionResult turn(bool online)
    {
        m_manager.write(online ? "online\n" : "offline\n");
        bool said = false;
        QByteArray heard;
        spinUntil(
            [&] {
                while (!said && m_manager.canReadLine()) {
                    const QByteArray line = m_manager.readLine();
                    heard += line;
                    said = line.startsWith("state");
                }
                return said;
            },
            15000);
        if (said)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the stand-in network manager did not turn; it said \"" << heard.toStdString()
            << "\" and " << m_manager.readAllStandardError().toStdString();
    }

private:
    QProcess m_bus;
    QProcess m_manager;
    QString m_address;
    bool m_ready = false;
};

class OfflineRetryWholeTest : public AccessibleWholeAppTest
{
};

TEST_F(OfflineRetryWholeTest, TheCloudRetriesADictationTypedOfflineOnceTheNetworkIsBack)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    StandInNetwork network;
    ASSERT_TRUE(network.ready()) << "the stand-in network manager did not start";
    const QByteArray systemBus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", network.address().toUtf8());
    m_home->set(QStringLiteral("offlineTyping"), true);

    // The computer's model hears the language of the person's earlier dictations: one first.
    answerWith(kSpoken);
    auto app = launch();
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
    qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app));
    ASSERT_EQ(waitForEnd(*app, from), QStringLiteral("done(inserted)"))
        << app->log().mid(from).toStdString();
    const QStringList earlier = m_home->sessionFolders();

    m_link->cut();
    ASSERT_TRUE(network.turn(false));
    from = app->log().size();
    ASSERT_TRUE(speak(*app));
    const auto end = waitForEnd(*app, from, 60000);
    ASSERT_TRUE(end) << app->log().mid(from).toStdString();
    ASSERT_TRUE(app->log().indexOf(QStringLiteral("on-device speech: text"), from) >= 0)
        << app->log().mid(from).toStdString();
    QStringList folders = m_home->sessionFolders();
    for (const QString& old : earlier)
        folders.removeAll(old);
    ASSERT_EQ(folders.size(), 1);
    const QString folder = folders.first();
    std::optional<SessionMeta> meta;
    ASSERT_TRUE(spinUntil(
        [&] {
            meta = SessionMeta::read(folder);
            return meta && meta->heardOnlyOnDevice();
        },
        10000))
        << app->log().mid(from).toStdString();
    EXPECT_TRUE(app->log().indexOf(QStringLiteral("CloudRetryOffer: network back"), from) < 0)
        << "offered while still offline";

    // The network back: the pill offers Retry, and Retry sends the kept recording once.
    ASSERT_TRUE(m_link->restore());
    const qsizetype uploadsBefore = m_server->requests(kInteractions).size();
    answerWith(kSpoken);
    ASSERT_TRUE(network.turn(true));
    ASSERT_TRUE(spinUntil(
        [&] {
            return app->log().indexOf(QStringLiteral("CloudRetryOffer: network back"), from) >= 0;
        },
        15000))
        << app->log().mid(from).toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const auto retry = tree.waitForShown(QStringLiteral("Retry"), 10000);
    ASSERT_TRUE(retry) << app->log().mid(from).toStdString();
    screenshot(QStringLiteral("offline-retry-offer"));
    ASSERT_TRUE(tree.act(*retry));
    EXPECT_TRUE(spinUntil(
        [&] {
            meta = SessionMeta::read(folder);
            return meta && meta->rawTranscript == kSpoken && !meta->heardOnlyOnDevice();
        },
        30000))
        << app->log().mid(from).toStdString();
    EXPECT_EQ(m_server->requests(kInteractions).size(), uploadsBefore + 1);
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
