#include "base/AISource.h"

namespace lumavert {

QString rawValue(AISource source)
{
    switch (source) {
    case AISource::ownKey:
        return QStringLiteral("ownKey");
    case AISource::account:
        return QStringLiteral("account");
    }
    return {};
}

std::optional<AISource> aiSourceFromRaw(const QString& raw)
{
    for (AISource source : kAllAISources) {
        if (rawValue(source) == raw)
            return source;
    }
    return std::nullopt;
}

} // namespace lumavert
