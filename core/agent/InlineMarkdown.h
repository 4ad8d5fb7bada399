#pragma once

#include <QList>
#include <QString>

namespace lumavert {

// A stretch of text with one set of inline styles.
struct StyledRun
{
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;

    bool operator==(const StyledRun&) const = default;
};

// Text as runs of styles; there are no links.
struct StyledText
{
    QList<StyledRun> runs;

    QString plainText() const;
    bool operator==(const StyledText&) const = default;
};

namespace InlineMarkdown {

// Inline Markdown (emphasis, strong, code, strikethrough, links) as styled runs. White space and
// line breaks are kept; block syntax is not interpreted; link texts stay but are no links.
StyledText render(const QString& text);

} // namespace InlineMarkdown

} // namespace lumavert
