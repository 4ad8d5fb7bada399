#include "app/updates/UpdateSignature.h"

#include <sodium.h>

namespace lumavert::UpdateSignature {
namespace {

std::optional<QByteArray> strictBase64(const QByteArray& text, qsizetype size)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != size)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

std::optional<QByteArray> publicKeyFromBase64(const QString& text)
{
    return strictBase64(text.toLatin1(), crypto_sign_PUBLICKEYBYTES);
}

std::optional<QByteArray> signatureFromBase64(const QByteArray& text)
{
    return strictBase64(text, crypto_sign_BYTES);
}

bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready || signature.size() != crypto_sign_BYTES
        || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData()))
        == 0;
}

} // namespace lumavert::UpdateSignature
