#include "app/updates/UpdateKeyCheck.h"
#include "app/updates/UpdateSignature.h"

namespace lumavert {

UpdateKeyCheck::UpdateKeyCheck(const std::optional<QString>& publicKey)
    : m_key(publicKey ? UpdateSignature::publicKeyFromBase64(publicKey->trimmed()) : std::nullopt)
{
}

bool UpdateKeyCheck::verify(const QByteArray& body, const QByteArray& signature) const
{
    const auto decoded = UpdateSignature::signatureFromBase64(signature);
    return m_key && decoded && UpdateSignature::verify(body, *decoded, *m_key);
}

} // namespace lumavert
