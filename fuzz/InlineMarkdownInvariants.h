#pragma once

// What must hold for any inline Markdown, however it is written: shared by the fuzz target and
// the corpus replay test.

#include "core/agent/InlineMarkdown.h"

#include <QString>
#include <QStringList>

namespace lumavert::fuzz {

// The violated invariants, empty when all hold.
inline QStringList inlineMarkdownViolations(const QString& markdown)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };

    const StyledText rendered = InlineMarkdown::render(markdown);
    // Every shown character comes from its own character of the source; markup only goes away.
    check(rendered.plainText().size() <= markdown.size(), "rendering never adds text");
    for (qsizetype i = 0; i < rendered.runs.size(); ++i) {
        const StyledRun& run = rendered.runs.at(i);
        check(!run.text.isEmpty(), "no run is empty");
        if (i > 0) {
            const StyledRun& last = rendered.runs.at(i - 1);
            check(last.strong != run.strong || last.emphasis != run.emphasis
                    || last.code != run.code || last.strikethrough != run.strikethrough,
                "neighbouring runs differ in style");
        }
    }

    // Markup in the source is what makes styles: text without any renders as itself.
    static const QString markup = QStringLiteral("\\`[]()!<>*_~");
    bool hasMarkup = false;
    for (QChar c : markdown)
        hasMarkup = hasMarkup || markup.contains(c);
    if (!hasMarkup && !markdown.isEmpty())
        check(rendered.runs.size() == 1 && rendered.runs.front() == StyledRun { markdown },
            "text without markup renders as itself");
    return violations;
}

} // namespace lumavert::fuzz
