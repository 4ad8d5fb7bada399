#pragma once

#include "platform/GlobalShortcuts.h"

#include <map>

namespace lumavert {

// Bindings kept in memory; a test presses a combination and the bound handler runs.
class FakeGlobalShortcuts final : public GlobalShortcuts
{
public:
    struct Binding
    {
        QKeyCombination shortcut;
        Handler handler;
    };

    std::map<QString, Binding> bindings;
    // The desktop refuses every combination, as one that can't give a lone key does.
    bool refuses = false;

    bool bind(
        const QString& name, std::optional<QKeyCombination> shortcut, Handler handler) override
    {
        if (!shortcut) {
            bindings.erase(name);
            return true;
        }
        if (refuses)
            return false;
        bindings[name] = { *shortcut, std::move(handler) };
        return true;
    }

    // Runs the handler bound to the combination; false when none is.
    bool press(QKeyCombination shortcut)
    {
        for (auto& [name, binding] : bindings)
            if (binding.shortcut == shortcut) {
                binding.handler();
                return true;
            }
        return false;
    }
};

} // namespace lumavert
