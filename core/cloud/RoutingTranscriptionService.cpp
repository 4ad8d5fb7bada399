#include "core/cloud/RoutingTranscriptionService.h"

#include "base/AISource.h"

namespace lumavert {

QCoro::Task<TranscriptionOutcome> RoutingTranscriptionService::transcribe(QString audioPath,
    double durationSeconds, DictationContext context, SendScope scope, CancelToken cancel)
{
    // Exact text: "Account" takes the own-key route.
    if (context.aiSource == rawValue(AISource::account)) {
        std::shared_ptr<TranscriptionServicing> account = m_account ? m_account() : nullptr;
        if (!account)
            co_return tl::make_unexpected(TranscriptionFailure(TranscriptionError::signedOut()));
        co_return co_await account->transcribe(
            std::move(audioPath), durationSeconds, std::move(context), std::move(scope), cancel);
    }
    if (!m_ownKey)
        co_return tl::make_unexpected(TranscriptionFailure(TranscriptionError::auth()));
    const std::shared_ptr<TranscriptionServicing> ownKey = m_ownKey;
    co_return co_await ownKey->transcribe(
        std::move(audioPath), durationSeconds, std::move(context), std::move(scope), cancel);
}

} // namespace lumavert
