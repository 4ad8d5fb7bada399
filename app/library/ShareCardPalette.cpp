#include "app/library/ShareCardPalette.h"

namespace lumavert {

QColor ShareCardPalette::shaded(Color value, double factor)
{
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0 * factor),
        float(((value >> 8) & 0xFF) / 255.0 * factor), float((value & 0xFF) / 255.0 * factor), 1);
}

ShareCardPalette ShareCardPalette::from(const ThemeRuntime::State& state)
{
    const PaletteSpec::Roles& roles = state.spec.light;
    ShareCardPalette palette;
    if (state.festival) {
        palette.base = shaded(roles.onPrimaryContainer, 0.42);
        palette.deep = shaded(roles.onPrimaryContainer, 0.16);
    } else {
        palette.base = shaded(roles.primary, 0.82);
        palette.deep = shaded(roles.onPrimaryContainer, 0.36);
    }
    const std::vector<Color>& stops
        = state.festival ? ThemeRuntime::festivalStops() : state.spec.ai;
    // Every palette has four stops; one with fewer repeats its last rather than drawing black.
    for (size_t i = 0; i < palette.glow.size(); ++i)
        palette.glow[i]
            = stops.empty() ? QColor(Qt::white) : shaded(stops[std::min(i, stops.size() - 1)], 1);
    return palette;
}

ShareCardPalette ShareCardPalette::current()
{
    return from(ThemeRuntime::current());
}

} // namespace lumavert
