#pragma once

#include <QObject>

class QNetworkReply;

namespace lumavert {

// Follows whether a reply's request went out. Qt sends a reply's upload signals from its network
// thread and may free a connection's closure there, after locks of its own that the thread
// sanitizer cannot see; so the watch is connected to them by name, which leaves nothing of ours
// for that thread to free. It is a child of the reply and tells on the reply's thread.
class ReplySent final : public QObject
{
    Q_OBJECT

public:
    explicit ReplySent(QNetworkReply* reply);

    // The request is on its connection, or some of its body left.
    bool sent() const { return m_sent; }

signals:
    void requestSent();
    // Once, when the first bytes of the body left.
    void firstBytesSent();

private slots:
    void onRequestSent();
    void onUploadProgress(qint64 bytes, qint64 total);

private:
    bool m_sent = false;
    bool m_firstBytes = false;
};

} // namespace lumavert
