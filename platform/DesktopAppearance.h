#pragma once

#include "base/Palettes.h"

#include <QObject>

#include <memory>
#include <optional>

namespace lumavert {

// What the desktop says about how applications should look.
struct AppearanceFacts
{
    enum class ColorScheme { noPreference, dark, light };

    ColorScheme colorScheme = ColorScheme::noPreference;
    // The user's accent colour, when the desktop has one.
    std::optional<Color> accent;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool operator==(const AppearanceFacts&) const = default;
};

// The desktop's appearance settings, read and followed.
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    ~DesktopAppearance() override = default;

    virtual AppearanceFacts facts() const = 0;

    static std::shared_ptr<DesktopAppearance> current();
    static void install(std::shared_ptr<DesktopAppearance> appearance);

signals:
    // Any of the facts changed.
    void changed();
};

} // namespace lumavert
