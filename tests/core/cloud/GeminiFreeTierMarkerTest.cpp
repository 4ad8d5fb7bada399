#include "core/cloud/GeminiFreeTierMarker.h"

#include "platform/fake/InMemoryUserDefaults.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace GeminiFreeTierMarker;

const QDateTime seen(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
const QString key = QStringLiteral("AIza-free-key");

std::optional<SecretBytes> held(const QString& text)
{
    return SecretBytes::fromUtf16(text);
}

TEST(GeminiFreeTierMarkerTest, isFreshForTheSameKeyForLessThanADay)
{
    InMemoryUserDefaults defaults;
    EXPECT_FALSE(isFresh(defaults, held(key), seen)) << "no marker";
    record(defaults, held(key), seen);
    const struct
    {
        qint64 msLater;
        bool fresh;
    } cases[] = {
        { 0, true },
        { 86399 * 1000, true },
        { 86399 * 1000 + 999, true },
        { 86400 * 1000, false },
        { 90000 * 1000, false },
        // A marker from the future (the clock went back) still counts.
        { -3600 * 1000, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFresh(defaults, held(key), seen.addMSecs(c.msLater)), c.fresh) << c.msLater;
    // Another key stored makes it stale at once, the marker untouched.
    const QVariantMap before = defaults.storedValues();
    EXPECT_FALSE(isFresh(defaults, held(QStringLiteral("AIza-billing-key")), seen));
    EXPECT_FALSE(isFresh(defaults, std::nullopt, seen));
    EXPECT_EQ(defaults.storedValues(), before);
}

TEST(GeminiFreeTierMarkerTest, storesAFingerprintNeverTheKeyAndKeepsOnlyTheLatest)
{
    InMemoryUserDefaults defaults;
    record(defaults, held(key), seen);
    record(defaults, held(key), seen.addSecs(100000));
    const auto marker = defaults.dictionary(defaultsKey);
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->size(), 2);
    EXPECT_EQ(marker->value(QStringLiteral("at")).toDateTime(), seen.addSecs(100000));
    const QString fingerprint = marker->value(QStringLiteral("key")).toString();
    EXPECT_EQ(fingerprint,
        QString::fromLatin1(
            QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
    EXPECT_FALSE(fingerprint.contains(key));
    // No key: the empty text's digest, e3b0c442….
    EXPECT_EQ(keyFingerprint(std::nullopt), QStringLiteral("e3b0c44298fc1c14"));
    EXPECT_EQ(keyFingerprint(held(QString())), keyFingerprint(std::nullopt));
    record(defaults, std::nullopt, seen);
    EXPECT_TRUE(isFresh(defaults, std::nullopt, seen));
    EXPECT_FALSE(isFresh(defaults, held(key), seen));
}

TEST(GeminiFreeTierMarkerTest, aMalformedMarkerIsNotFresh)
{
    const QString fingerprint = keyFingerprint(held(key));
    const QVariantMap cases[] = {
        { { QStringLiteral("key"), fingerprint },
            { QStringLiteral("at"), seen.toString(Qt::ISODate) } },
        { { QStringLiteral("at"), seen } },
        { { QStringLiteral("key"), qint64(5) }, { QStringLiteral("at"), seen } },
    };
    for (const QVariantMap& marker : cases) {
        InMemoryUserDefaults defaults;
        defaults.set(defaultsKey, marker);
        EXPECT_FALSE(isFresh(defaults, held(key), seen)) << marker.keys().join(u',').toStdString();
    }
    InMemoryUserDefaults notADictionary;
    notADictionary.set(defaultsKey, fingerprint);
    EXPECT_FALSE(isFresh(notADictionary, held(key), seen));
}

} // namespace
} // namespace lumavert
