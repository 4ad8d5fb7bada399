#pragma once

#include "platform/SecureEventInput.h"

namespace lumavert {

// X11 has no secure keyboard entry: it is never on and nobody holds it. Process names come from
// /proc.
class ProcSecureEventInput final : public SecureEventInput
{
public:
    bool isEnabled() override { return false; }
    std::optional<std::vector<qint64>> consoleUserHolders() override
    {
        return std::vector<qint64> {};
    }
    QByteArray processName(qint32 pid) override;
};

} // namespace lumavert
