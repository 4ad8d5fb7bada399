#pragma once

#include "app/dictation/InAppTextField.h"
#include "core/base/TextInserting.h"

#include <memory>
#include <vector>

namespace lumavert {

// Puts a dictation into this application's own field that takes typing (the Ask panel's
// follow-up field; a draft editor once there is one), otherwise hands it to the fallback.
class DraftAwareInserter final : public TextInserting
{
public:
    explicit DraftAwareInserter(std::shared_ptr<TextInserting> fallback);

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;

    // A field asked before the fallback; held weakly.
    void addInAppField(std::weak_ptr<InAppTextField> field);

    // Whether the last insertion went into the draft editor.
    bool lastLandedInDraft() const { return m_lastLandedInDraft; }

private:
    std::shared_ptr<TextInserting> m_fallback;
    std::vector<std::weak_ptr<InAppTextField>> m_fields;
    bool m_lastLandedInDraft = false;
};

} // namespace lumavert
