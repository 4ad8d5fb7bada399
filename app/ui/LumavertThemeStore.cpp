#include "app/ui/LumavertThemeStore.h"

#include "app/ui/ThemeRuntime.h"
#include "platform/DesktopAppearance.h"
#include "platform/UserDefaults.h"

#include <QQmlEngine>

namespace lumavert {
namespace {

const QString paletteKey = QStringLiteral("themePalette");
const QString pillStyleKey = QStringLiteral("pillStyle");
const QString appearanceKey = QStringLiteral("appearanceMode");

QString stored(const UserDefaults& defaults, const QString& key)
{
    return defaults.string(key).value_or(QString());
}

} // namespace

LumavertThemeStore::LumavertThemeStore(
    std::shared_ptr<UserDefaults> defaults, std::shared_ptr<DesktopAppearance> desktop)
    : m_defaults(std::move(defaults))
    , m_desktop(std::move(desktop))
{
    m_palette = ThemePalettes::fromRawValue(stored(*m_defaults, paletteKey))
                    .value_or(ThemePalette::lumavert);
    m_pillStyle
        = PillStyles::fromRawValue(stored(*m_defaults, pillStyleKey)).value_or(PillStyle::soft);
    m_appearance = AppearanceModes::fromRawValue(stored(*m_defaults, appearanceKey))
                       .value_or(AppearanceMode::system);
    m_lastDark = isDark();
    connect(
        m_desktop.get(), &DesktopAppearance::changed, this, &LumavertThemeStore::onDesktopChanged);
    apply();
}

LumavertThemeStore::~LumavertThemeStore() = default;

LumavertThemeStore& LumavertThemeStore::shared()
{
    static LumavertThemeStore* store
        = new LumavertThemeStore(UserDefaults::standard(), DesktopAppearance::current());
    return *store;
}

LumavertThemeStore* LumavertThemeStore::create(QQmlEngine*, QJSEngine*)
{
    LumavertThemeStore* store = &shared();
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

bool LumavertThemeStore::isDark() const
{
    switch (m_appearance) {
    case AppearanceMode::light:
        return false;
    case AppearanceMode::dark:
        return true;
    case AppearanceMode::system:
        break;
    }
    return m_desktop->facts().colorScheme == AppearanceFacts::ColorScheme::dark;
}

bool LumavertThemeStore::reduceMotion() const
{
    return m_desktop->facts().reduceMotion;
}

bool LumavertThemeStore::reduceTransparency() const
{
    return m_desktop->facts().reduceTransparency;
}

void LumavertThemeStore::save()
{
    m_defaults->set(paletteKey, paletteName());
    m_defaults->set(pillStyleKey, pillStyleName());
    m_defaults->set(appearanceKey, appearanceName());
}

void LumavertThemeStore::apply()
{
    ThemeRuntime::update(m_palette, accentIndex());
    // Qt has no application-wide appearance to set: the views read `dark`.
    emitDarkIfChanged();
    bumpRevision();
}

void LumavertThemeStore::setPalette(ThemePalette palette)
{
    const bool changed = palette != m_palette;
    m_palette = palette;
    save();
    if (changed)
        emit paletteChanged();
    crossfadeApply();
}

void LumavertThemeStore::setAppearance(AppearanceMode mode)
{
    const bool changed = mode != m_appearance;
    m_appearance = mode;
    save();
    if (changed)
        emit appearanceChanged();
    crossfadeApply();
}

void LumavertThemeStore::setPillStyle(PillStyle style)
{
    const bool changed = style != m_pillStyle;
    m_pillStyle = style;
    save();
    if (changed)
        emit pillStyleChanged();
    bumpRevision();
}

void LumavertThemeStore::choosePalette(const QString& raw)
{
    if (const auto palette = ThemePalettes::fromRawValue(raw))
        setPalette(*palette);
}

void LumavertThemeStore::chooseAppearance(const QString& raw)
{
    if (const auto mode = AppearanceModes::fromRawValue(raw))
        setAppearance(*mode);
}

void LumavertThemeStore::choosePillStyle(const QString& raw)
{
    if (const auto style = PillStyles::fromRawValue(raw))
        setPillStyle(*style);
}

std::optional<QVariant> LumavertThemeStore::accentIndex() const
{
    const auto accent = m_desktop->facts().accent;
    if (!accent)
        return std::nullopt;
    return QVariant(qint64(ThemePalettes::accentIndexForColor(*accent)));
}

void LumavertThemeStore::onDesktopChanged()
{
    emit desktopChanged();
    emitDarkIfChanged();
    if (m_palette == ThemePalette::system)
        apply();
}

void LumavertThemeStore::bumpRevision()
{
    ++m_revision;
    emit revisionChanged();
}

void LumavertThemeStore::crossfadeApply()
{
    if (m_crossfade)
        m_crossfade([this] { apply(); });
    else
        apply();
}

void LumavertThemeStore::emitDarkIfChanged()
{
    const bool dark = isDark();
    if (dark == m_lastDark)
        return;
    m_lastDark = dark;
    emit darkChanged();
}

} // namespace lumavert
