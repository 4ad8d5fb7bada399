#pragma once

#include "app/ui/AppearanceMode.h"
#include "app/ui/PillStyle.h"
#include "app/ui/ThemePalette.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace lumavert {

class DesktopAppearance;
class UserDefaults;

// The three theme choices, kept in user defaults, and their application: the runtime palette,
// light or dark, and a revision that every themed view tree rebuilds on.
class LumavertThemeStore : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QString palette READ paletteName NOTIFY paletteChanged)
    Q_PROPERTY(QString pillStyle READ pillStyleName NOTIFY pillStyleChanged)
    Q_PROPERTY(QString appearance READ appearanceName NOTIFY appearanceChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY desktopChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY desktopChanged)
public:
    // Runs the change under a crossfade: snapshot, `apply`, fade the snapshot out.
    using Crossfade = std::function<void(const std::function<void()>& apply)>;

    LumavertThemeStore(
        std::shared_ptr<UserDefaults> defaults, std::shared_ptr<DesktopAppearance> desktop);
    ~LumavertThemeStore() override;

    // Over the standard user defaults and the installed desktop appearance; made on first use.
    static LumavertThemeStore& shared();
    static LumavertThemeStore* create(QQmlEngine*, QJSEngine*);

    ThemePalette palette() const { return m_palette; }
    PillStyle pillStyle() const { return m_pillStyle; }
    AppearanceMode appearance() const { return m_appearance; }
    qint64 revision() const { return m_revision; }
    // The appearance being drawn: the user's choice, else what the desktop prefers.
    bool isDark() const;
    bool reduceMotion() const;
    bool reduceTransparency() const;

    void save();
    void apply();
    void setPalette(ThemePalette palette);
    void setAppearance(AppearanceMode mode);
    void setPillStyle(PillStyle style);
    void setCrossfade(Crossfade crossfade) { m_crossfade = std::move(crossfade); }

    // For views: unknown names are ignored.
    Q_INVOKABLE void choosePalette(const QString& raw);
    Q_INVOKABLE void chooseAppearance(const QString& raw);
    Q_INVOKABLE void choosePillStyle(const QString& raw);

    QString paletteName() const { return ThemePalettes::rawValue(m_palette); }
    QString pillStyleName() const { return PillStyles::rawValue(m_pillStyle); }
    QString appearanceName() const { return AppearanceModes::rawValue(m_appearance); }

signals:
    void paletteChanged();
    void pillStyleChanged();
    void appearanceChanged();
    void revisionChanged();
    void darkChanged();
    void desktopChanged();

private:
    std::optional<QVariant> accentIndex() const;
    void onDesktopChanged();
    void bumpRevision();
    void crossfadeApply();
    void emitDarkIfChanged();

    std::shared_ptr<UserDefaults> m_defaults;
    std::shared_ptr<DesktopAppearance> m_desktop;
    ThemePalette m_palette = ThemePalette::lumavert;
    PillStyle m_pillStyle = PillStyle::soft;
    AppearanceMode m_appearance = AppearanceMode::system;
    qint64 m_revision = 0;
    bool m_lastDark = false;
    Crossfade m_crossfade;
};

} // namespace lumavert
