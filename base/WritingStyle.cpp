#include "base/WritingStyle.h"

namespace lumavert {

QString rawValue(WritingStyle style)
{
    switch (style) {
    case WritingStyle::formal:
        return QStringLiteral("formal");
    case WritingStyle::casual:
        return QStringLiteral("casual");
    case WritingStyle::veryCasual:
        return QStringLiteral("veryCasual");
    }
    return {};
}

std::optional<WritingStyle> writingStyleFromRaw(const QString& raw)
{
    for (WritingStyle style : kAllWritingStyles)
        if (rawValue(style) == raw)
            return style;
    return std::nullopt;
}

QString title(WritingStyle style)
{
    switch (style) {
    case WritingStyle::formal:
        return QStringLiteral("Formal");
    case WritingStyle::casual:
        return QStringLiteral("Casual");
    case WritingStyle::veryCasual:
        return QStringLiteral("Very casual");
    }
    return {};
}

QString detail(WritingStyle style)
{
    switch (style) {
    case WritingStyle::formal:
        return QStringLiteral("Caps + punctuation");
    case WritingStyle::casual:
        return QStringLiteral("Caps + less punctuation");
    case WritingStyle::veryCasual:
        return QStringLiteral("No caps + less punctuation");
    }
    return {};
}

} // namespace lumavert
