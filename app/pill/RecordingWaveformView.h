#pragma once

#include "app/pill/RecordingWaveform.h"
#include "app/pill/WaveformMotion.h"
#include "app/ui/WaveformItem.h"

#include <QtQml/qqmlregistration.h>

#include <cmath>
#include <limits>
#include <optional>

namespace lumavert {

// The waveform of an item being transcribed: bars light up in the AI gradient as parts come
// back, heat and sparks at the front while parts are transcribed, a sweep when it finishes; once
// finished it marks the play position and a click picks a time to play from.
class RecordingWaveformView : public ProgressWaveformItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RecordingWaveform)
    // The play position to mark, in seconds; NaN for none.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY inputsChanged)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY inputsChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY inputsChanged)
    // Whether a click seeks: the host has a seek action for it.
    Q_PROPERTY(bool seekable READ seekable WRITE setSeekable NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY inputsChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY inputsChanged)
public:
    explicit RecordingWaveformView(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double time() const { return m_time; }
    void setTime(double seconds);
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool seekable() const { return m_seekable; }
    void setSeekable(bool seekable);
    QString accessibleName() const;
    QString accessibleValue() const;

    // The time a click at `x` picks, when it seeks.
    std::optional<double> seekTime(double x) const;
    // Picks the time under `x` as a click would.
    Q_INVOKABLE void clickAt(double x);

signals:
    // The user picked a time on the waveform.
    void seek(double seconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool hasTime() const { return std::isfinite(m_time); }
    bool moving() const override;

    double m_time = std::numeric_limits<double>::quiet_NaN();
    double m_duration = 0;
    bool m_playing = false;
    bool m_seekable = false;
    WaveformMotion m_motion;
};

} // namespace lumavert
