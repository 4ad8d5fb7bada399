#pragma once

#include "app/ui/PaintTimeline.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>

namespace lumavert {

// Three dots that bob and brighten in turn while something is worked on.
class ThinkingDots : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ThinkingDotsCanvas)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
public:
    struct Pose
    {
        double offset;
        double opacity;
    };
    static constexpr double dotSize = 5;
    static constexpr double spacing = 5;

    // Dot i (0…2) at time t: raised by up to 3 px and brighter for half of each 0.9 s cycle.
    static Pose pose(int index, double t, bool reduceMotion);

    explicit ThinkingDots(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QString pillStyle() const { return m_pillStyle; }
    void setPillStyle(const QString& style);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

private:
    void changed();

    QColor m_color;
    QString m_pillStyle = QStringLiteral("soft");
    bool m_reduceMotion = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(16),
        [this] { return !m_reduceMotion && std::isnan(m_frameTime); } };
};

} // namespace lumavert
