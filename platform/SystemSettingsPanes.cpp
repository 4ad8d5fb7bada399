#include "platform/SystemSettingsPanes.h"

#include "platform/SeamRegistry.h"

namespace lumavert {
namespace {

class NoPanes final : public SystemSettingsPanes
{
public:
    bool canOpen(Pane) override { return false; }
    bool open(Pane) override { return false; }
};

SeamRegistry<SystemSettingsPanes>& registry()
{
    static SeamRegistry<SystemSettingsPanes> registry(
        "SystemSettingsPanes", std::make_shared<NoPanes>());
    return registry;
}

} // namespace

QString SystemSettingsPanes::rawValue(Pane pane)
{
    switch (pane) {
    case Pane::microphone:
        return QStringLiteral("microphone");
    case Pane::accessibility:
        return QStringLiteral("accessibility");
    case Pane::calendars:
        return QStringLiteral("calendars");
    case Pane::screenCapture:
        return QStringLiteral("screenCapture");
    case Pane::keyboard:
        return QStringLiteral("keyboard");
    }
    return {};
}

std::shared_ptr<SystemSettingsPanes> SystemSettingsPanes::current()
{
    return registry().current();
}

void SystemSettingsPanes::install(std::shared_ptr<SystemSettingsPanes> panes)
{
    registry().install(std::move(panes));
}

} // namespace lumavert
