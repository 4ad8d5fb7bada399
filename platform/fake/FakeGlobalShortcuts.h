#pragma once

#include "platform/GlobalShortcuts.h"

#include <map>

namespace lumavert {

// Bindings kept in memory; a test presses a combination and its name is triggered.
class FakeGlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT
public:
    // By name.
    std::map<QString, QKeyCombination> bindings;
    // The desktop refuses every combination, as one that can't give a lone key does.
    bool refuses = false;

    bool bind(const QString& name, std::optional<QKeyCombination> shortcut) override
    {
        if (!shortcut) {
            bindings.erase(name);
            return true;
        }
        if (refuses)
            return false;
        bindings[name] = *shortcut;
        return true;
    }

    // Triggers the name bound to the combination; false when none is.
    bool press(QKeyCombination shortcut)
    {
        for (const auto& [name, bound] : bindings)
            if (bound == shortcut) {
                // A copy: a receiver may bind again, which erases this entry.
                const QString told = name;
                emit triggered(told);
                return true;
            }
        return false;
    }
};

} // namespace lumavert
