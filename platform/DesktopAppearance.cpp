#include "platform/DesktopAppearance.h"

#include <QLoggingCategory>

#include <mutex>

namespace lumavert {
namespace {

Q_LOGGING_CATEGORY(appearanceLog, "ai.lumavert.mac.appearance")

// Until the application installs the desktop's, nothing is preferred.
class NoPreference final : public DesktopAppearance
{
public:
    AppearanceFacts facts() const override
    {
        static std::once_flag once;
        std::call_once(once, [] { qCWarning(appearanceLog) << "no desktop appearance installed"; });
        return {};
    }
};

std::mutex& appearanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DesktopAppearance>& installedAppearance()
{
    static std::shared_ptr<DesktopAppearance> appearance;
    return appearance;
}

} // namespace

std::shared_ptr<DesktopAppearance> DesktopAppearance::current()
{
    std::lock_guard lock(appearanceMutex());
    if (!installedAppearance())
        installedAppearance() = std::make_shared<NoPreference>();
    return installedAppearance();
}

void DesktopAppearance::install(std::shared_ptr<DesktopAppearance> appearance)
{
    std::lock_guard lock(appearanceMutex());
    installedAppearance() = std::move(appearance);
}

} // namespace lumavert
