#pragma once

#include <QtGlobal>

class QNetworkReply;
class QUrl;

namespace lumavert::LowDelay {

// Qt's HTTP stack leaves Nagle's algorithm on its sockets and hands a request to the kernel in
// pieces (the head, then 16 KB at a time): every piece after the first waits for the server's
// acknowledgement, which a server delays by up to 40 ms, and over a real link each request can
// lose a round trip. Qt gives no hold of those sockets, so the process's own connected TCP
// sockets to the server's port are found by their descriptors and set to TCP_NODELAY; setting
// it also sends at once whatever the kernel was holding back. (Qt's web sockets set it on their
// own.)

// For a reply just sent: the connection it reuses now, a new one once the request is on it.
void follow(QNetworkReply* reply);
// The process's connected TCP sockets whose peer port is that of `url` (its scheme's default
// when it names none); returns how many were changed.
int apply(const QUrl& url);
int applyToPort(quint16 port);

} // namespace lumavert::LowDelay
