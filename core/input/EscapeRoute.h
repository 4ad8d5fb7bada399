#pragma once

namespace lumavert {

// Where an Escape key-down goes.
enum class EscapeRoute {
    // Cancels the talk-key session.
    session,
    // Cancels a dictation that runs with the key up, or that began some other way.
    external,
    // Closes the application's own panel that wants Escape.
    window,
    // Passes to the frontmost application.
    app,
};

namespace EscapeRouting {

EscapeRoute route(bool sessionActive, bool externalSession, bool windowOpen, bool modified);

} // namespace EscapeRouting
} // namespace lumavert
