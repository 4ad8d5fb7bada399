#pragma once

#include "platform/UserDefaults.h"
#include "tests/support/DesktopSetUp.h"
#include "tests/support/FakeGeminiServer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <list>
#include <memory>
#include <optional>

namespace lumavert::test {

// The Gemini key the runs keep in the keyring. It does not have the shape of a real key, so a
// leak that only the log's pattern for real keys would hide still shows.
inline const QString kCanaryKey = QStringLiteral("AIzaWholeRun-canary-7f3e9b1d5c");
// The account's token pair the runs keep in the keyring, where a signed-in account keeps it.
inline const QString kCanaryAccessToken = QStringLiteral("whole-access-canary-3c81e0f4a2");
inline const QString kCanaryRefreshToken = QStringLiteral("whole-refresh-canary-9b27d6e15f");

// Settings and data of one user, in a folder of its own.
class AppHome
{
public:
    AppHome();

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString dataRoot() const { return root() + QStringLiteral("/data/Lumavert"); }
    QString recordings() const { return dataRoot() + QStringLiteral("/recordings"); }
    QString historyFile() const { return dataRoot() + QStringLiteral("/history.sqlite"); }
    QString settingsFolder() const { return root() + QStringLiteral("/config/lumavert/defaults"); }
    QString settingsFile() const
    {
        return settingsFolder() + QStringLiteral("/ai.lumavert.mac.json");
    }

    // Read from and written to the file each time, so a change made by the application between
    // two launches is kept.
    void set(const QString& key, const QVariant& value) const;
    std::optional<QString> setting(const QString& key) const;

    // Session folders, oldest first.
    QStringList sessionFolders() const;

    struct Row
    {
        QString id;
        QString status;
        QString text;
    };
    // The history's rows, newest first; empty while there is no file.
    QList<Row> historyRows() const;

private:
    QTemporaryDir m_dir;
};

// Forwards loopback connections to the fake server, and can be cut: while cut nobody listens on
// its port and every open connection is dropped, as when the network goes away.
class CuttableLink : public QObject
{
public:
    explicit CuttableLink(const FakeGeminiServer& server);
    ~CuttableLink() override;

    QUrl endpoint() const;
    void cut();
    bool restore();
    bool isCut() const { return !m_server.isListening(); }

private:
    struct Pipe
    {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending;
        bool connected = false;
    };
    void accept();
    void route(Pipe& pipe);

    QTcpServer m_server;
    quint16 m_port = 0;
    quint16 m_restPort = 0;
    quint16 m_livePort = 0;
    std::list<Pipe> m_pipes;
};

// The real executable, started in the desktop session with the home's folders.
class LumavertProcess
{
public:
    LumavertProcess(const AppHome& home, const QStringList& arguments = {});
    // `program` started in the application's environment in its place: a launcher that starts
    // the application in turn, as a file manager's does.
    LumavertProcess(const AppHome& home, const QString& program, const QStringList& arguments);
    ~LumavertProcess();
    LumavertProcess(const LumavertProcess&) = delete;
    LumavertProcess& operator=(const LumavertProcess&) = delete;

    // Everything the process wrote to its standard output and error so far.
    QString log();
    // Waits, serving this process's events, until `text` shows in the log after `from`.
    bool waitForLog(const QString& text, int timeoutMs = 30000, qsizetype from = 0);
    // The started process is listening for the talk key.
    bool waitUntilReady(int timeoutMs = 40000);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    // SIGKILL, as a crash or the OOM killer ends it.
    void killHard();
    // SIGTERM, and a wait for the normal exit.
    bool quit(int timeoutMs = 60000);
    bool exitedCleanly() const;

private:
    void reportHang();

    QProcess m_process;
    QString m_log;
    // The log is kept here when the process object goes, with the rest of what the run wrote.
    QString m_logFile;
};

} // namespace lumavert::test
