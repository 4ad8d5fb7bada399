#include "tests/support/DesktopSetUp.h"

#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>

namespace lumavert::test {
namespace {

const char* const kAttempt = "LUMAVERT_DESKTOP_ATTEMPT";
const char* const kSink = "lumavert_null";

} // namespace

QString DesktopSetUp::missing(std::initializer_list<const char*> tools)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")
        || !qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return QStringLiteral("needs DISPLAY and a session bus (scripts/desktop-session)");
    for (const char* tool : tools)
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool) + QStringLiteral(" is not installed");
    return {};
}

DesktopSetUp::DesktopSetUp()
    : m_gemini(std::make_unique<FakeGeminiServer>())
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

DesktopSetUp::~DesktopSetUp()
{
    if (m_keepAlive.state() != QProcess::NotRunning) {
        m_keepAlive.kill();
        m_keepAlive.waitForFinished(3000);
    }
}

QString DesktopSetUp::endpoint() const
{
    return m_gemini->endpoint().toString();
}

QString DesktopSetUp::speech(const QString& text)
{
    const QString file = m_folder.filePath(QStringLiteral("speech-%1.wav").arg(++m_speeches));
    if (!runProgram(QStringLiteral("espeak-ng"), { QStringLiteral("-w"), file, text }))
        return {};
    return file;
}

bool DesktopSetUp::openMicrophone()
{
    if (!runProgram(QStringLiteral("pactl"),
            { QStringLiteral("set-default-source"), QStringLiteral("lumavert_mic") }))
        return false;
    if (m_keepAlive.state() != QProcess::NotRunning)
        return true;
    m_keepAlive.start(QStringLiteral("pacat"),
        { QStringLiteral("--playback"), QStringLiteral("--raw"),
            QStringLiteral("--latency-msec=10"), QStringLiteral("-d"), QString::fromLatin1(kSink),
            QStringLiteral("/dev/zero") });
    return m_keepAlive.waitForStarted();
}

bool DesktopSetUp::play(const QString& file)
{
    return runProgram(
        QStringLiteral("paplay"), { QStringLiteral("-d"), QString::fromLatin1(kSink), file });
}

bool runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return false;
    // The capture and the key tap report on the event loop meanwhile.
    const bool finished
        = spinUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(3000);
    }
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool isRetryChild()
{
    return qEnvironmentVariableIsSet(kAttempt);
}

void runInChild()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter
        = QStringLiteral("--gtest_filter=%1.%2")
              .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kAttempt), QString::number(attempt));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { filter });
        ASSERT_TRUE(child.waitForStarted());
        const bool ended = spinUntil([&] { return child.state() == QProcess::NotRunning; }, 110000);
        if (!ended) {
            child.kill();
            child.waitForFinished(3000);
        }
        const QByteArray output = child.readAll();
        ASSERT_TRUE(ended) << output.toStdString();
        if (child.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
            return;
        }
        std::cerr << "attempt " << attempt << " crashed:\n" << output.toStdString() << std::endl;
    }
    FAIL() << "the test crashed twice";
}

} // namespace lumavert::test
