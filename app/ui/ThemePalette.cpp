#include "app/ui/ThemePalette.h"

#include <QColor>

#include <cmath>

namespace lumavert::ThemePalettes {
namespace {

struct Named
{
    ThemePalette palette;
    const char* raw;
    const PaletteSpec& (*spec)();
};

constexpr Named names[] = {
    { ThemePalette::system, "system", nullptr },
    { ThemePalette::lumavert, "lumavert", &PaletteSpecs::lumavert },
    { ThemePalette::sky, "sky", &PaletteSpecs::sky },
    { ThemePalette::teal, "teal", &PaletteSpecs::teal },
    { ThemePalette::sage, "sage", &PaletteSpecs::sage },
    { ThemePalette::lavender, "lavender", &PaletteSpecs::lavender },
    { ThemePalette::pink, "pink", &PaletteSpecs::pink },
    { ThemePalette::cosmic, "cosmic", &PaletteSpecs::cosmic },
    { ThemePalette::midnight, "midnight", &PaletteSpecs::midnight },
    { ThemePalette::graphite, "graphite", &PaletteSpecs::graphite },
};

const Named& named(ThemePalette palette)
{
    for (const auto& n : names) {
        if (n.palette == palette)
            return n;
    }
    return names[1];
}

// Accent hues in the order of the stored index 0…6, read from each accent spec's light primary.
const PaletteSpec& (*const accentSpecs[])() = { &PaletteSpecs::accentRed,
    &PaletteSpecs::accentOrange, &PaletteSpecs::accentYellow, &PaletteSpecs::accentGreen,
    &PaletteSpecs::accentBlue, &PaletteSpecs::accentPurple, &PaletteSpecs::accentPink };

} // namespace

QString rawValue(ThemePalette palette)
{
    return QString::fromLatin1(named(palette).raw);
}

std::optional<ThemePalette> fromRawValue(const QString& raw)
{
    for (const auto& n : names) {
        if (raw == QLatin1String(n.raw))
            return n.palette;
    }
    return std::nullopt;
}

QString displayName(ThemePalette palette)
{
    QString raw = rawValue(palette);
    raw[0] = raw[0].toUpper();
    return raw;
}

const PaletteSpec& accentSpecForIndex(const std::optional<QVariant>& stored)
{
    if (!stored)
        return PaletteSpecs::accentBlue();
    const auto type = stored->typeId();
    if (type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::UInt
        && type != QMetaType::ULongLong)
        return PaletteSpecs::accentBlue();
    const qint64 index = stored->toLongLong();
    if (index == -1)
        return PaletteSpecs::graphite();
    if (index >= 0 && index < qint64(std::size(accentSpecs)))
        return accentSpecs[index]();
    return PaletteSpecs::accentBlue();
}

int accentIndexForColor(Color color)
{
    const QColor wanted = QColor::fromRgb(color);
    if (wanted.hsvSaturationF() < 0.3)
        return -1;
    int best = 4;
    double bestDistance = 361;
    for (int i = 0; i < int(std::size(accentSpecs)); ++i) {
        const double hue = QColor::fromRgb(accentSpecs[i]().light.primary).hsvHueF() * 360;
        double distance = std::abs(wanted.hsvHueF() * 360 - hue);
        distance = std::min(distance, 360 - distance);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

const PaletteSpec& spec(ThemePalette palette, const std::optional<QVariant>& accentIndex)
{
    if (palette == ThemePalette::system)
        return accentSpecForIndex(accentIndex);
    return named(palette).spec();
}

} // namespace lumavert::ThemePalettes
