#pragma once

#include <QtGlobal>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <vector>

namespace lumavert::test {

// Whether Nagle's algorithm is off (TCP_NODELAY) on each of this process's TCP sockets connected
// to `port` on the other side: the client ends of connections to an in-process fake server.
inline std::vector<bool> lowDelayOfSocketsTo(quint16 port)
{
    std::vector<bool> found;
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage peer {};
        socklen_t length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;
        quint16 peerPort = 0;
        if (peer.ss_family == AF_INET)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            peerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
        if (peerPort != port)
            continue;
        int on = 0;
        length = sizeof(on);
        if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0)
            found.push_back(on != 0);
    }
    return found;
}

} // namespace lumavert::test
