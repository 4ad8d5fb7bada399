#pragma once

#include "platform/LoginItem.h"

#include <optional>

namespace lumavert {

// A login item kept in memory; a test can make the next change fail.
class FakeLoginItem final : public LoginItem
{
public:
    Status current = Status::notRegistered;
    std::optional<QString> failNextChange;
    int unregisterCalls = 0;

    Status status() override { return current; }
    tl::expected<void, QString> registerItem() override
    {
        if (failNextChange)
            return tl::make_unexpected(*std::exchange(failNextChange, std::nullopt));
        current = Status::enabled;
        return {};
    }
    tl::expected<void, QString> unregisterItem() override
    {
        ++unregisterCalls;
        if (failNextChange)
            return tl::make_unexpected(*std::exchange(failNextChange, std::nullopt));
        current = Status::notRegistered;
        return {};
    }
};

} // namespace lumavert
