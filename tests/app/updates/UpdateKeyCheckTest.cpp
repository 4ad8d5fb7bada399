#include "app/updates/UpdateKeyCheck.h"

#include <sodium.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct Keys
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    Keys()
    {
        [[maybe_unused]] static const int ready = sodium_init();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
            reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
            reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature.toBase64() + '\n';
    }
    QString base64() const { return QString::fromLatin1(publicKey.toBase64()); }
};

TEST(UpdateKeyCheckTest, OnlyTheUpdateKeysSignatureOverTheBodyCounts)
{
    const Keys maker;
    const Keys other;
    const QByteArray body = R"({"version": 3})";
    const UpdateKeyCheck check(maker.base64());
    EXPECT_TRUE(check.verify(body, maker.sign(body)));
    EXPECT_FALSE(check.verify(body + ' ', maker.sign(body)));
    EXPECT_FALSE(check.verify(body, other.sign(body)));
    EXPECT_FALSE(check.verify(body, QByteArray()));
    EXPECT_FALSE(check.verify(body, "not base64!"));
    // Without a key nothing passes.
    EXPECT_FALSE(UpdateKeyCheck(std::nullopt).verify(body, maker.sign(body)));
    EXPECT_FALSE(UpdateKeyCheck(QStringLiteral("short")).verify(body, maker.sign(body)));
}

} // namespace
} // namespace lumavert
