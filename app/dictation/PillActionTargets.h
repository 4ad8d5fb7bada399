#pragma once

#include "app/dictation/SystemSettingsPane.h"
#include "app/pill/PillAction.h"
#include "core/foundation/MainSection.h"
#include "core/insights/InsightsInput.h"

#include <QString>

#include <optional>

namespace lumavert {

// Where a pill button that only opens something leads: a page of the desktop's settings, a
// tab of the settings window, or a section of the main window, the insights with a period's
// share sheet open. Exactly one of the first three is set.
struct PillActionTarget
{
    std::optional<SystemSettingsPane::Pane> pane;
    std::optional<QString> settingsAnchor;
    std::optional<MainSection> section;
    std::optional<InsightsPeriod> sharing;
};

// None for a button that does more than open.
std::optional<PillActionTarget> pillActionTarget(PillAction action);

} // namespace lumavert
