#include "app/styles/IntroKind.h"

#include "core/foundation/DictionaryStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"

namespace lumavert {

Practice Practice::agent(HotkeyKey talkKey)
{
    return { QStringLiteral("Ask Lumavert"),
        QStringLiteral("Write a short thank-you note to my team."), FeatureChecklist::Item::agent,
        { IntroKinds::keyName(talkKey), agentModifierName(talkKey) }, std::nullopt };
}

Practice Practice::agent()
{
    return agent(SettingsStore().hotkeyKey());
}

namespace IntroKinds {

QString rawValue(IntroKind kind)
{
    switch (kind) {
    case IntroKind::dictation:
        return QStringLiteral("dictation");
    case IntroKind::style:
        return QStringLiteral("style");
    case IntroKind::dictionary:
        return QStringLiteral("dictionary");
    case IntroKind::snippets:
        return QStringLiteral("snippets");
    case IntroKind::writingTools:
        return QStringLiteral("writingTools");
    case IntroKind::meetings:
        return QStringLiteral("meetings");
    case IntroKind::transcribe:
        return QStringLiteral("transcribe");
    case IntroKind::drafts:
        return QStringLiteral("drafts");
    }
    return {};
}

std::optional<IntroKind> fromRaw(const QString& raw)
{
    for (IntroKind kind : kAllIntroKinds)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

QString headline(IntroKind kind)
{
    switch (kind) {
    case IntroKind::dictation:
        return QStringLiteral("Your words, cleaned up.");
    case IntroKind::style:
        return QStringLiteral("Formal in email, relaxed in chat.");
    case IntroKind::dictionary:
        return QStringLiteral("Names and words, spelled your way.");
    case IntroKind::snippets:
        return QStringLiteral("Say a few words, Lumavert types the rest.");
    case IntroKind::writingTools:
        return QStringLiteral("Select any text, pick a tool.");
    case IntroKind::meetings:
        return QStringLiteral("Every call becomes notes you can ask about.");
    case IntroKind::transcribe:
        return QStringLiteral("Drop in a voice message, read it in seconds.");
    case IntroKind::drafts:
        return QStringLiteral("A quick draft from anywhere.");
    }
    return {};
}

std::optional<QString> detail(IntroKind kind)
{
    switch (kind) {
    case IntroKind::dictation:
    case IntroKind::writingTools:
        return QStringLiteral("In any app.");
    case IntroKind::style:
        return QStringLiteral("In your language.");
    case IntroKind::dictionary:
        return QStringLiteral("Learned from your fixes too.");
    case IntroKind::meetings:
        return QStringLiteral("Made on your computer.");
    case IntroKind::snippets:
    case IntroKind::transcribe:
    case IntroKind::drafts:
        return std::nullopt;
    }
    return std::nullopt;
}

double storyLength(IntroKind kind)
{
    switch (kind) {
    case IntroKind::dictation:
    case IntroKind::style:
    case IntroKind::meetings:
        return 7.0;
    case IntroKind::dictionary:
    case IntroKind::drafts:
        return 6.4;
    case IntroKind::snippets:
        return 6.6;
    case IntroKind::writingTools:
    case IntroKind::transcribe:
        return 6.8;
    }
    return 7.0;
}

bool pageOwnsTry(IntroKind kind)
{
    return kind == IntroKind::writingTools || kind == IntroKind::transcribe;
}

QString keyName(HotkeyKey key)
{
    return shortName(key);
}

Practice practice(IntroKind kind, const IntroExampleSet& examples, HotkeyKey talkKey)
{
    const QStringList keys { keyName(talkKey) };
    switch (kind) {
    case IntroKind::dictation:
        return { QStringLiteral("Try it"), examples.dictation.clean,
            FeatureChecklist::Item::dictate, keys, std::nullopt };
    case IntroKind::style:
        return { QStringLiteral("Try your style"), examples.dictation.clean,
            FeatureChecklist::Item::style, keys, std::nullopt };
    case IntroKind::dictionary: {
        const auto entries = DictionaryStore::entries();
        if (!entries.isEmpty())
            return { QStringLiteral("Try a name"), entries.first().term, std::nullopt, keys,
                std::nullopt };
        return { QStringLiteral("Try a name"), examples.dictionary.corrected, std::nullopt, keys,
            QStringLiteral("If Lumavert spells it wrong, add it to your Dictionary.") };
    }
    case IntroKind::snippets: {
        const auto snippets = SnippetStore::snippets();
        if (!snippets.isEmpty())
            return { QStringLiteral("Try a snippet"), snippets.first().trigger, std::nullopt, keys,
                std::nullopt };
        return { QStringLiteral("Try a snippet"), examples.snippets.trigger, std::nullopt, keys,
            QStringLiteral("Save a snippet on this page first, then say it here.") };
    }
    case IntroKind::drafts:
        return { QStringLiteral("Try a quick draft"), examples.drafts.text, std::nullopt, keys,
            std::nullopt };
    case IntroKind::writingTools:
    case IntroKind::meetings:
    case IntroKind::transcribe:
        break;
    }
    return { QStringLiteral("Try it"), examples.dictation.clean, FeatureChecklist::Item::dictate,
        keys, std::nullopt };
}

Practice practice(IntroKind kind, const IntroExampleSet& examples)
{
    return practice(kind, examples, SettingsStore().hotkeyKey());
}

} // namespace IntroKinds

namespace DictationStory {

QList<double> stepDelays(int segments)
{
    QList<double> delays { 0.1 };
    for (int i = 0; i < segments; ++i)
        delays.append(0.8 + 0.45 * i);
    const double x = 0.8 + 0.45 * std::max(segments, 0);
    for (double offset : { 0.4, 1.0, 1.6, 3.4 })
        delays.append(x + offset);
    return delays;
}

} // namespace DictationStory
} // namespace lumavert
