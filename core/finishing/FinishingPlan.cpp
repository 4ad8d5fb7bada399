#include "core/finishing/FinishingPlan.h"

#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/finishing/CleanupPrompt.h"
#include "core/finishing/OutputLanguage.h"
#include "core/finishing/TranscriptSanity.h"

#include <QSet>

namespace lumavert {

std::optional<FinishingPlan> FinishingPlan::make(
    const QString& text, const DictationContext& context)
{
    return make(text, context, [](const QString& source, const QString& language) {
        return OutputLanguage::decide(source, language) == OutputLanguage::Decision::translate;
    });
}

std::optional<FinishingPlan> FinishingPlan::make(
    const QString& text, const DictationContext& context, const NeedsTranslation& needsTranslation)
{
    using PromptV1::ToneCategory;

    std::optional<QString> translateTo;
    if (context.outputLanguage && needsTranslation(text, *context.outputLanguage))
        translateTo = context.outputLanguage;

    const ToneCategory category = context.category.value_or(ToneCategory::neutral);
    const bool promptApp = PromptV1::isPromptApp(category);

    FinishingPlan plan;
    if (context.writingMode != WritingMode::exact) {
        if (context.organizePrompts && promptApp)
            plan.organize = Finishing::hasSpokenStructure(text);

        if (context.writingMode == WritingMode::polished && !translateTo && !promptApp
            && !context.terminal) {
            // Short messages are left as spoken.
            if (TranscriptSanity::syllableEstimate(text) < 8)
                return std::nullopt;
            plan.polish = true;
            plan.tone = PromptV1::toneBlock(category, context.style.value_or(WritingStyle::formal));
            plan.voice
                = context.styleSample.mid(std::max<qsizetype>(0, context.styleSample.size() - 8));
        }
    }
    if (!plan.polish && !plan.organize && !translateTo)
        return std::nullopt;

    plan.translateTo = translateTo;
    plan.terminal = context.terminal;
    plan.aiChat = category == ToneCategory::aiChat;
    plan.promptApp = promptApp;
    if (translateTo == u"fa-Latn")
        plan.examples = context.languageExamples;
    return plan;
}

QString FinishingPlan::label() const
{
    if (translateTo)
        return QStringLiteral("Writing in ") + TranslateLanguages::shortName(*translateTo)
            + QStringLiteral("…");
    if (polish)
        return QStringLiteral("Polishing…");
    return QStringLiteral("Organizing your prompt…");
}

QString FinishingPlan::kinds() const
{
    QStringList words;
    if (organize)
        words << QStringLiteral("organize");
    if (polish)
        words << QStringLiteral("polish");
    if (translateTo)
        words << QStringLiteral("translate");
    return words.join(u'+');
}

namespace Finishing {

const QStringList& ordinals()
{
    static const QStringList words { "first", "firstly", "second", "secondly", "third", "thirdly",
        "fourth", "fifth", "lastly", "finally" };
    return words;
}

bool hasSpokenStructure(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A slash command, or text already laid out in lines, is no spoken list.
    if (trimmed.startsWith(u'/') || trimmed.contains(u'\n') || trimmed.contains(u'\r'))
        return false;

    QSet<QString> found;
    QString word;
    const auto endWord = [&] {
        if (!word.isEmpty() && ordinals().contains(word))
            found.insert(word);
        word.clear();
    };
    for (QChar c : Text::lowercased(trimmed)) {
        if (c.isLetter())
            word += c;
        else
            endWord();
    }
    endWord();
    found.remove(QStringLiteral("finally"));
    found.remove(QStringLiteral("lastly"));

    static const IcuRegex stepPattern(
        QStringLiteral("(?i)\\b(step|number|point)\\s+(one|two|three|four|five|\\d+)\\b"));
    const auto steps = stepPattern.allMatches(trimmed).size();
    return steps > 1 || found.size() > 1;
}

} // namespace Finishing
} // namespace lumavert
