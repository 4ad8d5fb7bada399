#pragma once

#include <QRectF>
#include <QString>

#include <memory>

class QWindow;

namespace lumavert {

// The window the Ask card is drawn in, as the panel's controller moves it. The real one is
// AskPanelWindow; tests use a fake.
class AskPanelSurface
{
public:
    virtual ~AskPanelSurface() = default;

    virtual bool isVisible() const = 0;
    // In the desktop's coordinates (origin top left).
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF& frame) = 0;
    // On screen above other windows, without taking the keyboard focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // Off screen for good: the window and its view may be let go until the next show.
    virtual void release() = 0;
    // Takes the keyboard focus into the follow-up field.
    virtual void makeKey() = 0;
    // The clear band around the card: none without a compositor.
    virtual double margin() const = 0;
    // The usable area of the screen under the pointer, else of the first screen; empty with
    // no screen.
    virtual QRectF screenArea() const = 0;
    // Whether the user types in the follow-up field now, and typing into it.
    virtual bool fieldTakesTyping() const = 0;
    virtual void typeIntoField(const QString& text) = 0;
};

// Makes the window the Ask card is drawn in, on the panel's first show.
class AskPanelSurfaceMaker
{
public:
    virtual ~AskPanelSurfaceMaker() = default;
    virtual std::unique_ptr<AskPanelSurface> make() = 0;
    // A window of this application that may host the panel: the focused one, else the first
    // visible one that is not a panel; none otherwise.
    virtual QWindow* appWindow() const = 0;
    // Lays the dimming over a host window; the dimmer asks to hide the panel when clicked.
    virtual void dim(QWindow* host, bool on) = 0;
};

} // namespace lumavert
