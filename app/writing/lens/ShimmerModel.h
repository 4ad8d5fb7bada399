#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// What the text shimmer draws: its phase, the lines in the panel's own coordinates (origin at
// its top left) and when the current show began. The motion's numbers are here too, so that
// the view only draws them.
class ShimmerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shimmer")
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lineList NOTIFY changed)
    Q_PROPERTY(double started READ startedMs NOTIFY changed)
    Q_PROPERTY(double tint READ tint NOTIFY changed)
    Q_PROPERTY(double peak READ peak NOTIFY changed)

public:
    enum class Phase { idle, working, landed, written };

    explicit ShimmerModel(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    const QList<QRectF>& lines() const { return m_lines; }
    QVariantList lineList() const;
    // Milliseconds since the epoch.
    double startedMs() const { return m_startedMs; }

    void setLines(QList<QRectF> lines);
    void setPhase(Phase phase);
    void setStarted(double ms);

    // How far line `index` has grown in, 0…1, `t` seconds into the show.
    static double progress(double t, int index, bool reduceMotion);
    static double cornerRadius(double height);
    static double bandWidth(double width);
    // Where the sweep band's leading edge is, from the line's leading edge.
    static double bandOffset(double t, int index, double width, Phase phase);
    static double peakOpacity(Phase phase);
    static double tintOpacity(Phase phase);

    Q_INVOKABLE double progressAt(double t, int index, bool reduceMotion) const
    {
        return progress(t, index, reduceMotion);
    }
    Q_INVOKABLE double radiusFor(double height) const { return cornerRadius(height); }
    Q_INVOKABLE double bandWidthFor(double width) const { return bandWidth(width); }
    Q_INVOKABLE double bandOffsetAt(double t, int index, double width) const
    {
        return bandOffset(t, index, width, m_phase);
    }
    double peak() const { return peakOpacity(m_phase); }
    double tint() const { return tintOpacity(m_phase); }

signals:
    void changed();

private:
    Phase m_phase = Phase::idle;
    QList<QRectF> m_lines;
    double m_startedMs = 0;
};

} // namespace lumavert
