#pragma once

#include "core/base/TextInserting.h"

#include <memory>

namespace lumavert {

// Puts a dictation into this application's own draft editor when one takes typing, otherwise
// hands it to the fallback. There is no draft editor yet, so every text goes to the fallback.
class DraftAwareInserter final : public TextInserting
{
public:
    explicit DraftAwareInserter(std::shared_ptr<TextInserting> fallback);

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;

    // Whether the last insertion went into the draft editor.
    bool lastLandedInDraft() const { return m_lastLandedInDraft; }

private:
    std::shared_ptr<TextInserting> m_fallback;
    bool m_lastLandedInDraft = false;
};

} // namespace lumavert
