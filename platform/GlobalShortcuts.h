#pragma once

#include <QKeyCombination>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Key combinations that act anywhere on the desktop, each bound under a name.
class GlobalShortcuts
{
public:
    using Handler = std::function<void()>;

    virtual ~GlobalShortcuts() = default;

    // Binds the name to a combination, replacing what it had; none unbinds it. The handler runs
    // on the thread that bound it, when the combination is let go. False when the desktop
    // refused the combination (another program holds it).
    virtual bool bind(const QString& name, std::optional<QKeyCombination> shortcut, Handler handler)
        = 0;

    // The process's backend, installed at start-up; one that binds nothing until then.
    static std::shared_ptr<GlobalShortcuts> current();
    static void install(std::shared_ptr<GlobalShortcuts> shortcuts);
};

} // namespace lumavert
