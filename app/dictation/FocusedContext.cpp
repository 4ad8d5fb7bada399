#include "app/dictation/FocusedContext.h"

#include "core/foundation/SettingsStore.h"
#include "core/foundation/StyleStore.h"
#include "core/input/AppQuirks.h"
#include "core/input/FocusTarget.h"

namespace lumavert {

FocusedContext::FocusedContext(std::shared_ptr<Accessibility> accessibility,
    std::shared_ptr<Workspace> workspace, std::optional<qint32> ownPID)
    : m_accessibility(std::move(accessibility))
    , m_workspace(std::move(workspace))
    , m_ownPID(ownPID)
{
}

DictationContext FocusedContext::context()
{
    DictationContext context;
    std::optional<Workspace::RunningApplication> target;
    if (m_accessibility && m_workspace)
        target = FocusTarget(*m_accessibility, *m_workspace, m_ownPID).current();
    const StyleStore styles;
    const auto category
        = styles.category(target ? std::optional(target->bundleIdentifier) : std::nullopt);
    if (target) {
        context.targetAppBundleID = target->bundleIdentifier;
        context.targetAppName = target->localizedName;
        context.targetPID = target->processIdentifier;
        context.terminal = AppQuirks::forcePaste().contains(target->bundleIdentifier)
            || AppQuirks::pastesWithShiftInsert().contains(target->bundleIdentifier);
    }
    context.category = category;
    const SettingsStore settings;
    if (settings.smartCleanupPass())
        context.style = styles.style(category);
    context.organizePrompts = settings.organizePrompts() && !settings.organizeTripsExceeded();
    context.writingMode = settings.writingMode();
    return context;
}

} // namespace lumavert
