#pragma once

#include "base/TranscriptionServicing.h"

#include <functional>
#include <memory>

namespace lumavert {

// Sends each transcription to the user's own key, or to the signed-in account when the request's
// context asks for "account". Chosen anew for every request; a failure of the chosen service is
// never retried on the other.
class RoutingTranscriptionService final : public TranscriptionServicing
{
public:
    // The account's service at the moment of the request; nothing when there is none (signed
    // out, or the application offers no account route). Callable from any thread.
    using AccountProvider = std::function<std::shared_ptr<TranscriptionServicing>()>;

    RoutingTranscriptionService(
        std::shared_ptr<TranscriptionServicing> ownKey, AccountProvider account = {})
        : m_ownKey(std::move(ownKey))
        , m_account(std::move(account))
    {
    }

    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken cancel) override;

private:
    std::shared_ptr<TranscriptionServicing> m_ownKey;
    AccountProvider m_account;
};

} // namespace lumavert
