#pragma once

namespace lumavert {

class WritingToolsController;

namespace LensEntry {

// The writing tools' "read the screen": a box drawn over any screen is read and the panel opens
// on its text, with the picture kept for a second reading.
void install(WritingToolsController& tools);

} // namespace LensEntry
} // namespace lumavert
