#include "tests/app/whole/WholeApp.h"

#include "core/history/SqliteDatabase.h"
#include "platform/linux/JsonFileUserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <cstdio>

namespace lumavert::test {
namespace {

const QString kDomain = QStringLiteral("ai.lumavert.mac");
const QByteArray kLivePrefix = QByteArrayLiteral("GET /ws/");

// What a person's desktop never gives the application: root, or capabilities, with which the
// desktop portal, /proc's permissions and file modes let through what they refuse a person.
// Empty for an ordinary user, or when the process has already gone.
QString privilegeOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.first() == "Uid:" && fields.mid(1).contains("0"))
            return QStringLiteral("as root");
        if (fields.first() == "CapEff:" && fields.size() == 2
            && fields.at(1).toULongLong(nullptr, 16))
            return QStringLiteral("with capabilities %1").arg(QString::fromLatin1(fields.at(1)));
    }
    return {};
}

} // namespace

// --- AppHome

AppHome::AppHome()
    : m_dir(QDir::tempPath() + QStringLiteral("/lumavert-whole-XXXXXX"))
{
    for (const char* folder : { "data", "config", "cache", "tmp", "logs", "home" })
        QDir(root()).mkpath(QString::fromLatin1(folder));
}

void AppHome::set(const QString& key, const QVariant& value) const
{
    JsonFileUserDefaultsBackend backend(settingsFolder());
    backend.open(kDomain)->set(key, value);
}

std::optional<QString> AppHome::setting(const QString& key) const
{
    JsonFileUserDefaultsBackend backend(settingsFolder());
    return backend.open(kDomain)->string(key);
}

QStringList AppHome::sessionFolders() const
{
    QStringList folders;
    const QDir dir(recordings());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        folders << dir.filePath(name);
    return folders;
}

QList<AppHome::Row> AppHome::historyRows() const
{
    if (!QFileInfo::exists(historyFile()))
        return {};
    auto db = SqliteDatabase::open(historyFile());
    if (!db)
        return {};
    auto statement = db->prepare(QStringLiteral(
        "SELECT id, status, coalesce(cleanedTranscript, rawTranscript, '') FROM dictation "
        "ORDER BY startedAt DESC"));
    if (!statement)
        return {};
    QList<Row> rows;
    while (true) {
        auto row = statement->step();
        if (!row || !*row)
            break;
        rows.append({ statement->text(0), statement->text(1), statement->text(2) });
    }
    return rows;
}

// --- CuttableLink

CuttableLink::CuttableLink(const FakeGeminiServer& server)
    : m_restPort(quint16(server.endpoint().port()))
    , m_livePort(quint16(server.liveEndpoint().port()))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    m_port = m_server.serverPort();
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

CuttableLink::~CuttableLink()
{
    // The sockets' signals name pipes that go with this object.
    for (Pipe& pipe : m_pipes) {
        for (QTcpSocket* socket : { pipe.client.data(), pipe.upstream.data() }) {
            if (!socket)
                continue;
            QObject::disconnect(socket, nullptr, this, nullptr);
            socket->abort();
            delete socket;
        }
    }
}

QUrl CuttableLink::endpoint() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

void CuttableLink::cut()
{
    m_server.close();
    for (Pipe& pipe : m_pipes) {
        if (pipe.client)
            pipe.client->abort();
        if (pipe.upstream)
            pipe.upstream->abort();
    }
}

bool CuttableLink::restore()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

void CuttableLink::accept()
{
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        client->setParent(this);
        Pipe& pipe = m_pipes.emplace_back();
        pipe.client = client;
        QObject::connect(client, &QTcpSocket::readyRead, this, [this, &pipe] {
            pipe.pending += pipe.client->readAll();
            if (!pipe.upstream)
                route(pipe);
            else if (pipe.connected)
                pipe.upstream->write(std::exchange(pipe.pending, {}));
        });
        QObject::connect(client, &QTcpSocket::disconnected, this, [&pipe] {
            if (pipe.upstream)
                pipe.upstream->disconnectFromHost();
        });
    }
}

