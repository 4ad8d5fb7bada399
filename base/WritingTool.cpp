#include "base/WritingTool.h"

#include <QSet>

namespace lumavert {
namespace {

struct ToolInfo
{
    const char* raw;
    const char* title;
    const char* symbol;
    const char* progress;
};

// In declaration order of the cases.
const std::array<ToolInfo, 13> kTools { {
    { "check_grammar", "Check Grammar", "checkmark.seal", "Checking grammar…" },
    { "magic_fix", "Magic Fix", "wand.and.stars", "Polishing…" },
    { "rewrite", "Rewrite", "arrow.triangle.2.circlepath", "Rewriting…" },
    { "change_tone", "Change Tone", "slider.horizontal.3", "Changing tone…" },
    { "translate", "Translate", "character.bubble", "Translating…" },
    { "emojify", "Emojify", "face.smiling", "Adding emojis…" },
    { "concise_text", "Shorter", "arrow.down.right.and.arrow.up.left", "Shortening…" },
    { "expand_text", "Longer", "arrow.up.left.and.arrow.down.right", "Expanding…" },
    { "continue_text", "Continue", "arrow.forward", "Continuing…" },
    { "summarize", "Summarize", "text.append", "Summarizing…" },
    { "explain", "Explain", "lightbulb", "Reading the screen…" },
    { "reply", "Reply", "arrowshape.turn.up.left", "Writing a reply…" },
    { "instruct", "Write", "sparkles", "Writing…" },
} };

const ToolInfo& info(WritingTool tool)
{
    return kTools[size_t(tool.value())];
}

} // namespace

const std::array<WritingTool, 13>& WritingTool::allCases()
{
    static const std::array<WritingTool, 13> cases { checkGrammar, magicFix, rewrite, changeTone,
        translate, emojify, concise, expand, continueText, summarize, explain, reply, instruct };
    return cases;
}

const QList<WritingTool>& WritingTool::primary()
{
    static const QList<WritingTool> tools { checkGrammar, magicFix, rewrite, changeTone, translate,
        emojify };
    return tools;
}

const QList<WritingTool>& WritingTool::secondary()
{
    static const QList<WritingTool> tools { summarize, explain, reply };
    return tools;
}

QString WritingTool::rawValue() const
{
    return QString::fromUtf8(info(*this).raw);
}

std::optional<WritingTool> WritingTool::fromRaw(const QString& raw)
{
    for (WritingTool tool : allCases())
        if (tool.rawValue() == raw)
            return tool;
    return std::nullopt;
}

QString WritingTool::title() const
{
    return QString::fromUtf8(info(*this).title);
}

QString WritingTool::symbol() const
{
    return QString::fromUtf8(info(*this).symbol);
}

QString WritingTool::progressText() const
{
    return QString::fromUtf8(info(*this).progress);
}

std::optional<WritingTool::Option> WritingTool::option() const
{
    switch (m_case) {
    case changeTone:
        return Option::tone;
    case translate:
        return Option::language;
    default:
        return std::nullopt;
    }
}

bool WritingTool::requiresText() const
{
    return m_case != explain && m_case != reply && m_case != instruct;
}

bool WritingTool::readsScreen() const
{
    return m_case == explain || m_case == reply;
}

const QList<WritingTone>& WritingTone::all()
{
    static const QList<WritingTone> tones {
        { "professional", "Professional" },
        { "polite", "Polite" },
        { "formal", "Formal" },
        { "informal", "Casual" },
        { "confident", "Confident" },
        { "heartfelt", "Warm" },
        { "calm", "Calm" },
        { "happy", "Happy" },
        { "playful", "Playful" },
        { "angry", "Firm" },
        { "stimulating", "Motivating" },
        { "specialist", "Expert" },
        { "optimistic", "Optimistic" },
        { "witty", "Witty" },
        { "sarcastic", "Sarcastic" },
        { "mysterious", "Mysterious" },
    };
    return tones;
}

QStringList WritingTone::defaultIds(PromptV1::ToneCategory category)
{
    using PromptV1::ToneCategory;
    switch (category) {
    case ToneCategory::email:
        return { "professional", "polite", "formal", "confident", "heartfelt", "calm" };
    case ToneCategory::workChat:
        return { "professional", "polite", "confident", "informal", "formal", "calm" };
    case ToneCategory::personalChat:
        return { "heartfelt", "informal", "polite", "playful", "confident", "angry" };
    case ToneCategory::code:
    case ToneCategory::aiChat:
    case ToneCategory::neutral:
        break;
    }
    return { "professional", "formal", "calm", "confident", "polite", "informal" };
}

QList<WritingTone> WritingTone::suggested(
    PromptV1::ToneCategory category, const QStringList& recent)
{
    QStringList ids = recent.mid(0, 2);
    ids += defaultIds(category);
    for (const WritingTone& tone : all())
        ids.append(tone.id);

    QList<WritingTone> result;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (seen.contains(id))
            continue;
        seen.insert(id);
        for (const WritingTone& tone : all()) {
            if (tone.id == id) {
                result.append(tone);
                break;
            }
        }
    }
    return result;
}

} // namespace lumavert
