#include "base/Palettes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace lumavert::PaletteSpecs {
namespace {

// Tonal colours in CIELAB (D65): a tone is the lightness L*, as in Material's tonal palettes,
// at the palette's hue and as much of the wanted chroma as sRGB can show.
struct Lch
{
    double l;
    double c;
    double h; // radians
};

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;

double labF(double t)
{
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    constexpr double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

Lch lchOf(Color color)
{
    const double r = toLinear(((color >> 16) & 0xFF) / 255.0);
    const double g = toLinear(((color >> 8) & 0xFF) / 255.0);
    const double b = toLinear((color & 0xFF) / 255.0);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kXn), fy = labF(y / kYn), fz = labF(z / kZn);
    const double l = 116 * fy - 16, a = 500 * (fx - fy), bb = 200 * (fy - fz);
    return { l, std::hypot(a, bb), std::atan2(bb, a) };
}

// The sRGB colour of an LCh value, or nothing when it lies outside the gamut.
std::optional<std::array<double, 3>> rgbOf(const Lch& lch)
{
    const double a = lch.c * std::cos(lch.h), b = lch.c * std::sin(lch.h);
    const double fy = (lch.l + 16) / 116.0;
    const double x = kXn * labFInverse(fy + a / 500.0);
    const double y = kYn * labFInverse(fy);
    const double z = kZn * labFInverse(fy - b / 200.0);
    std::array<double, 3> rgb {
        3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
        -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
        0.0556434 * x - 0.2040259 * y + 1.0572252 * z,
    };
    for (double& c : rgb) {
        if (c < -1e-4 || c > 1.0001)
            return std::nullopt;
        c = fromLinear(std::clamp(c, 0.0, 1.0));
    }
    return rgb;
}

Color pack(const std::array<double, 3>& rgb)
{
    Color out = 0;
    for (double c : rgb)
        out = (out << 8) | Color(std::clamp(std::round(c * 255.0), 0.0, 255.0));
    return out;
}

Color tone(double hue, double chroma, double l)
{
    // Largest chroma up to the wanted one that stays inside sRGB.
    double low = 0, high = chroma;
    if (auto exact = rgbOf({ l, chroma, hue }))
        return pack(*exact);
    for (int step = 0; step < 30; ++step) {
        const double mid = (low + high) / 2;
        (rgbOf({ l, mid, hue }) ? low : high) = mid;
    }
    return pack(*rgbOf({ l, low, hue }));
}

PaletteSpec generated(Color primaryLight, Color primaryDark, std::vector<Color> ai)
{
    const Lch source = lchOf(primaryLight);
    const bool grey = source.c < 4.0;
    const double hue = source.h;
    const double chroma = grey ? 0.0 : std::max(source.c, 36.0);
    const double secondary = grey ? 0.0 : 16.0;
    const double tertiaryHue = hue + std::numbers::pi / 3.0;
    const double tertiary = grey ? 0.0 : 28.0;
    const double neutral = grey ? 0.0 : 4.0;
    const double variant = grey ? 0.0 : 8.0;
    const auto P = [&](double l) { return tone(hue, chroma, l); };
    const auto S = [&](double l) { return tone(hue, secondary, l); };
    const auto T = [&](double l) { return tone(tertiaryHue, tertiary, l); };
    const auto N = [&](double l) { return tone(hue, neutral, l); };
    const auto NV = [&](double l) { return tone(hue, variant, l); };

    PaletteSpec spec;
    spec.light = { primaryLight, P(100), P(90), P(30), S(90), S(30), T(40), T(90), N(98), N(96),
        N(94), N(92), N(90), N(10), NV(30), NV(50), NV(80) };
    spec.dark = { primaryDark, P(20), P(30), P(90), S(30), S(90), T(80), T(30), N(6), N(10), N(12),
        N(17), N(22), N(90), NV(80), NV(60), NV(30) };
    spec.ai = std::move(ai);
    return spec;
}

} // namespace

const PaletteSpec& lumavert()
{
    static const PaletteSpec spec {
        { 0x4B56B2, 0xFFFFFF, 0xDFE0FF, 0x323D98, 0xE0E0F9, 0x444559, 0x77536C, 0xFFD7EF, 0xFBF8FF,
            0xF5F2FA, 0xEFEDF4, 0xEAE7EF, 0xE4E1E9, 0x1B1B21, 0x46464F, 0x777680, 0xC7C5D0 },
        { 0xBDC2FF, 0x182381, 0x323D98, 0xDFE0FF, 0x444559, 0xE0E0F9, 0xE7B9D6, 0x5E3C53, 0x131318,
            0x1B1B21, 0x1F1F25, 0x29292F, 0x34343A, 0xE4E1E9, 0xC7C5D0, 0x91909A, 0x46464F },
        { 0x5566FB, 0x8D98FF, 0xD78FC1, 0xA96696 },
    };
    return spec;
}

