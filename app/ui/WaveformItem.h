#pragma once

#include "app/ui/PaintTimeline.h"
#include "app/ui/WaveformProgress.h"

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace lumavert {

// What every waveform takes: the theme, reduce motion and a still frame's time, and a clock that
// repaints it while its picture moves.
class WaveformItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // Seconds since the reference date for a still frame; NaN follows the clock.
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
public:
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    bool animating() const { return m_timeline.isRunning(); }

signals:
    void inputsChanged();

protected:
    WaveformItem(std::chrono::milliseconds frame, QQuickItem* parent);

    // After any input changed: the clock follows, watchers hear, the picture is drawn again.
    void changed();
    bool still() const { return !std::isnan(m_frameTime); }
    // Whether the picture moves with time; by default while motion is allowed and no still
    // frame is asked for.
    virtual bool moving() const;

private:
    bool m_reduceMotion = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    PaintTimeline m_timeline;
};

// A recording's waveform while its transcription comes along: its levels, where the work stands
// and how far its parts are.
class ProgressWaveformItem : public WaveformItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList bins READ bins WRITE setBins NOTIFY inputsChanged)
    // "reading", "transcribing", "writing", "sweeping" or "finished".
    Q_PROPERTY(QString phase READ phase WRITE setPhase NOTIFY inputsChanged)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY inputsChanged)
    Q_PROPERTY(int done READ done WRITE setDone NOTIFY inputsChanged)
    // Start times of the parts in flight, as dates.
    Q_PROPERTY(QVariantList active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(double typical READ typical WRITE setTypical NOTIFY inputsChanged)
public:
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

protected:
    using WaveformItem::WaveformItem;

    const std::vector<float>& binLevels() const { return m_bins; }
    RecordingWaveform::Phase stage() const { return m_phase; }
    const RecordingWaveform::Progress& progress() const { return m_progress; }

private:
    std::vector<float> m_bins;
    RecordingWaveform::Phase m_phase = RecordingWaveform::Phase::reading;
    RecordingWaveform::Progress m_progress;
};

} // namespace lumavert
