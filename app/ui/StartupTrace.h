#pragma once

class QQuickWindow;

namespace lumavert::StartupTrace {

// A log line "start-up: <stage>" the first time the stage is reached, stamped by the log's own
// clock, so that a run shows where start-up went.
void mark(const char* stage);
// The same line once the window has drawn its first frame.
void markFirstFrame(QQuickWindow& window, const char* stage);

} // namespace lumavert::StartupTrace
