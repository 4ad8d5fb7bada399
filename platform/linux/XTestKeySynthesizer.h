#pragma once

#include "platform/KeySynthesizer.h"

#include <QByteArray>

#include <map>
#include <mutex>

using Display = struct _XDisplay;

namespace lumavert {

// Synthetic keys through the XTest extension. X11 cannot tag an event; every press is recorded
// in XTestSentKeys, where the key watcher finds it again.
class XTestKeySynthesizer final : public KeySynthesizer
{
public:
    // An empty display name means $DISPLAY.
    explicit XTestKeySynthesizer(QByteArray displayName = {});
    ~XTestKeySynthesizer() override;

    bool keyDown(const Key& key, Modifiers modifiers) override;
    bool keyUp(const Key& key, Modifiers modifiers) override;
    // From the pointer's modifier state (Shift, Control, Mod1 for Alt, Mod4 for Super).
    Modifiers heldModifiers() override;
    void releaseHeld() override;

private:
    bool open();
    unsigned keycodeOf(const Key& key);
    bool post(const Key& key, Modifiers modifiers, bool down);

    QByteArray m_displayName;
    std::mutex m_mutex;
    Display* m_display = nullptr;
    // Key codes pressed here and not yet released, with how many presses each has.
    std::map<unsigned, int> m_held;
};

} // namespace lumavert
