#pragma once

#include "platform/LanguageIdentifier.h"
#include "platform/LazyLibrary.h"

#include <memory>
#include <mutex>

namespace lumavert {

// Language identification with CLD2. CLD2 names at most three languages per text, with the share
// of the text each one covers; that share is the probability here. A guess CLD2 itself does not
// call reliable counts half as much. The library (large tables, relocated when mapped) is
// opened at the first question; without it no language is recognised.
class Cld2LanguageIdentifier final : public LanguageIdentifier
{
public:
    // `library`: the file name to open; null for the one the build was made against.
    explicit Cld2LanguageIdentifier(const char* library = nullptr);
    ~Cld2LanguageIdentifier() override;
    Cld2LanguageIdentifier(const Cld2LanguageIdentifier&) = delete;
    Cld2LanguageIdentifier& operator=(const Cld2LanguageIdentifier&) = delete;

    std::vector<Hypothesis> hypotheses(const QString& text, int maximum) const override;

    // CLD2's code in the form the rest of the system uses ("iw" → "he", "no" → "nb",
    // "zh-Hant" → "zh"); empty for CLD2's "unknown" and script-only codes.
    static QString normalizedCode(const QString& cld2Code);

    struct Api;

private:
    const Api* api() const;

    mutable LazyLibrary m_library;
    mutable std::once_flag m_resolved;
    mutable std::unique_ptr<const Api> m_api;
};

} // namespace lumavert
