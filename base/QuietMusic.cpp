#include "base/QuietMusic.h"

namespace lumavert {

QString rawValue(QuietMusic value)
{
    switch (value) {
    case QuietMusic::withSpeakers:
        return QStringLiteral("withSpeakers");
    case QuietMusic::always:
        return QStringLiteral("always");
    case QuietMusic::never:
        return QStringLiteral("never");
    }
    return {};
}

std::optional<QuietMusic> quietMusicFromRaw(const QString& raw)
{
    for (QuietMusic value : kAllQuietMusic) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace lumavert
