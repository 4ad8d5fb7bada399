#include "app/microphone/MiniWaveform.h"

#include "app/ui/DesignTokens.h"
#include "app/ui/PaintKit.h"
#include "app/ui/ThemeRuntime.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace lumavert {
namespace {

using Phase = RecordingWaveform::Phase;

} // namespace

MiniWaveform::MiniWaveform(QQuickItem* parent)
    : ProgressWaveformItem(std::chrono::milliseconds(1000 / 30), parent)
{
    changed();
}

void MiniWaveform::paint(QPainter* painter)
{
    const double t = still() ? frameTime() : PaintKit::referenceSeconds();
    const QDateTime now
        = still() ? RecordingWaveform::frameDate(t) : QDateTime::currentDateTimeUtc();
    const double w = width();
    const double h = height();
    const double fill = m_motion.step(MiniMotion::targetFill(stage(), progress(), now), now);
    const int n = MiniMotion::barCount(w);
    const std::vector<double> levels = MiniMotion::levels(binLevels(), n);

    const std::vector<Color> stops = ThemeRuntime::aiStops();
    QColor unlit
        = DesignTokens::color(DesignTokens::Token::ink, dark(), ThemeRuntime::current().spec);
    unlit.setAlphaF(DesignTokens::isNeutral(stops) ? 0.09f : (dark() ? 0.2f : 0.16f));
    const bool sheen = stage() == Phase::writing && !reduceMotion();
    const double s = sheen ? std::fmod(t, 1.6) / 1.6 * 1.4 - 0.2 : 0;

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double x = (i + 0.5) / n;
        const double a = binLevels().empty() && !reduceMotion()
            ? std::sin(-9 * x + 2.4 * t) * 0.25 + 0.75
            : 1.0;
        const double g = sheen ? std::exp(-(x - s) * (x - s) / 0.004) : 0;
        const double b = std::max(2.0, a * levels[std::size_t(i)] * h);
        const QRectF bar(3.5 * i, (h - b) / 2, 2, b);
        if (fill >= x) {
            painter->setBrush(DesignTokens::gradientColor(stops, x, 1));
            painter->drawRoundedRect(bar, 1, 1);
            if (g > 0.01) {
                painter->setBrush(QColor::fromRgbF(1, 1, 1, float(g * 0.5)));
                painter->drawRoundedRect(bar, 1, 1);
            }
        } else {
            painter->setBrush(unlit);
            painter->drawRoundedRect(bar, 1, 1);
        }
    }
}

} // namespace lumavert
