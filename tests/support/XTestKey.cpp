#include "tests/support/XTestKey.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <array>

namespace lumavert::test {

XTestKey::XTestKey(unsigned long keySym)
    : m_display(XOpenDisplay(nullptr))
    , m_keySym(keySym)
{
}

XTestKey::~XTestKey()
{
    if (!m_display)
        return;
    if (m_down)
        set(false);
    XCloseDisplay(m_display);
}

void XTestKey::set(bool down)
{
    if (!m_display)
        return;
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, KeySym(m_keySym)), down, CurrentTime);
    XSync(m_display, False);
    m_down = down;
}

void XTestKey::releaseEveryKey()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    std::array<char, 32> keys {};
    XQueryKeymap(display, keys.data());
    for (unsigned code = 8; code < 256; ++code)
        if ((keys[code / 8] >> (code % 8)) & 1)
            XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
}

} // namespace lumavert::test
