#pragma once

#include "core/dictation/DictationStage.h"

#include <qcoro/qcorotask.h>

namespace lumavert {

// Which language a dictation is written in: a spoken instruction first, else the language the
// user writes in the target's conversation, if that reading comes back in time.
class OutputLanguageDecision : public DictationStage
{
public:
    using DictationStage::DictationStage;

    // Takes a spoken instruction out of `text`.
    QCoro::Task<void> decide(QString& text);
};

} // namespace lumavert
