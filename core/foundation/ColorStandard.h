#pragma once

#include "base/Palettes.h"

namespace lumavert {

namespace Contrast {

// WCAG 2.0 contrast ratio, 1 to 21; the order of the arguments does not matter.
double ratio(Color a, Color b);

} // namespace Contrast

namespace ColorStandard {

inline constexpr Color ink = 0x111113;
Color green(bool dark);
Color amber(bool dark);
Color red(bool dark);
double contrastRatio(Color a, Color b);
// White, or the near-black ink when that reads better (ties give white).
Color readableInk(Color background);

} // namespace ColorStandard

// Window colours shared by every palette; some lean slightly towards the palette's accent.
namespace NeutralSurfaces {

enum class Role { canvas, sidebar, surface, group, ink, ink2, ink3, hairline, selection };

Color color(Role role, bool dark, Color tint);
// `a` moved towards `b` by `fraction` (0 gives a, 1 gives b).
Color mix(Color a, Color b, double fraction);

} // namespace NeutralSurfaces
} // namespace lumavert
