#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace lumavert {

// Names the language a text is written in. Codes are ISO 639-1 where one exists ("he", "nb",
// "zh"), without region or script.
class LanguageIdentifier
{
public:
    struct Hypothesis
    {
        QString language;
        double probability = 0; // 0...1
        bool operator==(const Hypothesis&) const = default;
    };

    virtual ~LanguageIdentifier() = default;

    // At most `maximum` hypotheses, most probable first; none when the text gives no clue.
    // Safe to call from any thread.
    virtual std::vector<Hypothesis> hypotheses(const QString& text, int maximum) const = 0;

    // The process's identifier; until one is installed, one that never names a language.
    static std::shared_ptr<LanguageIdentifier> current();
    static void install(std::shared_ptr<LanguageIdentifier> identifier);
};

} // namespace lumavert
