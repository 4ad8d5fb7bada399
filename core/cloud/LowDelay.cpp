#include "core/cloud/LowDelay.h"

#include "core/cloud/ReplySent.h"

#include <QNetworkReply>
#include <QUrl>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace lumavert::LowDelay {
namespace {

std::optional<quint16> peerPort(int fd)
{
    int type = 0;
    socklen_t length = sizeof(type);
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM)
        return std::nullopt;
    sockaddr_storage peer {};
    length = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return std::nullopt;
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    return std::nullopt;
}

quint16 portOf(const QUrl& url)
{
    const QString scheme = url.scheme();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    return quint16(url.port(secure ? 443 : 80));
}

} // namespace

int applyToPort(quint16 port)
{
    // The descriptors are Qt's, on its network thread: one closed and reused meanwhile is at
    // worst another TCP socket set the same way, or something the option does not apply to.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir("/proc/self/fd"), closedir);
    if (!folder)
        return 0;
    const int own = dirfd(folder.get());
    int changed = 0;
    while (const dirent* entry = readdir(folder.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        if (peerPort(int(fd)) != port)
            continue;
        int on = 0;
        socklen_t length = sizeof(on);
        if (getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on)
            continue;
        on = 1;
        if (setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0)
            ++changed;
    }
    return changed;
}

int apply(const QUrl& url)
{
    return applyToPort(portOf(url));
}

void follow(QNetworkReply* reply)
{
    const quint16 port = portOf(reply->url());
    applyToPort(port);
    // A new connection exists by the time the request is on it; the pieces the kernel holds
    // back then leave at once.
    auto* sent = new ReplySent(reply);
    QObject::connect(sent, &ReplySent::requestSent, sent, [port] { applyToPort(port); });
    QObject::connect(sent, &ReplySent::firstBytesSent, sent, [port] { applyToPort(port); });
}

} // namespace lumavert::LowDelay
