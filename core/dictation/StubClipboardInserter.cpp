#include "core/dictation/StubClipboardInserter.h"

#include "platform/Pasteboard.h"

namespace lumavert {

QCoro::Task<InsertionOutcome> StubClipboardInserter::insert(QString text, DictationContext)
{
    const auto pasteboard = Pasteboard::current();
    pasteboard->clearContents();
    pasteboard->writeItems({ Pasteboard::Item { { Pasteboard::plainTextType, text.toUtf8() } } });
    co_return InsertionOutcome::fellBackToClipboard;
}

} // namespace lumavert
