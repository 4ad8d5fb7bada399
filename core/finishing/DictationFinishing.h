#pragma once

#include "base/DictationContext.h"
#include "base/SendScope.h"
#include "core/finishing/FinishResult.h"
#include "core/finishing/FinishingPlan.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// What happens to a dictation's words between the transcript and the text that is typed.
// Called on the main thread.
class DictationFinishing
{
public:
    virtual ~DictationFinishing() = default;

    // The transcript finished under its plan; never throws. What it sends is recorded in the
    // scope's ledger.
    virtual QCoro::Task<FinishResult> finish(
        QString text, FinishingPlan plan, DictationContext context, SendScope scope)
        = 0;
    // Seconds allowed for finishing a transcript of `characters` characters.
    virtual double finishingDeadline(int characters) = 0;
    // Whether a transcript needs the word-fix pass, and the pass itself.
    virtual bool wordFixNeeded(const QString& text)
    {
        Q_UNUSED(text);
        return false;
    }
    virtual QCoro::Task<std::optional<QString>> wordFix(QString text)
    {
        Q_UNUSED(text);
        co_return std::nullopt;
    }
};

} // namespace lumavert
