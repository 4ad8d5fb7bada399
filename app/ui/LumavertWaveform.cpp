#include "app/ui/LumavertWaveform.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>

#include <cmath>

namespace lumavert {

LumavertWaveform::LumavertWaveform(QQuickItem* parent)
    : WaveformItem(std::chrono::milliseconds(16), parent)
{
    reshaped();
}

void LumavertWaveform::paint(QPainter* painter)
{
    const double t = still() ? frameTime() : PaintKit::referenceSeconds();
    const double level = reduceMotion() ? m_level : m_smoother.step(m_level);
    const auto bars = LevelWaveform::frame(m_params, width(), height(), level, t, reduceMotion());
    const bool quiet = m_pillStyle == QLatin1String("quiet");
    const std::vector<Color> stops = ThemeRuntime::aiStops();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const auto& bar : bars) {
        QColor color;
        if (m_tint.isValid()) {
            color = m_tint;
            color.setAlphaF(float(bar.alpha));
        } else if (quiet) {
            color = DesignTokens::labelColor(dark());
            color.setAlphaF(float(color.alphaF() * bar.alpha));
        } else {
            color = DesignTokens::gradientColor(stops, bar.position, bar.alpha);
        }
        painter->setBrush(color);
        painter->drawRoundedRect(bar.rect, m_params.barWidth / 2, m_params.barWidth / 2);
    }
}

void LumavertWaveform::setLevel(double level)
{
    if (level == m_level)
        return;
    m_level = level;
    changed();
}

void LumavertWaveform::setBars(int bars)
{
    m_params.bars = std::max(0, bars);
    reshaped();
}

void LumavertWaveform::setBarWidth(double width)
{
    m_params.barWidth = width;
    reshaped();
}

void LumavertWaveform::setGap(double gap)
{
    m_params.gap = gap;
    reshaped();
}

void LumavertWaveform::setMaxHeight(double height)
{
    m_params.maxHeight = height;
    reshaped();
}

void LumavertWaveform::setMinHeight(double height)
{
    m_params.minHeight = height;
    reshaped();
}

void LumavertWaveform::setTint(const QColor& tint)
{
    m_tint = tint;
    changed();
}

void LumavertWaveform::setPillStyle(const QString& style)
{
    m_pillStyle = style;
    changed();
}

void LumavertWaveform::reshaped()
{
    const int n = m_params.bars;
    setImplicitWidth(n > 0 ? n * m_params.barWidth + (n - 1) * m_params.gap : 0);
    setImplicitHeight(m_params.maxHeight);
    changed();
}

} // namespace lumavert
