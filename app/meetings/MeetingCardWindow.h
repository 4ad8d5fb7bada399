#pragma once

#include "app/meetings/MeetingCards.h"
#include "app/pill/PillWindow.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QQuickItem;

namespace lumavert {

// The card panel on the desktop: a pill-kind window (above, on every workspace, out of the
// taskbar, never focused) holding the card views over the controller. Clicks reach it only where
// a card is drawn; without a compositor it is cut to the card's rounded outline.
class MeetingCardWindow final : public QObject, public MeetingCardPanel
{
    Q_OBJECT

public:
    explicit MeetingCardWindow(MeetingCardController& controller);
    ~MeetingCardWindow() override;

    bool isVisible() const override;
    void setPanelSize(QSize size) override;
    void moveTo(QPoint topLeft) override;
    void orderFront() override;
    void orderOut() override;
    std::vector<QRectF> takenByOthers() const override;

    PillWindow& window() { return *m_window; }
    // Null when the views failed to load (the errors are logged).
    QQuickItem* view() const { return m_view; }

private slots:
    void applyDrawnArea();

private:
    std::unique_ptr<PillWindow> m_window;
    QQmlEngine* m_engine = nullptr;
    QPointer<QQuickItem> m_view;
};

} // namespace lumavert
