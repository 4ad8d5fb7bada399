#include "app/ui/Tokens.h"

#include "app/ui/LumavertThemeStore.h"
#include "app/ui/ThemeRuntime.h"
#include "platform/DesktopAppearance.h"

#include <QQmlEngine>

namespace lumavert {

Tokens::Tokens(LumavertThemeStore& store)
    : m_store(store)
{
    const auto change = [this] {
        ++m_changes;
        emit changed();
    };
    connect(&store, &LumavertThemeStore::revisionChanged, this, change);
    connect(&store, &LumavertThemeStore::darkChanged, this, change);
}

Tokens* Tokens::create(QQmlEngine*, QJSEngine*)
{
    static Tokens* tokens = new Tokens(LumavertThemeStore::shared());
    QJSEngine::setObjectOwnership(tokens, QJSEngine::CppOwnership);
    return tokens;
}

bool Tokens::dark() const
{
    return m_store.isDark();
}

QColor Tokens::token(DesignTokens::Token token) const
{
    return DesignTokens::color(token, dark(), ThemeRuntime::current().spec);
}

QColor Tokens::labelColor() const
{
    return DesignTokens::labelColor(dark());
}

QVariantList Tokens::aiColors() const
{
    QVariantList colors;
    for (const QColor& color : ThemeRuntime::aiColors())
        colors.append(color);
    return colors;
}

bool Tokens::aiIsNeutral() const
{
    return ThemeRuntime::aiIsNeutral();
}

QColor Tokens::named(const QString& name, bool dark) const
{
    const auto which = DesignTokens::tokenNamed(name);
    if (!which)
        return {};
    return DesignTokens::color(*which, dark, ThemeRuntime::current().spec);
}

QColor Tokens::alpha(const QColor& color, double opacity) const
{
    QColor result = color;
    result.setAlphaF(float(color.alphaF() * opacity));
    return result;
}

QColor Tokens::levelFill(int level) const
{
    return DesignTokens::levelFill(level, dark(), ThemeRuntime::current().spec);
}

QColor Tokens::aiColor(double position, double opacity) const
{
    return ThemeRuntime::aiColor(position, opacity);
}

QColor Tokens::floatingInk(double opacity) const
{
    return DesignTokens::floatingInk(opacity, dark());
}

QColor Tokens::accentFill(const QString& pillStyle) const
{
    return DesignTokens::accentFill(PillStyles::fromRawValue(pillStyle).value_or(PillStyle::soft),
        dark(), ThemeRuntime::aiStops());
}

QColor Tokens::paletteRole(const QString& palette, const QString& role, bool dark) const
{
    const auto which = ThemePalettes::fromRawValue(palette);
    if (!which)
        return {};
    std::optional<QVariant> accent;
    if (const auto color = DesktopAppearance::current()->facts().accent)
        accent = QVariant(qint64(ThemePalettes::accentIndexForColor(*color)));
    const PaletteSpec::Roles& roles = dark ? ThemePalettes::spec(*which, accent).dark
                                           : ThemePalettes::spec(*which, accent).light;
    const Color value = role == QLatin1String("primary") ? roles.primary
        : role == QLatin1String("primaryContainer")      ? roles.primaryContainer
        : role == QLatin1String("onPrimaryContainer")    ? roles.onPrimaryContainer
        : role == QLatin1String("secondaryContainer")    ? roles.secondaryContainer
        : role == QLatin1String("tertiaryContainer")     ? roles.tertiaryContainer
                                                         : roles.primary;
    return QColor::fromRgb(value);
}

} // namespace lumavert
