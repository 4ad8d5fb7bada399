#include "platform/linux/SwayWorkspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QRegularExpression>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace lumavert {

namespace {

constexpr quint32 runCommand = 0;
constexpr quint32 getTree = 4;
// sway answers in milliseconds; one that hangs costs a look this much at most.
constexpr int answerMs = 500;
const QByteArray magic = QByteArrayLiteral("i3-ipc");

QRectF rectOf(const QJsonValue& value)
{
    const QJsonObject rect = value.toObject();
    return QRectF(rect.value(QLatin1String("x")).toDouble(),
        rect.value(QLatin1String("y")).toDouble(), rect.value(QLatin1String("width")).toDouble(),
        rect.value(QLatin1String("height")).toDouble());
}

// The view's surface: its content box (`window_rect` counts from the container's `rect`) less
// the offset of the window's own geometry inside its surface (a shadow it draws itself).
QRectF surfaceOf(const QJsonObject& view)
{
    const QRectF rect = rectOf(view.value(QLatin1String("rect")));
    const QRectF content = rectOf(view.value(QLatin1String("window_rect")));
    const QRectF geometry = rectOf(view.value(QLatin1String("geometry")));
    const QPointF origin = rect.topLeft() + content.topLeft() - geometry.topLeft();
    return QRectF(origin, content.size().isEmpty() ? rect.size() : content.size());
}

void findViews(const QJsonObject& node, qint32 pid, std::optional<QRectF>& first,
    std::optional<QRectF>& focused)
{
    if (node.value(QLatin1String("pid")).toInt() == pid) {
        const QRectF surface = surfaceOf(node);
        if (!first)
            first = surface;
        if (node.value(QLatin1String("focused")).toBool())
            focused = surface;
    }
    for (const char* children : { "nodes", "floating_nodes" })
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            findViews(child.toObject(), pid, first, focused);
}

bool waitFor(int descriptor, short events)
{
    pollfd watched { descriptor, events, 0 };
    return ::poll(&watched, 1, answerMs) == 1 && (watched.revents & events) != 0;
}

bool sendAll(int descriptor, const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        if (!waitFor(descriptor, POLLOUT))
            return false;
        const ssize_t wrote
            = ::send(descriptor, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (wrote <= 0)
            return false;
        sent += wrote;
    }
    return true;
}

std::optional<QByteArray> receive(int descriptor, qsizetype length)
{
    QByteArray data(length, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < length) {
        if (!waitFor(descriptor, POLLIN))
            return std::nullopt;
        const ssize_t read = ::recv(descriptor, data.data() + got, size_t(length - got), 0);
        if (read <= 0)
            return std::nullopt;
        got += read;
    }
    return data;
}

} // namespace

SwayWorkspace::SwayWorkspace(std::shared_ptr<Workspace> inner, std::optional<QString> socket)
    : m_inner(std::move(inner))
    , m_socket(socket.value_or(qEnvironmentVariable("SWAYSOCK")))
{
}

std::optional<QByteArray> SwayWorkspace::ask(quint32 type, const QByteArray& payload) const
{
    const QByteArray path = QFile::encodeName(m_socket);
    sockaddr_un address {};
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return std::nullopt;
    std::optional<QByteArray> answer;
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        QByteArray message = magic;
        const quint32 header[2] = { quint32(payload.size()), type };
        message.append(reinterpret_cast<const char*>(header), sizeof(header));
        message.append(payload);
        if (sendAll(descriptor, message)) {
            const auto head = receive(descriptor, magic.size() + qsizetype(sizeof(header)));
            if (head && head->startsWith(magic)) {
                quint32 told[2] = {};
                std::memcpy(told, head->constData() + magic.size(), sizeof(told));
                // A tree of many windows is a few hundred kilobytes; more is not sway's.
                if (told[1] == type && told[0] < (64u << 20))
                    answer = receive(descriptor, qsizetype(told[0]));
            }
        }
    }
    ::close(descriptor);
    return answer;
}

std::optional<QRectF> SwayWorkspace::surfaceIn(const QByteArray& tree, qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(tree);
    if (!document.isObject())
        return std::nullopt;
    std::optional<QRectF> first;
    std::optional<QRectF> focused;
    findViews(document.object(), pid, first, focused);
    return focused ? focused : first;
}

std::optional<Workspace::RunningApplication> SwayWorkspace::frontmostApplication()
{
    return m_inner->frontmostApplication();
}

std::optional<quint64> SwayWorkspace::frontmostWindow()
{
    return m_inner->frontmostWindow();
}

bool SwayWorkspace::frontmostWindowUnplaced()
{
    return m_inner->frontmostWindowUnplaced();
}

std::optional<QRectF> SwayWorkspace::windowSurface(qint32 pid)
{
    if (const auto tree = ask(getTree, {}))
        if (auto surface = surfaceIn(*tree, pid))
            return surface;
    return m_inner->windowSurface(pid);
}

std::optional<Workspace::RunningApplication> SwayWorkspace::runningApplication(qint32 pid)
{
    return m_inner->runningApplication(pid);
}

QByteArray SwayWorkspace::processName(qint32 pid)
{
    return m_inner->processName(pid);
}

std::vector<Workspace::WindowInfo> SwayWorkspace::onScreenWindows()
{
    return m_inner->onScreenWindows();
}

std::optional<std::vector<Workspace::ClientWindow>> SwayWorkspace::clientWindows()
{
    return m_inner->clientWindows();
}

std::vector<Workspace::ClientWindow> SwayWorkspace::unmanagedWindows()
{
    return m_inner->unmanagedWindows();
}

std::optional<QString> SwayWorkspace::windowTitle(const QString& bundleIdentifier)
{
    return m_inner->windowTitle(bundleIdentifier);
}

bool SwayWorkspace::run(const QString& command) const
{
    const auto answer = ask(runCommand, command.toUtf8());
    const QJsonArray results = answer ? QJsonDocument::fromJson(*answer).array() : QJsonArray();
    return !results.isEmpty()
        && results.first().toObject().value(QLatin1String("success")).toBool();
}

bool SwayWorkspace::activate(qint32 pid)
{
    if (pid > 0 && run(QStringLiteral("[pid=%1] focus").arg(pid)))
        return true;
    return m_inner->activate(pid);
}

QString SwayWorkspace::placeCommand(qint32 pid, const QString& title, const QPoint& at)
{
    // The criterion is a regular expression in double quotes.
    QString pattern = QRegularExpression::escape(title);
    pattern.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("[pid=%1 title=\"^%2$\"] move absolute position %3 %4")
        .arg(pid)
        .arg(pattern)
        .arg(at.x())
        .arg(at.y());
}

bool SwayWorkspace::placeOwnWindow(const QString& title, const QPoint& at)
{
    if (m_socket.isEmpty())
        return false;
    return run(placeCommand(qint32(QCoreApplication::applicationPid()), title, at));
}

void SwayWorkspace::connectNotify(const QMetaMethod& signal)
{
    if (m_follows || signal != QMetaMethod::fromSignal(&Workspace::frontmostChanged))
        return;
    m_follows = true;
    connect(m_inner.get(), &Workspace::frontmostChanged, this, &Workspace::frontmostChanged);
}

} // namespace lumavert
