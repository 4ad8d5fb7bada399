#include "platform/linux/X11WindowProperty.h"

#include <X11/Xatom.h>

namespace lumavert::X11WindowProperty {

std::optional<unsigned long> cardinal(Display* display, Window window, const char* name, Atom type)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return std::nullopt;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display, window, atom, 0, 1, False, type, &actualType, &format, &count, &after, &data)
        != Success)
        return std::nullopt;
    std::optional<unsigned long> value;
    // Xlib hands 32-bit items back as longs.
    if (data && count == 1 && format == 32)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return value;
}

std::vector<unsigned long> list(Display* display, Window window, const char* name, Atom type)
{
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return {};
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, atom, 0, 4096, False, type, &actualType, &format,
            &count, &after, &data)
            == Success
        && data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::optional<long> processID(Display* display, Window window)
{
    const auto pid = cardinal(display, window, "_NET_WM_PID", XA_CARDINAL);
    if (!pid || *pid == 0 || *pid > 0x7fffffffUL)
        return std::nullopt;
    return long(*pid);
}

} // namespace lumavert::X11WindowProperty
