#pragma once

#include "core/dictation/TextInserting.h"

namespace lumavert {

// Lets the dictation core run without an accessibility target: puts the text on the clipboard
// and never types. Main thread only.
class StubClipboardInserter final : public TextInserting
{
public:
    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override;
};

} // namespace lumavert
