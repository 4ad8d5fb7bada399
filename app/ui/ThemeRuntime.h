#pragma once

#include "app/ui/ThemePalette.h"
#include "base/Palettes.h"

#include <QColor>
#include <QList>

#include <vector>

namespace lumavert::ThemeRuntime {

// The palette being shown, readable from any thread.
struct State
{
    PaletteSpec spec;
    // True while the brand palette is chosen: the AI gradient is then the festival one.
    bool festival = true;
};

// The gradient every reader uses while `festival` is true.
const std::vector<Color>& festivalStops();

// A copy taken under the lock.
State current();
// Resolves the palette's spec before taking the lock, then replaces spec and flag together.
void update(ThemePalette palette, const std::optional<QVariant>& accentIndex);

// The current AI gradient's stops (festival or the palette's own).
std::vector<Color> aiStops();
QList<QColor> aiColors();
QColor aiColor(double position, double opacity);
bool aiIsNeutral();

} // namespace lumavert::ThemeRuntime
