#pragma once

namespace lumavert::WakeTrace {

// LUMAVERT_TRACE_WAKEUPS=1 in the environment: every five seconds (every second for the first
// ten) the log says what woke the main thread (timer events by receiver, windows asked to draw,
// queued calls, X events by type and property), its CPU by event, and which QML timers and
// animations were running. For finding what runs at rest and after start-up; without the
// variable nothing is installed.
void installIfAsked();

} // namespace lumavert::WakeTrace
