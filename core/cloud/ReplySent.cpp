#include "core/cloud/ReplySent.h"

#include <QNetworkReply>

#include <utility>

namespace lumavert {

ReplySent::ReplySent(QNetworkReply* reply)
    : QObject(reply)
{
    connect(reply, SIGNAL(requestSent()), this, SLOT(onRequestSent()));
    connect(reply, SIGNAL(uploadProgress(qint64, qint64)), this,
        SLOT(onUploadProgress(qint64, qint64)));
}

void ReplySent::onRequestSent()
{
    m_sent = true;
    emit requestSent();
}

void ReplySent::onUploadProgress(qint64 bytes, qint64)
{
    if (bytes <= 0)
        return;
    m_sent = true;
    if (!std::exchange(m_firstBytes, true))
        emit firstBytesSent();
}

} // namespace lumavert
