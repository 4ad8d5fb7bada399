#pragma once

#include "tests/support/FakeGeminiServer.h"
#include "tests/support/PrivateDataFolder.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace lumavert::test {

// What a test of the application on the private desktop session (scripts/desktop-session)
// starts from: a fresh data folder, a fake Gemini server on loopback, no proxy, and speech for
// the session's virtual microphone.
class DesktopSetUp
{
public:
    // Why these tests cannot run here (no display or session bus, or one of `tools` is not
    // installed); empty when they can.
    static QString missing(std::initializer_list<const char*> tools = {});

    DesktopSetUp();
    ~DesktopSetUp();
    DesktopSetUp(const DesktopSetUp&) = delete;
    DesktopSetUp& operator=(const DesktopSetUp&) = delete;

    bool isValid() const { return m_folder.isValid(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }
    FakeGeminiServer& gemini() { return *m_gemini; }
    // The fake server's address, for the "endpointOverride" setting.
    QString endpoint() const;

    // `text` spoken by espeak-ng into a file of the folder; empty when that failed.
    QString speech(const QString& text);
    // Makes the virtual microphone the default source and keeps its capture flowing: an idle
    // null sink delivers capture in long bursts.
    bool openMicrophone();
    // Plays `file` into the virtual microphone.
    bool play(const QString& file);

private:
    PrivateDataFolder m_folder;
    std::unique_ptr<FakeGeminiServer> m_gemini;
    QProcess m_keepAlive;
    int m_speeches = 0;
};

// Runs `program` to its end, serving the event loop meanwhile; true when it exited with 0.
bool runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 20000);

// Whether this process is the child that runInChild started.
bool isRetryChild();
// Runs the current test again in a child process of this executable, once more when the child
// crashes: once in a while libpulse aborts the whole process inside a capture. A failure of the
// child is this test's failure.
void runInChild();

} // namespace lumavert::test
