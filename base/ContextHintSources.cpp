#include "base/ContextHintSources.h"

namespace lumavert::ContextHints {

QString rawValue(Source source)
{
    switch (source) {
    case Source::field:
        return QStringLiteral("field");
    case Source::window:
        return QStringLiteral("window");
    case Source::calendar:
        return QStringLiteral("calendar");
    case Source::code:
        return QStringLiteral("code");
    case Source::title:
        return QStringLiteral("title");
    }
    return {};
}

std::optional<Source> sourceFromRawValue(const QString& raw)
{
    for (Source source :
        { Source::field, Source::window, Source::calendar, Source::code, Source::title }) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

QString label(Source source)
{
    switch (source) {
    case Source::field:
        return QStringLiteral("what you're writing");
    case Source::window:
        return QStringLiteral("this window");
    case Source::calendar:
        return QStringLiteral("your calendar");
    case Source::code:
        return QStringLiteral("the open project");
    case Source::title:
        return QStringLiteral("the window title");
    }
    return {};
}

} // namespace lumavert::ContextHints
