#pragma once

#include "app/pill/RecordingWaveform.h"
#include "app/pill/WaveformMotion.h"
#include "app/ui/PaintTimeline.h"

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lumavert {

// The waveform of an item being transcribed: bars light up in the AI gradient as parts come
// back, heat and sparks at the front while parts are transcribed, a sweep when it finishes; once
// finished it marks the play position and a click picks a time to play from.
class RecordingWaveformView : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingWaveform)
    Q_PROPERTY(QVariantList bins READ bins WRITE setBins NOTIFY inputsChanged)
    // "reading", "transcribing", "writing", "sweeping" or "finished".
    Q_PROPERTY(QString phase READ phase WRITE setPhase NOTIFY inputsChanged)
    Q_PROPERTY(int total READ total WRITE setTotal NOTIFY inputsChanged)
    Q_PROPERTY(int done READ done WRITE setDone NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList active READ active WRITE setActive NOTIFY inputsChanged)
    Q_PROPERTY(double typical READ typical WRITE setTypical NOTIFY inputsChanged)
    // The play position to mark, in seconds; NaN for none.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY inputsChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY inputsChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY inputsChanged)
    // Whether a click seeks: the host has a seek action for it.
    Q_PROPERTY(bool seekable READ seekable WRITE setSeekable NOTIFY inputsChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)
    // Seconds since the reference date for a still frame; NaN follows the clock.
    Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY inputsChanged)
public:
    explicit RecordingWaveformView(QQuickItem* parent = nullptr);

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
    double time() const { return m_time; }
    void setTime(double seconds);
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool seekable() const { return m_seekable; }
    void setSeekable(bool seekable);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    double frameTime() const { return m_frameTime; }
    void setFrameTime(double t);
    QString accessibleName() const;
    QString accessibleValue() const;

    // The time a click at `x` picks, when it seeks.
    std::optional<double> seekTime(double x) const;
    // Picks the time under `x` as a click would.
    Q_INVOKABLE void clickAt(double x);

signals:
    void inputsChanged();
    // The user picked a time on the waveform.
    void seek(double seconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void changed();
    bool hasTime() const { return std::isfinite(m_time); }
    bool moving() const;

    std::vector<float> m_bins;
    RecordingWaveform::Phase m_phase = RecordingWaveform::Phase::reading;
    RecordingWaveform::Progress m_progress;
    double m_time = std::numeric_limits<double>::quiet_NaN();
    double m_duration = 0;
    bool m_playing = false;
    bool m_seekable = false;
    bool m_reduceMotion = false;
    bool m_dark = false;
    double m_frameTime = std::numeric_limits<double>::quiet_NaN();
    WaveformMotion m_motion;
    PaintTimeline m_timeline { *this, std::chrono::milliseconds(1000 / 30),
        [this] { return moving(); } };
};

} // namespace lumavert
