#pragma once

#include "platform/LanguageIdentifier.h"

namespace lumavert {

// Language identification with CLD2. CLD2 names at most three languages per text, with the share
// of the text each one covers; that share is the probability here. A guess CLD2 itself does not
// call reliable counts half as much.
class Cld2LanguageIdentifier final : public LanguageIdentifier
{
public:
    std::vector<Hypothesis> hypotheses(const QString& text, int maximum) const override;

    // CLD2's code in the form the rest of the system uses ("iw" → "he", "no" → "nb",
    // "zh-Hant" → "zh"); empty for CLD2's "unknown" and script-only codes.
    static QString normalizedCode(const QString& cld2Code);
};

} // namespace lumavert
