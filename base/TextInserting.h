#pragma once

#include "base/DictationContext.h"
#include "base/InsertionOutcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumavert {

// Puts finished text into the target of a dictation. Called on the main thread.
class TextInserting
{
public:
    virtual ~TextInserting() = default;
    virtual QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) = 0;
};

} // namespace lumavert