// The web-socket handshake goes to the server's live port, everything else to its REST port.
void CuttableLink::route(Pipe& pipe)
{
    if (!pipe.pending.contains("\r\n"))
        return;
    auto* upstream = new QTcpSocket(this);
    pipe.upstream = upstream;
    QObject::connect(upstream, &QTcpSocket::connected, this, [&pipe] {
        pipe.connected = true;
        pipe.upstream->write(std::exchange(pipe.pending, {}));
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, this, [&pipe] {
        if (pipe.client)
            pipe.client->write(pipe.upstream->readAll());
    });
    QObject::connect(upstream, &QTcpSocket::disconnected, this, [&pipe] {
        if (pipe.client)
            pipe.client->disconnectFromHost();
    });
    upstream->connectToHost(
        QHostAddress::LocalHost, pipe.pending.startsWith(kLivePrefix) ? m_livePort : m_restPort);
}

// --- LumavertProcess

LumavertProcess::LumavertProcess(const AppHome& home, const QStringList& arguments)
    // A benchmark may run another build beside this one.
    : LumavertProcess(home,
        qEnvironmentVariable("LUMAVERT_EXECUTABLE", QStringLiteral(LUMAVERT_EXECUTABLE)), arguments)
{
}

LumavertProcess::LumavertProcess(
    const AppHome& home, const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A home of its own too: with the session's home, which the desktop portal shares, the
    // portal's save dialog shows instead of the application's own; and save and open dialogs
    // never start in the machine's own home.
    environment.insert(QStringLiteral("HOME"), home.root() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.root() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.root() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.root() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("TMPDIR"), home.root() + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ai.lumavert.*=true"));
    for (const char* proxy :
        { "http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY" })
        environment.remove(QString::fromLatin1(proxy));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
    if (const QString privilege = privilegeOf(m_process.processId()); !privilege.isEmpty())
        ADD_FAILURE() << "the application runs " << privilege.toStdString()
                      << ", as on no person's desktop (see scripts/desktop-session)";
    m_logFile = home.root() + QStringLiteral("/logs/lumavert-%1.log").arg(m_process.processId());
}

LumavertProcess::~LumavertProcess()
{
    if (isRunning())
        killHard();
    QFile file(m_logFile);
    if (file.open(QIODevice::WriteOnly))
        file.write(log().toUtf8());
}

QString LumavertProcess::log()
{
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}

bool LumavertProcess::waitForLog(const QString& text, int timeoutMs, qsizetype from)
{
    return spinUntil([&] { return log().indexOf(text, from) >= 0; }, timeoutMs);
}

bool LumavertProcess::waitUntilReady(int timeoutMs)
{
    return waitForLog(QStringLiteral("EventTapEngine: tap running"), timeoutMs);
}

void LumavertProcess::killHard()
{
    m_process.kill();
    m_process.waitForFinished(10000);
    log();
}

bool LumavertProcess::quit(int timeoutMs)
{
    m_process.terminate();
    QElapsedTimer waited;
    waited.start();
    const bool ended
        = spinUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    log();
    if (!ended)
        reportHang();
    else if (waited.elapsed() > 10000)
        // Only a failing test's output shows it: a slow quit beside the fault it may explain.
        std::fprintf(stderr, "the application took %lld ms to quit\n",
            static_cast<long long>(waited.elapsed()));
    return ended;
}

void LumavertProcess::reportHang()
{
    // A quit that never ends is found on a loaded CI machine, not here: say where every thread
    // is, the main thread first, since a long report is cut short.
    std::fprintf(stderr, "the application did not end; its log ends with:\n%s\n",
        qPrintable(m_log.right(2500)));
    // Whether the machine was short of memory or the main thread was stuck in the kernel.
    const auto firstLines = [](const QString& path, int count) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll()).split(u'\n').mid(0, count).join(u'\n');
    };
    const QString proc = QStringLiteral("/proc/%1/").arg(pid());
    std::fprintf(stderr, "load: %s\n%s\nmain thread: %s, waiting in %s\n",
        qPrintable(firstLines(QStringLiteral("/proc/loadavg"), 1)),
        qPrintable(firstLines(QStringLiteral("/proc/meminfo"), 3)),
        qPrintable(firstLines(proc + QStringLiteral("status"), 3).section(u'\n', 2, 2)),
        qPrintable(firstLines(proc + QStringLiteral("wchan"), 1)));
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        return;
    QProcess stacks;
    stacks.setProcessChannelMode(QProcess::MergedChannels);
    const auto command = [](const char* text) {
        return QStringList { QStringLiteral("-ex"), QString::fromLatin1(text) };
    };
    stacks.start(gdb,
        QStringList { QStringLiteral("-p"), QString::number(pid()), QStringLiteral("-batch") }
            + command("thread 1") + command("bt 40") + command("info threads")
            + command("thread apply all bt 30"));
    stacks.waitForFinished(90000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(stacks.readAll()).split(u'\n'))
        if (!line.startsWith(QStringLiteral("[New LWP")))
            lines << line;
    std::fprintf(stderr, "its threads:\n%s\n", qPrintable(lines.join(u'\n')));
}

bool LumavertProcess::exitedCleanly() const
{
    return m_process.state() == QProcess::NotRunning
        && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

} // namespace lumavert::test
