#pragma once

#include "app/ui/LevelWaveform.h"
#include "app/ui/PaintTimeline.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>

namespace lumavert {

// A live loudness level as a row of rounded bars in the AI gradient. Hidden from accessibility.
class LumavertWaveform : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WaveformCanvas)
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY inputsChanged)
    Q_PROPERTY(int bars READ bars WRITE setBars NOTIFY inputsChanged)
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY inputsChanged)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY inputsChanged)
    Q_PROPERTY(double maxHeight READ maxHeight WRITE setMaxHeight NOTIFY inputsChanged)
    Q_PROPERTY(double minHeight READ minHeight WRITE setMinHeight NOTIFY inputsChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY inputsChanged)
    Q_PROPERTY(QString pillStyle READ pillStyle WRITE setPillStyle NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // Seconds since the reference date for a still frame; NaN follows the clock.
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
    Q_PROPERTY(double smoothedLevel READ smoothedLevel NOTIFY inputsChanged)
public:
    explicit LumavertWaveform(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double level() const { return m_level; }
    void setLevel(double level);
    int bars() const { return m_params.bars; }
    void setBars(int bars);
    double barWidth() const { return m_params.barWidth; }
    void setBarWidth(double width);
    double gap() const { return m_params.gap; }
    void setGap(double gap);
    double maxHeight() const { return m_params.maxHeight; }
    void setMaxHeight(double height);
    double minHeight() const { return m_params.minHeight; }
    void setMinHeight(double height);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    QString pillStyle() const { return m_pillStyle; }
    void setPillStyle(const QString& style);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    double smoothedLevel() const { return m_smoother.value; }
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

private:
    void changed();

    LevelWaveform::Params m_params;
    double m_level = 0;
    QColor m_tint;
    QString m_pillStyle = QStringLiteral("soft");
    bool m_reduceMotion = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    LevelSmoother m_smoother;
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(16),
        [this] { return !m_reduceMotion && std::isnan(m_frameTime); } };
};

} // namespace lumavert
