#include "app/dictation/DraftAwareInserter.h"

namespace lumavert {

DraftAwareInserter::DraftAwareInserter(std::shared_ptr<TextInserting> fallback)
    : m_fallback(std::move(fallback))
{
}

QCoro::Task<InsertionOutcome> DraftAwareInserter::insert(QString text, DictationContext context)
{
    m_lastLandedInDraft = false;
    // The fallback outlives this call even if the inserter goes meanwhile.
    const std::shared_ptr<TextInserting> fallback = m_fallback;
    co_return co_await fallback->insert(std::move(text), std::move(context));
}

} // namespace lumavert
