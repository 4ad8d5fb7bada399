#pragma once

#include "app/meetings/TourParts.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QQuickItem;

namespace lumavert {

class PillWindow;

// The tour's own windows on the desktop: the dimming stage, the pretend call and the ring, each
// a focusless window above the others made on first use and kept; the stage and the ring let
// every click through, and the stage shows only where a compositor can blend it. The take-notes
// card and the notepad belong to the live-meeting views: they are asked for by signal.
class TourWindows final : public QObject, public TourStage
{
    Q_OBJECT
public:
    explicit TourWindows(QObject* parent = nullptr);
    ~TourWindows() override;

    // What the call view reads (a GuidedMeetingTour); before the first window is made.
    void setTour(QObject* tour) { m_tour = tour; }

    void showStage() override;
    void hideStage() override;
    void showCall() override;
    void hideCall() override;
    std::optional<QRectF> callFrame() const override;
    void placeRing(const std::optional<QRectF>& frame) override;
    std::optional<QRectF> anchorRect(TourAnchor anchor) const override;
    std::optional<QRectF> anchorWindow(TourAnchor anchor) const override;
    void showDemoCard(const QString& speaker) override;
    void hideDemoCard() override;
    void showNotepad() override;
    void hideNotepad() override;

signals:
    void demoCardRequested(const QString& speaker);
    void demoCardDismissed();
    void notepadRequested();
    void notepadDismissed();

private:
    std::unique_ptr<PillWindow> makeWindow(const QString& title, const char* source);
    void fadeIn(PillWindow& window, int ms);

    QPointer<QObject> m_tour;
    QQmlEngine* m_engine = nullptr;
    std::unique_ptr<PillWindow> m_stage;
    std::unique_ptr<PillWindow> m_call;
    std::unique_ptr<PillWindow> m_ring;
};

} // namespace lumavert
