#pragma once

#include "app/ui/PaintTimeline.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>

namespace lumavert {

// The agent's orb: a sphere of the AI gradient that swells with the voice and turns while the
// agent thinks. Still under reduce motion and in snapshots.
class AgentOrb : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AgentOrbCanvas)
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY inputsChanged)
    Q_PROPERTY(bool thinking READ thinking WRITE setThinking NOTIFY inputsChanged)
    Q_PROPERTY(double size READ size WRITE setSize NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool snapshotMode READ snapshotMode WRITE setSnapshotMode NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
public:
    // The sphere's radius for an orb of `size` at a level (0…1): it swells from 72 % to 100 % of
    // half the size, and rests at 86 % when still.
    static double radius(double size, double level, bool still);
    // Where the gradient starts, in degrees, at time t: a slow drift, three times as fast while
    // thinking; 0 when still.
    static double turn(double t, bool thinking, bool still);

    explicit AgentOrb(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    double level() const { return m_level; }
    void setLevel(double level);
    bool thinking() const { return m_thinking; }
    void setThinking(bool thinking);
    double size() const { return m_size; }
    void setSize(double size);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool snapshotMode() const { return m_snapshotMode; }
    void setSnapshotMode(bool snapshot);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

private:
    bool still() const { return m_reduceMotion || m_snapshotMode; }
    void changed();

    double m_level = 0;
    bool m_thinking = false;
    double m_size = 24;
    bool m_reduceMotion = false;
    bool m_snapshotMode = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(16),
        [this] { return !still() && std::isnan(m_frameTime); } };
};

} // namespace lumavert