#define LUMAVERT_PALETTE(name, light, dark, a, b, c, d)                                            \
    const PaletteSpec& name()                                                                      \
    {                                                                                              \
        static const PaletteSpec spec = generated(light, dark, { a, b, c, d });                    \
        return spec;                                                                               \
    }

LUMAVERT_PALETTE(sky, 0x006591, 0x89CEFF, 0x007FB5, 0x1FAAEF, 0xB09AE2, 0x8671B5)
LUMAVERT_PALETTE(teal, 0x006B60, 0x3ADCC8, 0x008678, 0x04B4A2, 0x6EACDD, 0x4182B1)
LUMAVERT_PALETTE(sage, 0x3A6A10, 0x9ED671, 0x568331, 0x7EAE56, 0x4EB5B3, 0x0E8A89)
LUMAVERT_PALETTE(lavender, 0x694DAB, 0xD0BCFF, 0x8758F2, 0xAE8DFF, 0xE38CA8, 0xB3647E)
LUMAVERT_PALETTE(pink, 0x9B3D68, 0xFFB0CD, 0xD53587, 0xFF6DAF, 0xE29457, 0xB16B32)
LUMAVERT_PALETTE(cosmic, 0x9B4509, 0xFFB690, 0xC45600, 0xFF7A23, 0xB0A84B, 0x857E25)
LUMAVERT_PALETTE(midnight, 0x465D91, 0xAFC6FF, 0x5075C3, 0x7B9FF0, 0xCC92CF, 0x9F69A3)
LUMAVERT_PALETTE(graphite, 0x000000, 0xFFFFFF, 0x525252, 0x848484, 0xABABAB, 0x777777)
LUMAVERT_PALETTE(accentBlue, 0x275CB0, 0xACC6FF, 0x0072F0, 0x6C9FFF, 0xCA93D1, 0x9D6AA5)
LUMAVERT_PALETTE(accentPurple, 0x8B428D, 0xFFA9FC, 0xAC56AD, 0xDB7FDA, 0xEA8D78, 0xB86552)
LUMAVERT_PALETTE(accentPink, 0x9B3D66, 0xFFB0CC, 0xD63484, 0xFF6EAD, 0xE19456, 0xB06C31)
LUMAVERT_PALETTE(accentRed, 0xA03E3E, 0xFFB3B0, 0xDC3841, 0xFF7574, 0xCE9E45, 0xA0751E)
LUMAVERT_PALETTE(accentOrange, 0x964900, 0xFFB786, 0xBB5D00, 0xF6811A, 0xA8AB51, 0x7D812B)
LUMAVERT_PALETTE(accentYellow, 0x765B00, 0xF0C039, 0x947200, 0xC79A00, 0x78B47A, 0x4F8953)
LUMAVERT_PALETTE(accentGreen, 0x2E6C1C, 0x94D77A, 0x328818, 0x5CB441, 0x4EB5B9, 0x0C8A8E)

#undef LUMAVERT_PALETTE

const std::vector<std::pair<QString, PaletteSpec>>& all()
{
    static const std::vector<std::pair<QString, PaletteSpec>> palettes {
        { QStringLiteral("lumavert"), lumavert() },
        { QStringLiteral("sky"), sky() },
        { QStringLiteral("teal"), teal() },
        { QStringLiteral("sage"), sage() },
        { QStringLiteral("lavender"), lavender() },
        { QStringLiteral("pink"), pink() },
        { QStringLiteral("cosmic"), cosmic() },
        { QStringLiteral("midnight"), midnight() },
        { QStringLiteral("graphite"), graphite() },
        { QStringLiteral("accentBlue"), accentBlue() },
        { QStringLiteral("accentPurple"), accentPurple() },
        { QStringLiteral("accentPink"), accentPink() },
        { QStringLiteral("accentRed"), accentRed() },
        { QStringLiteral("accentOrange"), accentOrange() },
        { QStringLiteral("accentYellow"), accentYellow() },
        { QStringLiteral("accentGreen"), accentGreen() },
    };
    return palettes;
}

} // namespace lumavert::PaletteSpecs
