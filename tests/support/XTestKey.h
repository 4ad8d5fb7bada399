#pragma once

// Xlib's names (Status, None, Bool…) stay out of the tests that use this.
struct _XDisplay;

namespace lumavert::test {

// One key of the display, pressed and released the way another program's XTest client does it.
// A key still down when this goes is released. Links against the X11 libraries.
class XTestKey
{
public:
    // An X key symbol (XK_Control_R, say).
    explicit XTestKey(unsigned long keySym);
    ~XTestKey();
    XTestKey(const XTestKey&) = delete;
    XTestKey& operator=(const XTestKey&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    void set(bool down);

    // Lets go of every key the display holds down: a killed application cannot release the
    // keys it was pressing, and they would repeat into the next test's windows.
    static void releaseEveryKey();

private:
    _XDisplay* m_display;
    unsigned long m_keySym;
    bool m_down = false;
};

} // namespace lumavert::test
