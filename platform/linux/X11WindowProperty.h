#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

namespace lumavert::X11WindowProperty {

// One 32-bit value of a window property of `type` (a CARDINAL, a WINDOW…); nothing when the
// window lacks it or it holds something else.
std::optional<unsigned long> cardinal(Display* display, Window window, const char* name, Atom type);
// A property holding a list of 32-bit values of `type` (atoms, windows, cardinals); empty when
// the window lacks it or it holds something else.
std::vector<unsigned long> list(Display* display, Window window, const char* name, Atom type);
// The process a client wrote into its window's _NET_WM_PID; nothing for none or 0.
std::optional<long> processID(Display* display, Window window);

} // namespace lumavert::X11WindowProperty
