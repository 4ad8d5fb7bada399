#pragma once

#include "base/PromptV1.h"
#include "base/WritingStyle.h"

#include <QString>

namespace lumavert::LocalStyle {

// The chat-like touches of the casual styles, made on the device: no final period, and for very
// casual lowercase words (names, acronyms, handles, links and code keep their capitals).
QString apply(const QString& text, PromptV1::ToneCategory category, WritingStyle style);

QString dropLinePeriods(const QString& text);
QString dropFinalPeriod(const QString& text);
QString lowercasingWords(const QString& text);
bool keepsCase(const QString& word);
bool hasASCIIUppercase(const QString& text);

} // namespace lumavert::LocalStyle
