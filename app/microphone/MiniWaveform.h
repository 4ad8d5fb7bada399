#pragma once

#include "app/microphone/MiniMotion.h"
#include "app/pill/RecordingWaveform.h"
#include "app/ui/PaintTimeline.h"

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lumavert {

// A small strip of level bars that light up in the AI gradient as a recording's transcription
// comes along. Hidden from accessibility.
class MiniWaveform : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList bins READ bins WRITE setBins NOTIFY inputsChanged)
    // "reading", "transcribing", "writing", "sweeping" or "finished".
    Q_PROPERTY(QString phase READ phase WRITE setPhase NOTIFY inputsChanged)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY inputsChanged)
    Q_PROPERTY(int done READ done WRITE setDone NOTIFY inputsChanged)
    // Start times of the parts in flight, as dates.
    Q_PROPERTY(QVariantList active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(double typical READ typical WRITE setTypical NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // Seconds since the reference date for a still frame; NaN follows the clock.
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
public:
    explicit MiniWaveform(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    QVariantList bins() const;
    void setBins(const QVariantList& bins);
    QString phase() const;
    void setPhase(const QString& phase);
    int total() const { return m_progress.total; }
    void setTotal(int total);
    int done() const { return m_progress.done; }
    void setDone(int done);
    QVariantList active() const;
    void setActive(const QVariantList& starts);
    double typical() const { return m_progress.typical; }
    void setTypical(double seconds);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);

    const MiniMotion& motion() const { return m_motion; }
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

private:
    void changed();

    std::vector<float> m_bins;
    RecordingWaveform::Phase m_phase = RecordingWaveform::Phase::reading;
    RecordingWaveform::Progress m_progress;
    bool m_reduceMotion = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    MiniMotion m_motion;
    // The timeline pauses under reduce motion: inputs alone redraw the strip then.
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(1000 / 30),
        [this] { return !m_reduceMotion && std::isnan(m_frameTime); } };
};

} // namespace lumavert
