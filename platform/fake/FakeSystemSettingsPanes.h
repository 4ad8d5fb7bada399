#pragma once

#include "platform/SystemSettingsPanes.h"

#include <set>
#include <vector>

namespace lumavert {

// Records the panes asked for; the test says which ones exist.
class FakeSystemSettingsPanes final : public SystemSettingsPanes
{
public:
    std::set<Pane> available { Pane::microphone, Pane::accessibility, Pane::calendars,
        Pane::screenCapture, Pane::keyboard };
    std::vector<Pane> opened;

    bool canOpen(Pane pane) override { return available.count(pane) > 0; }
    bool open(Pane pane) override
    {
        if (!canOpen(pane))
            return false;
        opened.push_back(pane);
        return true;
    }
};

} // namespace lumavert
