#pragma once

#include "platform/AccessibilitySwitch.h"

#include <QDBusConnection>

namespace lumavert {

// org.a11y.Status IsEnabled of the accessibility bus launcher on the session bus.
class DBusAccessibilitySwitch final : public AccessibilitySwitch
{
public:
    DBusAccessibilitySwitch();
    explicit DBusAccessibilitySwitch(QDBusConnection bus);

    std::optional<bool> isEnabled() override;
    bool setEnabled(bool enabled) override;

private:
    QDBusConnection m_bus;
};

} // namespace lumavert
