#pragma once

#include "core/meetings/CallMarkers.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;

namespace lumavert {

class UserDefaults;

// The current call markers: the built-in set, a newer cached one, or a newer one from the daily
// feed. A fetched set counts only with a valid detached signature by the update key; a set
// replaces the current one only when its version is higher. Every failure is silent and keeps
// the set in force. markers() may be called from any thread; refresh() on the main thread.
class CallMarkerStore : public QObject
{
    Q_OBJECT
public:
    // Whether `signature` (the text of the ".sig" file) signs `body` with the update key.
    class SignatureCheck
    {
    public:
        virtual ~SignatureCheck() = default;
        virtual bool verify(const QByteArray& body, const QByteArray& signature) const = 0;
    };

    struct Options
    {
        // The cache file, read once now.
        QString cache;
        // https only; none: no feed.
        std::optional<QUrl> feed;
        std::shared_ptr<const SignatureCheck> signatures;
        QNetworkAccessManager* network = nullptr;
        UserDefaults* defaults = nullptr;
        // For tests: whom the feed's certificate must chain to.
        std::optional<QSslConfiguration> ssl;
    };

    static inline const QString checkedAtKey = QStringLiteral("callMarkersCheckedAt");
    static constexpr qint64 checkInterval = 86'400;
    static constexpr int transferTimeoutMs = 15'000;
    static constexpr qint64 signatureByteLimit = 1024;

    explicit CallMarkerStore(Options options, QObject* parent = nullptr);

    // A copy of the current set.
    CallMarkers markers() const;
    // At most once a day (the time of the last check persists): fetches the feed and takes a
    // newer signed set.
    QCoro::Task<> refresh(QDateTime now);
    // Takes validated bytes of a higher version, in memory and as the cache file; true then.
    bool apply(const QByteArray& body);

    // The feed's address beside an update feed's: its host, the markers' path.
    static std::optional<QUrl> feedAddress(const QString& updateFeed);
    // "call-markers.json" in the data folder.
    static QString defaultCache();

private:
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl url, qint64 limit);

    Options m_options;
    mutable std::mutex m_mutex;
    CallMarkers m_markers;
};

} // namespace lumavert
