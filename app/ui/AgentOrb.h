#pragma once

#include "app/ui/PaintTimeline.h"

#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>

namespace lumavert {

// The agent's orb: a sphere of the AI gradient that swells, glows and throws out a ring with the
// voice, and while the agent thinks spins a faster swirl and a bright arc and breathes. Drawn in
// the palette's AI colours, read at every paint. Still under reduce motion and in snapshots: the
// ring still follows the voice and the thinking layers still show, unmoving. The item is twice
// `size` wide and high so that the glow has room; the orb sits in its middle.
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
    // How the layers stand at one moment.
    struct Inputs
    {
        // The voice level after the spring, 0…1.
        double smoothed = 0;
        // 0 not thinking, 1 thinking; between while the change eases in.
        double thinking = 0;
        double size = 24;
        bool motionOff = false;
        // Degrees.
        double slowTurn = 0;
        double fastTurn = 0;
        double rimTurn = 0;
        double breath = 1;
    };
    struct Layers
    {
        // The level ring.
        double ringRotation = 0;
        double ringScale = 1;
        double ringOpacity = 0;
        double ringWidth = 1.5;
        // The swirls.
        double swirlBlur = 0;
        double slowRotation = 0;
        double fastRotation = 0;
        double fastOpacity = 0;
        // The highlight, in the orb's square.
        QPointF highlightCentre;
        double highlightRadius = 0;
        // The thinking arc: its share of the outline, and how far outside the square it runs.
        double arcRotation = 0;
        double arcOpacity = 0;
        double arcLength = 0.28;
        double arcOutset = 2;
        double arcWidth = 1.6;
        // Around the stack.
        double orbScale = 1;
        double glowScale = 1;
        double glowBlur = 0;
        bool operator==(const Layers&) const = default;
    };
    static Layers layers(const Inputs& inputs);

    // The motion over time, `t` seconds since the orb appeared.
    static double slowTurn(double t);
    static double fastTurn(double t);
    static double rimTurn(double t);
    // The breath `elapsed` seconds after thinking began (0.97 to 1.04 and back every 0.7 s),
    // or after it ended, easing from `from` back to 1 in 0.25 s.
    static double breathThinking(double elapsed);
    static double breathSettling(double from, double elapsed);
    // A spring of response 0.12 s and damping 0.7 moving from `from` (at `velocity` per second)
    // to `target`, `elapsed` seconds on; the velocity likewise.
    static double springValue(double from, double velocity, double target, double elapsed);
    static double springVelocity(double from, double velocity, double target, double elapsed);
    static constexpr double thinkingEase = 0.35;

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
    // Seconds on the orb's clock; NaN follows the real one. Tests and snapshots set it.
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    bool animating() const { return m_timeline.isRunning(); }
    // The time between two frames while it moves. The silent, unthinking orb stands still: its
    // slow swirl alone is not worth a window's frames at rest, so it turns with the voice, while
    // the agent thinks and while a change eases in.
    static constexpr std::chrono::milliseconds fullRate { 16 };
    std::chrono::milliseconds frameInterval() const { return m_timeline.interval(); }

    // The inputs at time `t`, from the state the changes left.
    Inputs inputsAt(double t) const;
    // How many blurred discs the orbs of this process have made (tests).
    static int discsBlurred();

signals:
    void inputsChanged();

private:
    bool still() const { return m_reduceMotion || m_snapshotMode; }
    double now() const;
    // Within the ease of the last change of level or thinking.
    bool settling() const;
    void settleLater();
    // The voice or the thinking move it.
    bool lively() const { return m_thinking || m_springTarget > 0; }
    static constexpr double settleTime = 0.4;
    void changed();

    double m_level = 0;
    bool m_thinking = false;
    double m_size = 24;
    bool m_reduceMotion = false;
    bool m_snapshotMode = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    // When the orb appeared, on its clock.
    double m_start = 0;
    // The level spring: where it was at m_levelAt, its speed then and its target.
    double m_springFrom = 0;
    double m_springVelocity = 0;
    double m_springTarget = 0;
    double m_levelAt = 0;
    // The thinking change: its ease from m_mixFrom, begun at m_thinkingAt; the breath then.
    double m_mixFrom = 0;
    double m_thinkingAt = -1000;
    double m_breathFrom = 1;
    // The blurred glow and swirl of the look they were made for.
    QString m_discLook;
    QImage m_glowDisc;
    QImage m_swirlDisc;
    PaintTimeline m_timeline { *this, fullRate,
        [this] { return std::isnan(m_frameTime) && ((!still() && lively()) || settling()); } };
};

} // namespace lumavert
