#include "tests/support/XTestKey.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

} // namespace lumavert::test
