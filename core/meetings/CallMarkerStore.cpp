#include "core/meetings/CallMarkerStore.h"
#include "core/foundation/AppIdentity.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <qcoro/qcoronetworkreply.h>

namespace lumavert {
namespace {

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

} // namespace

CallMarkerStore::CallMarkerStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_markers(CallMarkers::builtIn())
{
    QFile file(m_options.cache);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Checked again as it is read: a cache file is no more trusted than the feed.
    const QByteArray bytes = file.read(CallMarkers::maxBytes);
    if (auto cached = CallMarkers::validated(bytes); cached && cached->version > m_markers.version)
        m_markers = std::move(*cached);
}

CallMarkers CallMarkerStore::markers() const
{
    std::lock_guard lock(m_mutex);
    return m_markers;
}

std::optional<QUrl> CallMarkerStore::feedAddress(const QString& updateFeed)
{
    QUrl url(updateFeed);
    if (!isHttps(url))
        return std::nullopt;
    url.setPath(QStringLiteral("/mac/call-markers.json"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString CallMarkerStore::defaultCache()
{
    return QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("call-markers.json"));
}

bool CallMarkerStore::apply(const QByteArray& body)
{
    auto fresh = CallMarkers::validated(body);
    if (!fresh)
        return false;
    {
        std::lock_guard lock(m_mutex);
        if (fresh->version <= m_markers.version)
            return false;
        m_markers = std::move(*fresh);
    }
    QDir().mkpath(QFileInfo(m_options.cache).absolutePath());
    QSaveFile file(m_options.cache);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(body);
        file.commit();
    }
    return true;
}

QCoro::Task<> CallMarkerStore::refresh(QDateTime now)
{
    if (!m_options.feed || !isHttps(*m_options.feed) || !m_options.network || !m_options.defaults
        || !m_options.signatures)
        co_return;
    // A time ahead of now also waits: a clock set back does not bring the check forward.
    if (const auto checked = m_options.defaults->date(checkedAtKey);
        checked && checked->msecsTo(now) < checkInterval * 1000)
        co_return;
    // Before any traffic: a failed fetch waits a day too.
    m_options.defaults->set(checkedAtKey, now);

    QPointer<CallMarkerStore> self(this);
    const QUrl feed = *m_options.feed;
    const auto body = co_await fetch(feed, CallMarkers::maxBytes);
    if (!self || !body)
        co_return;
    QUrl signatureUrl = feed;
    signatureUrl.setPath(feed.path() + QStringLiteral(".sig"));
    const auto signature = co_await fetch(signatureUrl, signatureByteLimit);
    if (!self || !signature || !m_options.signatures->verify(*body, *signature))
        co_return;
    apply(*body);
}

QCoro::Task<std::optional<QByteArray>> CallMarkerStore::fetch(QUrl url, qint64 limit)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(
        QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    if (m_options.ssl)
        request.setSslConfiguration(*m_options.ssl);
    QNetworkReply* reply = m_options.network->get(request);
    // The limit holds while receiving: a longer body is cut off, not read whole first.
    connect(reply, &QNetworkReply::downloadProgress, reply,
        [reply, limit](qint64 received, qint64 total) {
            if (received >= limit || total >= limit)
                reply->abort();
        });
    co_await qCoro(reply).waitForFinished();
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200 || !isHttps(reply->url()))
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    if (body.size() >= limit)
        co_return std::nullopt;
    co_return body;
}

} // namespace lumavert
