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

    // How many presses of bound combinations the desktop kept from every application (a grabbed
    // key reaches no window), so that a count of the user's keys can leave them out. Any thread.
    static quint64 pressesKeptFromApplications();

    // The process's backend, installed at start-up; one that binds nothing until then.
    static std::shared_ptr<GlobalShortcuts> current();
    static void install(std::shared_ptr<GlobalShortcuts> shortcuts);

protected:
    // Backends call it as a bound combination goes down.
    static void notePressKeptFromApplications();
};

} // namespace lumavert
