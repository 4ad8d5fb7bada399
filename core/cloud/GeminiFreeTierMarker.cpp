#include "core/cloud/GeminiFreeTierMarker.h"

#include "core/foundation/KeychainStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QVariantMap>

namespace lumavert::GeminiFreeTierMarker {

QString keyFingerprint(const std::optional<SecretBytes>& key)
{
    const QByteArray digest = QCryptographicHash::hash(
        key ? key->view() : QByteArrayView(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}

QString keyFingerprint()
{
    return keyFingerprint(KeychainStore::apiKey());
}

bool isFresh(
    const UserDefaults& defaults, const std::optional<SecretBytes>& key, const QDateTime& now)
{
    const auto marker = defaults.dictionary(defaultsKey);
    if (!marker)
        return false;
    const QVariant seenKey = marker->value(QStringLiteral("key"));
    const QVariant at = marker->value(QStringLiteral("at"));
    if (seenKey.typeId() != QMetaType::QString || at.typeId() != QMetaType::QDateTime)
        return false;
    if (seenKey.toString() != keyFingerprint(key))
        return false;
    return at.toDateTime().msecsTo(now) < freshSeconds * 1000;
}

bool isFresh()
{
    return isFresh(*UserDefaults::standard(), KeychainStore::apiKey(), Clock::system().now());
}

void record(UserDefaults& defaults, const std::optional<SecretBytes>& key, const QDateTime& now)
{
    defaults.set(defaultsKey,
        QVariantMap {
            { QStringLiteral("key"), keyFingerprint(key) }, { QStringLiteral("at"), now } });
}

void record()
{
    record(*UserDefaults::standard(), KeychainStore::apiKey(), Clock::system().now());
}

} // namespace lumavert::GeminiFreeTierMarker
