#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumavert::UpdateSignature {

// An Ed25519 public key given as base64 text; nothing unless it decodes to 32 bytes.
std::optional<QByteArray> publicKeyFromBase64(const QString& text);
// A detached Ed25519 signature as base64 text (surrounding white space allowed); nothing unless
// it decodes to 64 bytes.
std::optional<QByteArray> signatureFromBase64(const QByteArray& text);
// Whether `signature` is `publicKey`'s signature over exactly `message`.
bool verify(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

} // namespace lumavert::UpdateSignature
