#pragma once

#include "platform/KeyEvents.h"

#include <memory>
#include <optional>

namespace lumavert {

// The user's key presses and left clicks so far, with those that reached no other application
// (in this application's own windows, bound shortcuts the desktop kept back) counted apart.
// A caller notes a count and later asks whether the user may have moved another application's
// caret since.
class UserActivity
{
public:
    struct Count
    {
        std::optional<quint64> keys;
        std::optional<quint64> clicks;
        // Of those above, the ones no other application got.
        quint64 keptKeys = 0;
        quint64 keptClicks = 0;
        bool operator==(const Count&) const = default;
    };

    virtual ~UserActivity() = default;
    virtual Count now() const = 0;
    // Also true when a count can't be read now or could not then: it may hide a key or a click.
    bool actedSince(const Count& then) const;
};

// The keyboard's own counts, with nothing kept back.
class KeyEventsActivity final : public UserActivity
{
public:
    explicit KeyEventsActivity(std::shared_ptr<KeyEvents> input);
    Count now() const override;

private:
    std::shared_ptr<KeyEvents> m_input;
};

} // namespace lumavert
