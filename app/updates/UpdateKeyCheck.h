#pragma once

#include "core/meetings/CallMarkerStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumavert {

// Checks the call-marker feed's detached signature with the update feed's key, so that a marker
// set counts only when the maker signed it.
class UpdateKeyCheck final : public CallMarkerStore::SignatureCheck
{
public:
    // The key as base64 text; none, or one that does not decode, refuses everything.
    explicit UpdateKeyCheck(const std::optional<QString>& publicKey);

    bool verify(const QByteArray& body, const QByteArray& signature) const override;

private:
    std::optional<QByteArray> m_key;
};

} // namespace lumavert
