#pragma once

namespace lumavert::OutputWatch {

// The argument that makes the executable the watcher.
inline constexpr const char* argument = "--watch-quieted-output";

// Starts the watcher of this process: a second run of the executable, in a session of its own,
// that waits for this process to end, however it ends, and then puts back an output a dictation
// left quieted, as the next start would. A kill thus leaves the sound off for a moment, not
// until the next launch. Call once this process is the application's only instance.
void start();

// The watcher's whole run: waits for the end of its standard input, a pipe only the application
// holds, then does what the record of a quieted output asks and ends. Changes nothing when
// there is no record, as after a clean quit.
int run(int argc, char* argv[]);

} // namespace lumavert::OutputWatch
