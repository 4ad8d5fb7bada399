#include "app/ui/DesignTokens.h"

#include "core/foundation/ColorStandard.h"

#include <algorithm>
#include <cmath>

namespace lumavert::DesignTokens {
namespace {

constexpr Color accentGrey = 0x8E8E93;

struct Named
{
    const char* name;
    Token token;
};

constexpr Named names[] = {
    { "primary", Token::primary },
    { "primaryContainer", Token::primaryContainer },
    { "onPrimaryContainer", Token::onPrimaryContainer },
    { "accent", Token::accent },
    { "inkOnPrimary", Token::inkOnPrimary },
    { "canvas", Token::canvas },
    { "surface", Token::surface },
    { "group", Token::group },
    { "ink", Token::ink },
    { "ink2", Token::ink2 },
    { "ink3", Token::ink3 },
    { "hairline", Token::hairline },
    { "selection", Token::selection },
    { "success", Token::success },
    { "warning", Token::warning },
    { "danger", Token::danger },
};

int channel(Color color, int shift)
{
    return int((color >> shift) & 0xFF);
}

Color neutral(NeutralSurfaces::Role role, bool dark, Color primary)
{
    return NeutralSurfaces::color(role, dark, primary);
}

} // namespace

std::optional<Token> tokenNamed(const QString& name)
{
    for (const auto& n : names) {
        if (name == QLatin1String(n.name))
            return n.token;
    }
    return std::nullopt;
}

double luma(Color color)
{
    return (0.299 * channel(color, 16) + 0.587 * channel(color, 8) + 0.114 * channel(color, 0))
        / 255.0;
}

Color accent(Color primary, bool dark)
{
    if (dark && luma(primary) > 0.85)
        return accentGrey;
    return primary;
}

Color inkOnPrimary(Color primary)
{
    return ColorStandard::readableInk(primary);
}

Color resolve(Token token, bool dark, const PaletteSpec& spec)
{
    const PaletteSpec::Roles& roles = dark ? spec.dark : spec.light;
    using Role = NeutralSurfaces::Role;
    switch (token) {
    case Token::primary:
        return roles.primary;
    case Token::primaryContainer:
        return roles.primaryContainer;
    case Token::onPrimaryContainer:
        return roles.onPrimaryContainer;
    case Token::accent:
        return accent(roles.primary, dark);
    case Token::inkOnPrimary:
        return inkOnPrimary(roles.primary);
    case Token::canvas:
        return neutral(Role::canvas, dark, roles.primary);
    case Token::surface:
        return neutral(Role::surface, dark, roles.primary);
    case Token::group:
        return neutral(Role::group, dark, roles.primary);
    case Token::ink:
        return neutral(Role::ink, dark, roles.primary);
    case Token::ink2:
        return neutral(Role::ink2, dark, roles.primary);
    case Token::ink3:
        return neutral(Role::ink3, dark, roles.primary);
    case Token::hairline:
        return neutral(Role::hairline, dark, roles.primary);
    case Token::selection:
        return neutral(Role::selection, dark, roles.primary);
    case Token::success:
        return dark ? 0x44CF7A : 0x1E7142;
    case Token::warning:
        return dark ? 0xFFD340 : 0x905600;
    case Token::danger:
        return dark ? 0xFF756D : 0xCA0014;
    }
    return roles.primary;
}

QColor color(Token token, bool dark, const PaletteSpec& spec)
{
    return QColor::fromRgb(resolve(token, dark, spec));
}

QColor levelFill(int level, bool dark, const PaletteSpec& spec)
{
    if (level <= 0)
        return color(Token::hairline, dark, spec);
    constexpr double opacities[] = { 0.18, 0.38, 0.62, 1.0 };
    QColor fill = color(Token::primary, dark, spec);
    fill.setAlphaF(float(opacities[std::min(level, 4) - 1]));
    return fill;
}

QColor gradientColor(const std::vector<Color>& stops, double position, double opacity)
{
    const int n = int(stops.size());
    if (n == 0)
        return QColor(0, 0, 0, 0);
    QColor result;
    if (n == 1) {
        result = QColor::fromRgb(stops.front());
    } else {
        const double p = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
        const double s = p * (n - 1);
        const int i = std::min(n - 2, int(s));
        const double t = s - i;
        auto mix = [&](int shift) {
            const double a = channel(stops[i], shift);
            const double b = channel(stops[i + 1], shift);
            return (a + (b - a) * t) / 255.0;
        };
        result = QColor::fromRgbF(float(mix(16)), float(mix(8)), float(mix(0)));
    }
    result.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return result;
}

bool isNeutral(const std::vector<Color>& stops)
{
    for (const Color stop : stops) {
        const int r = channel(stop, 16), g = channel(stop, 8), b = channel(stop, 0);
        if (std::max({ r, g, b }) - std::min({ r, g, b }) >= 24)
            return false;
    }
    return true;
}

QColor floatingInk(double opacity, bool dark)
{
    QColor ink = dark ? QColor(255, 255, 255) : QColor::fromRgbF(0.08f, 0.08f, 0.08f);
    ink.setAlphaF(float(opacity));
    return ink;
}

QColor accentFill(PillStyle style, bool dark, const std::vector<Color>& stops)
{
    switch (style) {
    case PillStyle::quiet:
        return floatingInk(0.14, dark);
    case PillStyle::color:
        return gradientColor(stops, 0.35, 0.4);
    case PillStyle::soft:
        break;
    }
    return gradientColor(stops, 0.35, 0.3);
}

QColor labelColor(bool dark)
{
    // The desktop's label colour: black or white at 85%, as toolkits draw primary text.
    return dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
}

} // namespace lumavert::DesignTokens
