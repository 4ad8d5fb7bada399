#include "core/input/FnUsageAdvisor.h"
#include "app/settings/SettingsSection.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The advice points at the talk-key picker: its anchor must land on the dictation tab.
TEST(FnUsageAdvisorTest, PointsAtTheTalkKeyChoice)
{
    EXPECT_EQ(SettingsSections::fromAnchor(FnUsageAdvisor::talkKeySettingsAnchor()),
        SettingsSection::dictation);
    for (const HotkeyKey key : kAllHotkeyKeys)
        EXPECT_EQ(FnUsageAdvisor::conflictsWithHotkey(key), key == HotkeyKey::fn);
}

} // namespace
} // namespace lumavert
