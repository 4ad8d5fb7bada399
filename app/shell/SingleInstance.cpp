#include "app/shell/SingleInstance.h"

#include "base/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {

namespace {

// Receives the arguments of later launches over the bus.
class InstanceAdaptor final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ai.lumavert.mac.Instance")

public:
    explicit InstanceAdaptor(SingleInstance* owner)
        : m_owner(owner)
    {
    }

public slots:
    Q_SCRIPTABLE void Forward(const QStringList& arguments)
    {
        emit m_owner->argumentsReceived(SingleInstance::receivable(arguments));
    }

private:
    SingleInstance* m_owner;
};

constexpr int forwardTimeoutMs = 5000;

void logQuitting()
{
    qCCritical(Log::session).noquote()
        << "another Lumavert instance is already running — quitting this one";
}

bool looksLikeUrl(const QString& argument)
{
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    // A scheme: a letter, then letters, digits, "+", "-" or ".".
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = argument.at(i);
        const bool ok
            = c.isLetter() || (i > 0 && (c.isDigit() || c == u'+' || c == u'-' || c == u'.'));
        if (!ok || c.unicode() > 127)
            return false;
    }
    return true;
}

// A folder in the shared temporary folder that only this user can enter: made new, or found
// as this user's own directory, never through a link someone else put by that name.
QString privateFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/lumavert-%1").arg(geteuid());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    const int descriptor
        = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    struct stat info
    {
    };
    const bool own = fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == geteuid()
        && ((info.st_mode & 0777) == 0700 || fchmod(descriptor, 0700) == 0);
    ::close(descriptor);
    return own ? path : QString();
}

} // namespace

SingleInstance::SingleInstance(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

SingleInstance::SingleInstance()
    : SingleInstance(Options {})
{
}

SingleInstance::~SingleInstance()
{
    if (m_bus && m_adaptor) {
        m_bus->unregisterObject(QString::fromLatin1(objectPath));
        m_bus->unregisterService(m_options.name);
    }
}

QStringList SingleInstance::forwardableArguments(
    const QStringList& arguments, const QString& workingDirectory)
{
    QStringList out;
    out.reserve(arguments.size());
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')) || looksLikeUrl(argument))
            out << argument;
        else
            out << QDir::cleanPath(base.absoluteFilePath(argument));
    }
    return out;
}

QStringList SingleInstance::receivable(const QStringList& arguments)
{
    QStringList kept;
    QSet<QString> seen;
    qsizetype characters = 0;
    for (const QString& argument : arguments) {
        if (kept.size() == maxForwardedArguments)
            break;
        if (seen.contains(argument) || characters + argument.size() > maxForwardedCharacters)
            continue;
        seen.insert(argument);
        characters += argument.size();
        kept << argument;
    }
    if (kept.size() < arguments.size())
        qCWarning(Log::session).noquote()
            << QStringLiteral("another launch handed over %1 arguments; %2 taken")
                   .arg(arguments.size())
                   .arg(kept.size());
    return kept;
}

QString SingleInstance::socketPath() const
{
    QString folder = m_options.socketFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = privateFolder();
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + m_options.name + QStringLiteral(".instance");
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments)
{
    const QStringList forwarded = forwardableArguments(arguments, QDir::currentPath());
    if (m_options.useBus) {
        QDBusConnection bus = m_options.bus.value_or(QDBusConnection::sessionBus());
        if (bus.isConnected()) {
            if (auto role = claimOnBus(bus, forwarded))
                return *role;
        }
    }
    return claimOnSocket(forwarded);
}

std::optional<SingleInstance::Role> SingleInstance::claimOnBus(
    QDBusConnection bus, const QStringList& arguments)
{
    auto adaptor = std::make_unique<InstanceAdaptor>(this);
    const QString path = QString::fromLatin1(objectPath);
    if (!bus.registerObject(path, adaptor.get(), QDBusConnection::ExportScriptableSlots))
        return std::nullopt;
    const auto reply = bus.interface()->registerService(m_options.name,
        QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_adaptor = std::move(adaptor);
        m_bus = bus;
        m_channel = QStringLiteral("bus");
        return Role::primary;
    }
    bus.unregisterObject(path);
    if (!reply.isValid() || !bus.interface()->isServiceRegistered(m_options.name).value())
        return std::nullopt;

    m_channel = QStringLiteral("bus");
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_options.name, path, QString::fromLatin1(interfaceName), QStringLiteral("Forward"));
    call << arguments;
    const QDBusMessage answer = bus.call(call, QDBus::Block, forwardTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(Log::session) << "could not hand the arguments to the running instance:"
                                << answer.errorName();
    logQuitting();
    return Role::secondary;
}

SingleInstance::Role SingleInstance::claimOnSocket(const QStringList& arguments)
{
    const QString path = socketPath();
    m_channel = QStringLiteral("socket");
    if (path.isEmpty()) {
        // Better two instances than a socket where another user may listen or redirect.
        qCWarning(Log::session) << "single-instance socket unavailable: no private folder";
        return Role::primary;
    }
    {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(forwardTimeoutMs)) {
            QByteArray payload;
            QDataStream stream(&payload, QIODevice::WriteOnly);
            stream << arguments;
            socket.write(payload);
            socket.waitForBytesWritten(forwardTimeoutMs);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(forwardTimeoutMs);
            logQuitting();
            return Role::secondary;
        }
    }
    // Nobody answers: what is left is the socket of an instance that died.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path))
        qCWarning(Log::session) << "single-instance socket unavailable:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptSocketClients);
    return Role::primary;
}

void SingleInstance::acceptSocketClients()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        // Room for the bounded arguments; a client that sends more is cut off.
        connect(client, &QLocalSocket::readyRead, client, [client, buffer] {
            buffer->append(client->readAll());
            if (buffer->size() > 4 * maxForwardedCharacters + 1024) {
                buffer->clear();
                client->abort();
            }
        });
        connect(client, &QLocalSocket::disconnected, this, [this, client, buffer] {
            buffer->append(client->readAll());
            client->deleteLater();
            QDataStream stream(*buffer);
            QStringList arguments;
            stream >> arguments;
            if (stream.status() == QDataStream::Ok)
                emit argumentsReceived(receivable(arguments));
        });
    }
}

} // namespace lumavert

#include "SingleInstance.moc"
