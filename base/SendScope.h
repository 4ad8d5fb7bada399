#pragma once

#include "base/SendContext.h"

#include <memory>
#include <optional>

namespace lumavert {

class SendLedger;

// The ledger a piece of work records into and what the request being prepared carries. The
// owner of the work makes one and passes it down explicitly; coroutines of several sessions
// interleave on one thread, so nothing is looked up from the running thread. A scope without a
// ledger records nothing.
struct SendScope
{
    std::shared_ptr<SendLedger> ledger;
    std::optional<SendContext> context;

    SendScope() = default;
    explicit SendScope(
        std::shared_ptr<SendLedger> ledger, std::optional<SendContext> context = std::nullopt)
        : ledger(std::move(ledger))
        , context(std::move(context))
    {
    }

    bool isBound() const { return ledger != nullptr; }

    // The same ledger with the context of a nested request in place of this one's.
    SendScope withContext(SendContext nested) const { return SendScope(ledger, std::move(nested)); }
};

} // namespace lumavert
