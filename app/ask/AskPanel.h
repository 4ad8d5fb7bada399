#pragma once

namespace lumavert {

// The window that shows the Ask conversation, as the Ask controller drives it.
class AskPanel
{
public:
    virtual ~AskPanel() = default;

    virtual bool isVisible() const = 0;
    // Puts the panel on screen without taking the keyboard focus.
    virtual void show() = 0;
    // Takes the panel off screen with its closing motion; the conversation is reset after it.
    virtual void hide() = 0;
    // Takes the panel off screen at once, with no motion and no reset, so that another
    // application can take the focus.
    virtual void orderOut() = 0;
    // Brings the panel back to the front without activating this application.
    virtual void orderFront() = 0;
    // Hosts the panel in this application's own visible window (when there is one), or in none.
    virtual void attachToAppWindow() = 0;
    virtual void detachFromHost() = 0;
    // Gives the panel the keyboard focus.
    virtual void makeKey() = 0;
};

} // namespace lumavert
