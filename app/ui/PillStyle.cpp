#include "app/ui/PillStyle.h"

namespace lumavert::PillStyles {

QString rawValue(PillStyle style)
{
    switch (style) {
    case PillStyle::soft:
        return QStringLiteral("soft");
    case PillStyle::color:
        return QStringLiteral("color");
    case PillStyle::quiet:
        return QStringLiteral("quiet");
    }
    return QStringLiteral("soft");
}

std::optional<PillStyle> fromRawValue(const QString& raw)
{
    for (const PillStyle style : allCases) {
        if (rawValue(style) == raw)
            return style;
    }
    return std::nullopt;
}

QString displayName(PillStyle style)
{
    QString raw = rawValue(style);
    raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace lumavert::PillStyles
