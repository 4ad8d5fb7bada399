#include "app/ui/ThemeRuntime.h"

#include "app/ui/DesignTokens.h"

#include <mutex>

namespace lumavert::ThemeRuntime {
namespace {

struct Cell
{
    std::mutex lock;
    State state { PaletteSpecs::lumavert(), true };
};

Cell& cell()
{
    static Cell instance;
    return instance;
}

} // namespace

const std::vector<Color>& festivalStops()
{
    static const std::vector<Color> stops { 0xF69D0F, 0xF22367, 0xFF4DC6, 0x0095ED };
    return stops;
}

State current()
{
    std::lock_guard guard(cell().lock);
    return cell().state;
}

void update(ThemePalette palette, const std::optional<QVariant>& accentIndex)
{
    const PaletteSpec& spec = ThemePalettes::spec(palette, accentIndex);
    std::lock_guard guard(cell().lock);
    cell().state.spec = spec;
    cell().state.festival = palette == ThemePalette::lumavert;
}

std::vector<Color> aiStops()
{
    bool festival;
    {
        std::lock_guard guard(cell().lock);
        festival = cell().state.festival;
    }
    if (festival)
        return festivalStops();
    std::lock_guard guard(cell().lock);
    return cell().state.spec.ai;
}

QList<QColor> aiColors()
{
    QList<QColor> colors;
    for (const Color stop : aiStops())
        colors.append(QColor::fromRgb(stop));
    return colors;
}

QColor aiColor(double position, double opacity)
{
    return DesignTokens::gradientColor(aiStops(), position, opacity);
}

bool aiIsNeutral()
{
    return DesignTokens::isNeutral(aiStops());
}

} // namespace lumavert::ThemeRuntime
