#pragma once

#include <QByteArray>
#include <QRegion>

#include <optional>

class QWindow;
struct _XDisplay;

namespace lumavert::X11Windows {

// What our floating windows (the pill, the panels, the quick draft) ask of the X window manager
// directly, where Qt has no word for it. Window ids are Xlib's.

// The display Qt runs on; none off X11.
_XDisplay* display();

// Whether a compositing manager owns the screen's _NET_WM_CM_S selection; true off X11, where
// the desktop composites.
bool compositorRuns();

// Whether a window manager runs that cannot keep a window above the others (it lists no
// _NET_WM_STATE_ABOVE among what it supports): wlroots' manager of Xwayland's windows (sway's)
// centres a floating window wherever it asked to be and stacks it with the rest. A window that
// must sit where it asks and stay above then bypasses the manager.
bool managerCannotFloat(_XDisplay* display);

// Above the others, on every desktop, out of the taskbar and the pager, with its role, and
// shown while another application is active.
void floatEverywhere(_XDisplay* display, unsigned long window, const char* role);

// The same states asked of the window manager once the window is mapped, as a mapped window's
// states are changed: a window shown again just after it was hidden can lose those set before
// the map, when the manager withdraws it late and drops them. Queued after the map request.
void restateFloatingOnceMapped(QWindow* window);

// Whether a click may give the window the focus: the input hint, and WM_TAKE_FOCUS left out (the
// window manager would hand the focus over through it).
void setTakesFocus(_XDisplay* display, unsigned long window, bool takes);

// A shape of one kind (ShapeBounding, ShapeInput) in device pixels; none: the whole window.
void setShape(
    _XDisplay* display, unsigned long window, int kind, const std::optional<QRegion>& region);

} // namespace lumavert::X11Windows
