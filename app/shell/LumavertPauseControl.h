#pragma once

#include "app/shell/PauseControl.h"

#include <QPointer>

namespace lumavert {

class Clock;
class LumavertPause;

// The status card's pause over the application's pause controller.
class LumavertPauseControl final : public PauseControl
{
public:
    explicit LumavertPauseControl(LumavertPause& pause, Clock& clock, QObject* parent = nullptr);

    bool isPaused() const override;
    QString label() const override;
    void pause(Duration duration) override;
    // Clears the end time and persists, which disarms the expiry timer.
    void resume() override;

private:
    QPointer<LumavertPause> m_pause;
    Clock& m_clock;
};

} // namespace lumavert
