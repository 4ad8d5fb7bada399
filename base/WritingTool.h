#pragma once

#include "base/PromptV1.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace lumavert {

// One of the built-in writing tools. The raw id is its stable name everywhere: the key of its
// template in the prompt pack, the stored tile form and log lines.
class WritingTool
{
public:
    enum Case {
        checkGrammar,
        magicFix,
        rewrite,
        changeTone,
        translate,
        emojify,
        concise,
        expand,
        continueText,
        summarize,
        explain,
        reply,
        instruct,
    };
    // The extra choice a tool needs before it can run.
    enum class Option { tone, language };

    constexpr WritingTool(Case value)
        : m_case(value)
    {
    }
    constexpr Case value() const { return m_case; }
    // Comparisons and switches go through the case.
    constexpr operator Case() const { return m_case; }

    // Declaration order.
    static const std::array<WritingTool, 13>& allCases();
    // The built-in tiles of the panel, before and after the user's own tools.
    static const QList<WritingTool>& primary();
    static const QList<WritingTool>& secondary();

    QString rawValue() const;
    // Any text other than a raw id gives nothing.
    static std::optional<WritingTool> fromRaw(const QString& raw);

    QString title() const;
    // A system symbol name.
    QString symbol() const;
    QString progressText() const;
    std::optional<Option> option() const;
    // Works on selected or typed text and cannot run without it.
    bool requiresText() const;
    // Its prompt is built around the text read from the screen.
    bool readsScreen() const;

private:
    Case m_case;
};

inline size_t qHash(WritingTool tool, size_t seed = 0)
{
    return qHash(tool.rawValue(), seed);
}

// A tone that Change Tone offers: the id goes into the prompt, the label onto the chip.
struct WritingTone
{
    QString id;
    QString label;

    // Push a tone further, or soften it, after a first result.
    enum class Strength { more, less };

    // The sixteen tones in their fixed order.
    static const QList<WritingTone>& all();
    // Every tone once, in the picker's order: the two most recent, the category's defaults,
    // then the rest in table order. `recent` is most recent first; unknown ids are dropped.
    static QList<WritingTone> suggested(PromptV1::ToneCategory category, const QStringList& recent);
    // The six tone ids offered first in applications of a category.
    static QStringList defaultIds(PromptV1::ToneCategory category);

    bool operator==(const WritingTone&) const = default;
};

inline size_t qHash(const WritingTone& tone, size_t seed = 0)
{
    return qHashMulti(seed, tone.id, tone.label);
}

} // namespace lumavert
