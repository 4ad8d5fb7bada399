#pragma once

#include "platform/KeyEvents.h"

#include <memory>

namespace lumavert {

// The key tap, with what its status says since the start told to TalkKeyState as well: a tap
// may lose the keyboard and find it again while it runs (one unplugged, or switched to another
// computer), which the start's answer never shows. Everything else is the inner tap's.
class TalkKeyWatch final : public KeyEvents
{
public:
    // Main thread: TalkKeyState is told on it.
    explicit TalkKeyWatch(std::shared_ptr<KeyEvents> inner);

    bool start(Handler handler, StatusHandler status) override;
    void stop() override { m_inner->stop(); }
    bool isEnabled() const override { return m_inner->isEnabled(); }
    void setEnabled(bool enabled) override { m_inner->setEnabled(enabled); }
    bool mayBeDisabledSilently() const override { return m_inner->mayBeDisabledSilently(); }
    void setSwallowing(const Swallowing& swallowing) override
    {
        m_inner->setSwallowing(swallowing);
    }
    bool canSwallow() const override { return m_inner->canSwallow(); }
    bool canObserve(Key key) const override { return m_inner->canObserve(key); }
    bool seesOtherKeys() const override { return m_inner->seesOtherKeys(); }
    bool tellsReleases() const override { return m_inner->tellsReleases(); }
    QString desktopKeyName(Key key) const override { return m_inner->desktopKeyName(key); }
    std::optional<quint64> leftButtonPresses() const override
    {
        return m_inner->leftButtonPresses();
    }
    std::optional<quint64> keyPresses() const override { return m_inner->keyPresses(); }

private:
    std::shared_ptr<KeyEvents> m_inner;
};

} // namespace lumavert
