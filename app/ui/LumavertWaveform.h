#pragma once

#include "app/ui/LevelWaveform.h"
#include "app/ui/WaveformItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

namespace lumavert {

// A live loudness level as a row of rounded bars in the AI gradient. Hidden from accessibility.
class LumavertWaveform : public WaveformItem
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
    double smoothedLevel() const { return m_smoother.value; }

private:
    // After a change of the bars' shape: the size it asks for follows.
    void reshaped();

    LevelWaveform::Params m_params;
    double m_level = 0;
    QColor m_tint;
    QString m_pillStyle = QStringLiteral("soft");
    LevelSmoother m_smoother;
};

} // namespace lumavert
