#pragma once

#include "platform/Announcer.h"

#include <utility>
#include <vector>

namespace lumavert {

// Records what would have been said.
class FakeAnnouncer final : public Announcer
{
public:
    std::vector<std::pair<QString, Priority>> announced;

    void announce(const QString& text, Priority priority) override
    {
        announced.emplace_back(text, priority);
    }
};

} // namespace lumavert
