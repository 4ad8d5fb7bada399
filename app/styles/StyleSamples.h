#pragma once

#include "base/PromptV1.h"
#include "base/WritingMode.h"
#include "base/WritingStyle.h"

#include <QString>

namespace lumavert::StyleSamples {

// The message a style card shows for a category, written the way that style writes it.
QString styleSample(PromptV1::ToneCategory category, WritingStyle style);

QString styleAccessibleName(WritingStyle style);

QString modeCaption(WritingMode mode);
// The spoken line of the clean-up tab as that mode finishes it.
QString modeSample(WritingMode mode);
QString modeAccessibleName(WritingMode mode);

// What the clean-up tab shows as said.
QString spokenLine();

} // namespace lumavert::StyleSamples
