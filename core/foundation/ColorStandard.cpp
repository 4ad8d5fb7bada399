#include "core/foundation/ColorStandard.h"

#include <algorithm>
#include <cmath>

namespace lumavert {
namespace {

double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Color color)
{
    return 0.2126 * linear((color >> 16) & 0xFF) + 0.7152 * linear((color >> 8) & 0xFF)
        + 0.0722 * linear(color & 0xFF);
}

} // namespace

namespace Contrast {

double ratio(Color a, Color b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace Contrast

namespace ColorStandard {

Color green(bool dark)
{
    return dark ? 0x44CF7A : 0x1E7142;
}

Color amber(bool dark)
{
    return dark ? 0xFFD340 : 0x905600;
}

Color red(bool dark)
{
    return dark ? 0xFF756D : 0xCA0014;
}

double contrastRatio(Color a, Color b)
{
    return Contrast::ratio(a, b);
}

Color readableInk(Color background)
{
    return Contrast::ratio(0xFFFFFF, background) >= Contrast::ratio(ink, background) ? 0xFFFFFF
                                                                                     : ink;
}

} // namespace ColorStandard

namespace NeutralSurfaces {

Color mix(Color a, Color b, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    Color out = 0;
    for (int shift : { 16, 8, 0 }) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        const auto channel = Color(std::clamp(std::round(ca + (cb - ca) * fraction), 0.0, 255.0));
        out |= channel << shift;
    }
    return out;
}

Color color(Role role, bool dark, Color tint)
{
    struct Entry
    {
        Color light;
        Color dark;
        bool tinted;
    };
    Entry entry {};
    switch (role) {
    case Role::canvas:
        entry = { 0xFBFBFA, 0x1A1A1C, true };
        break;
    case Role::sidebar:
        entry = { 0xF3F2EF, 0x202023, true };
        break;
    case Role::surface:
        entry = { 0xFFFFFF, 0x242427, false };
        break;
    case Role::group:
        entry = { 0xF3F2EF, 0x26262A, true };
        break;
    case Role::ink:
        entry = { 0x1C1C1E, 0xEDEDEF, false };
        break;
    case Role::ink2:
        entry = { 0x5F5F64, 0xA6A6AC, false };
        break;
    case Role::ink3:
        entry = { 0x636368, 0x9F9FA5, false };
        break;
    case Role::hairline:
        entry = { 0xE2E0DB, 0x3A3A3A, false };
        break;
    case Role::selection:
        entry = { 0xE8E7E3, 0x313135, true };
        break;
    }
    const Color base = dark ? entry.dark : entry.light;
    return entry.tinted ? mix(base, tint, 0.03) : base;
}

} // namespace NeutralSurfaces
} // namespace lumavert
