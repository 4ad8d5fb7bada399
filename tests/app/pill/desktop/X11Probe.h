#pragma once

#include <QByteArray>
#include <QRect>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace lumavert::test {

// Reads what the X server and the window manager say about windows, on a connection of its own.
class X11Probe
{
public:
    X11Probe()
        : m_display(XOpenDisplay(nullptr))
    {
        // Regions need the extension's version agreed first.
        int major = 5;
        int minor = 0;
        if (m_display)
            XFixesQueryVersion(m_display, &major, &minor);
    }
    ~X11Probe()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    X11Probe(const X11Probe&) = delete;
    X11Probe& operator=(const X11Probe&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    std::vector<unsigned long> list(unsigned long window, const char* name, Atom type)
    {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(m_display, window, XInternAtom(m_display, name, False), 0, 1024,
                False, type, &actualType, &format, &count, &after, &data)
                == Success
            && data && format == 32) {
            const auto* items = reinterpret_cast<unsigned long*>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return values;
    }

    unsigned long root() const { return DefaultRootWindow(m_display); }

    unsigned long activeWindow()
    {
        const auto active = list(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? 0 : active.front();
    }

    unsigned long inputFocus()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    bool hasState(unsigned long window, const char* state)
    {
        const Atom wanted = XInternAtom(m_display, state, False);
        for (unsigned long atom : list(window, "_NET_WM_STATE", XA_ATOM)) {
            if (atom == wanted)
                return true;
        }
        return false;
    }

    // Whether the window manager says it knows the atom.
    bool supports(const char* name)
    {
        const Atom wanted = XInternAtom(m_display, name, False);
        for (unsigned long atom : list(root(), "_NET_SUPPORTED", XA_ATOM)) {
            if (atom == wanted)
                return true;
        }
        return false;
    }

    std::vector<QRect> inputRegion(unsigned long window)
    {
        int count = 0;
        int ordering = 0;
        XRectangle* rects = XShapeGetRectangles(m_display, window, ShapeInput, &count, &ordering);
        std::vector<QRect> result;
        for (int i = 0; i < count; ++i)
            result.emplace_back(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (rects)
            XFree(rects);
        return result;
    }

    bool isViewable(unsigned long window)
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes(m_display, window, &attributes)
            && attributes.map_state == IsViewable;
    }

    // Where the window's top-left corner is on the root window.
    QPoint position(unsigned long window)
    {
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(m_display, window, root(), 0, 0, &x, &y, &child);
        return { x, y };
    }

private:
    Display* m_display;
};

} // namespace lumavert::test
