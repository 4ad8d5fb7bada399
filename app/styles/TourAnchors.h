#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>

#include <optional>

namespace lumavert {

// The places the guided meetings tour points at, by name.
enum class TourAnchor {
    cardPrimary,
    island,
    notepadNotes,
    notepadTranscriptTab,
    notepadTranscript,
    notepadMissed,
    notepadAsk,
    notepadStop,
    notepadSummary,
    notepadOpen,
    meetingsLibrary,
    meetingsAsk
};

// The views the tour points at, held weakly so a destroyed view reads as absent. Entries are set
// and replaced, never removed. Main thread only.
class TourAnchors
{
public:
    static TourAnchors& shared();

    void registerView(TourAnchor anchor, QQuickItem* view);
    // The view's rectangle on the screen while it can really be seen (its window shown, it and
    // its ancestors visible, more than 1 pixel wide).
    std::optional<QRectF> screenRect(TourAnchor anchor) const;
    // The frame of the view's window while that window is shown.
    std::optional<QRectF> windowFrame(TourAnchor anchor) const;

private:
    QQuickItem* view(TourAnchor anchor) const;

    QHash<int, QPointer<QQuickItem>> m_views;
};

} // namespace lumavert
