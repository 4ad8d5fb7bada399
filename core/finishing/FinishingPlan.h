#pragma once

#include "base/DictationContext.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumavert {

// What the model pass after transcription does to a transcript: lay out a dictated prompt,
// translate it, or polish it in the target's tone. No plan: the transcript is inserted as spoken.
struct FinishingPlan
{
    bool organize = false;
    // Language tag to translate into ("fa-Latn").
    std::optional<QString> translateTo;
    bool terminal = false;
    bool aiChat = false;
    bool promptApp = false;
    bool polish = false;
    // The tone line for the polish prompt; empty when not polishing.
    QString tone;
    // Up to eight recent messages of the user in this conversation.
    QStringList voice;
    // The user's own Finglish messages, for translating to "fa-Latn".
    QStringList examples;

    bool operator==(const FinishingPlan&) const = default;

    // Whether `text` must be translated to reach `language`.
    using NeedsTranslation = std::function<bool(const QString& text, const QString& language)>;

    static std::optional<FinishingPlan> make(const QString& text, const DictationContext& context);
    static std::optional<FinishingPlan> make(const QString& text, const DictationContext& context,
        const NeedsTranslation& needsTranslation);

    // The status text while the plan runs ("Polishing…").
    QString label() const;
    // "organize", "polish", "translate" as they apply, joined with "+".
    QString kinds() const;
};

namespace Finishing {

// The ordinal words of a spoken list ("first", "secondly", "finally", …).
const QStringList& ordinals();
// The transcript speaks a list of steps ("first … second …", "step one … step two …").
bool hasSpokenStructure(const QString& text);

} // namespace Finishing
} // namespace lumavert
