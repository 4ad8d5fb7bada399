#include "app/dictation/DraftAwareInserter.h"

namespace lumavert {

DraftAwareInserter::DraftAwareInserter(std::shared_ptr<TextInserting> fallback)
    : m_fallback(std::move(fallback))
{
}

void DraftAwareInserter::addInAppField(std::weak_ptr<InAppTextField> field)
{
    m_fields.push_back(std::move(field));
}

QCoro::Task<InsertionOutcome> DraftAwareInserter::insert(QString text, DictationContext context)
{
    m_lastLandedInDraft = false;
    for (const std::weak_ptr<InAppTextField>& weak : m_fields) {
        const std::shared_ptr<InAppTextField> field = weak.lock();
        if (field && field->takesTyping()) {
            field->type(text);
            co_return InsertionOutcome::inserted;
        }
    }
    // The fallback outlives this call even if the inserter goes meanwhile.
    const std::shared_ptr<TextInserting> fallback = m_fallback;
    co_return co_await fallback->insert(std::move(text), std::move(context));
}

} // namespace lumavert
