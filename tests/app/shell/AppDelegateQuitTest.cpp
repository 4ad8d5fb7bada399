#include "core/foundation/FileLayout.h"
#include "core/foundation/KeychainStore.h"
#include "core/history/SessionMeta.h"
#include "platform/SecretStore.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "platform/linux/LibsecretSecretStore.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopField.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XTestKey.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkProxy>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

const QByteArray kInteractions = QByteArrayLiteral("/v1beta/interactions");
const QString kSpoken = QStringLiteral("Nothing of this was lost.");

// The CAF header's data chunk size sits after the file header, the format chunk and the data
// chunk's own type.
constexpr qint64 kDataSizeOffset = 56;
constexpr qint64 kDataChunkStart = 64;

bool run(const QString& program, const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    const bool finished
        = test::spinUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The real executable on the real desktop session, with data and settings of its own.
class Lumavert
{
public:
    explicit Lumavert(const QString& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(
            QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.lumavert.*=true"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(LUMAVERT_EXECUTABLE), {});
    }
    ~Lumavert()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool waitForLog(const QString& line, int timeoutMs)
    {
        return test::spinUntil([&] { return log().contains(line); }, timeoutMs);
    }
    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    // A normal quit as the desktop asks for it; waits without serving this process's events, so
    // that nothing answered here can finish the dictation before the process ends.
    bool terminate(int timeoutMs)
    {
        m_process.terminate();
        return m_process.waitForFinished(timeoutMs);
    }
    bool exitedCleanly() const
    {
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    QString m_log;
};

std::optional<QString> onlySessionFolder(const QString& recordings)
{
    const QStringList folders = QDir(recordings).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.size() != 1)
        return std::nullopt;
    return QDir(recordings).filePath(folders.first());
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// What the CAF header says the data chunk holds; all ones while the file is still open.
quint64 dataChunkSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kDataSizeOffset))
        return 0;
    const QByteArray bytes = file.read(8);
    return bytes.size() == 8 ? qFromBigEndian<quint64>(bytes.constData()) : 0;
}

// The key stays in the session's keyring only as long as the test.
struct KeyInKeyring
{
    KeyInKeyring()
    {
        SecretStore::install(std::make_shared<LibsecretSecretStore>());
        saved = KeychainStore::save(test::kTestKey);
    }
    ~KeyInKeyring() { KeychainStore::deleteKey(false); }
    bool saved = false;
};

// Quitting while the talk key is held keeps the whole recording: the next launch finds the
// session and transcribes it into the history.
TEST(AppDelegateQuit, QuittingMidRecordingKeepsTheSessionForTheNextLaunch)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
    for (const char* tool : { "espeak-ng", "paplay", "pactl", "pacat" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString speech = home.filePath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(run(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, kSpoken }));
    ASSERT_TRUE(run(QStringLiteral("pactl"),
        { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") }));
    // An idle null sink delivers capture in long bursts; a playing stream keeps it flowing.
    QProcess keepAlive;
    keepAlive.start(QStringLiteral("pacat"),
        { "--playback", "--raw", "--latency-msec=10", "-d", "lumavert_null", "/dev/zero" });
    ASSERT_TRUE(keepAlive.waitForStarted());
    const auto stopKeepAlive = qScopeGuard([&] {
        keepAlive.kill();
        keepAlive.waitForFinished();
    });

    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    test::FakeGeminiServer server;
    for (int i = 0; i < 3; ++i)
        server.enqueue(kInteractions,
            test::FakeGeminiServer::Answer::json(200, test::interactionAnswer(kSpoken)));
    JsonFileUserDefaultsBackend settings(home.filePath(QStringLiteral("config/lumavert/defaults")));
    const auto defaults = settings.open(QStringLiteral("ai.lumavert.mac"));
    defaults->set(QStringLiteral("endpointOverride"), server.endpoint().toString());
    defaults->set(QStringLiteral("hotkeyKey"), QStringLiteral("rightControl"));
    defaults->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    defaults->set(QStringLiteral("hasCompletedOnboarding"), true);
    const KeyInKeyring key;
    ASSERT_TRUE(key.saved);
    const QString recordings = home.filePath(QStringLiteral("data/Lumavert/recordings"));
    const QString tapRunning = QStringLiteral("EventTapEngine: tap running");

    std::optional<QString> folder;
    {
        Lumavert first(home.path());
        ASSERT_TRUE(first.waitForLog(tapRunning, 20000)) << first.log().toStdString();
        test::XTestKey talkKey(XK_Control_R);
        ASSERT_TRUE(talkKey.isOpen());
        talkKey.set(true);
        // Recording: the session's audio file grows.
        ASSERT_TRUE(test::spinUntil(
            [&] {
                folder = onlySessionFolder(recordings);
                return folder && fileSize(FileLayout::audioCAF(*folder)) > 8000;
            },
            10000))
            << first.log().toStdString();
        ASSERT_TRUE(run(QStringLiteral("paplay"),
            { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech }));
        test::spinUntil([] { return false; }, 300);

        ASSERT_TRUE(first.terminate(15000));
        talkKey.set(false);
        EXPECT_TRUE(first.exitedCleanly()) << first.log().toStdString();
        EXPECT_TRUE(
            first.log().contains(QStringLiteral("terminating — finalizing active dictation")))
            << first.log().toStdString();
    }

    // The recording was closed before the process ended: its header counts every sample in the
    // file, and its record says how long it is and that it still waits for a transcript.
    ASSERT_TRUE(folder);
    const QString audio = FileLayout::audioCAF(*folder);
    const qint64 size = fileSize(audio);
    EXPECT_EQ(dataChunkSize(audio), quint64(size - kDataChunkStart));
    const auto interrupted = SessionMeta::read(*folder);
    ASSERT_TRUE(interrupted);
    EXPECT_TRUE(SessionMeta::isUnfinished(interrupted->status)) << int(interrupted->status);
    EXPECT_NE(interrupted->status, SessionMeta::Status::recording);
    ASSERT_TRUE(interrupted->audioDurationSeconds);
    const double speechSeconds = double(fileSize(speech) - 44) / (22050 * 2);
    EXPECT_GT(*interrupted->audioDurationSeconds, speechSeconds);
    EXPECT_NEAR(*interrupted->audioDurationSeconds,
        double(size - kDataChunkStart - 4) / (16000 * 2), 0.001);

    // The next launch recovers it into the history; the audio stays with it.
    {
        Lumavert second(home.path());
        ASSERT_TRUE(test::spinUntil(
            [&] {
                const auto meta = SessionMeta::read(*folder);
                return meta && meta->status == SessionMeta::Status::recovered;
            },
            20000))
            << second.log().toStdString();
        const auto recovered = SessionMeta::read(*folder);
        EXPECT_EQ(recovered->rawTranscript, kSpoken);
        EXPECT_EQ(fileSize(audio), size);
        ASSERT_FALSE(server.requests(kInteractions).isEmpty());
        EXPECT_GT(server.requests(kInteractions).last().body.size(), 1000);
        ASSERT_TRUE(second.terminate(15000));
        EXPECT_TRUE(second.exitedCleanly()) << second.log().toStdString();
    }
}

} // namespace
} // namespace lumavert
