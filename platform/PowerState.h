#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace lumavert {

// Power facts of the machine that the microphone rules need. Lives on the main thread.
class PowerState : public QObject
{
    Q_OBJECT
public:
    ~PowerState() override = default;

    // Whether the built-in display's lid is closed; nothing when the machine has no lid or the
    // state cannot be read.
    virtual std::optional<bool> lidClosed() = 0;

    static std::shared_ptr<PowerState> current();
    static void install(std::shared_ptr<PowerState> state);

signals:
    // On the main thread: the machine is about to sleep.
    void aboutToSleep();
    // On the main thread: the machine has woken up. A backend that cannot tell never says so.
    void wokeUp();
};

} // namespace lumavert
