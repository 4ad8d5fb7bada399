#pragma once

class QQuickItem;
class QQuickWindow;

namespace lumavert {

// A floating panel readied while hidden, so that its first show costs what a later one does.
namespace HiddenPanel {

// Makes the window's platform window, unmapped, and draws one frame of its scene off screen
// where the renderer can (the software one): the scene's nodes, its text's glyphs and its images
// are made then, not at the first show. Nothing is mapped, nothing takes input.
void prepare(QQuickWindow& window);

// Lays out the rows and columns under `root` now, innermost first, rather than at the next
// frame's polish: a hidden panel whose content changed then sizes its window from current heights
// before it shows, and its first frame is drawn at its height.
void layOut(QQuickItem& root);

} // namespace HiddenPanel

} // namespace lumavert
