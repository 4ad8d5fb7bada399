#include "app/transcribe/StageMotions.h"

#include "app/transcribe/SpeakerColors.h"
#include "app/ui/Motion.h"

#include <algorithm>
#include <cmath>

namespace lumavert {

StageMotions::Look StageMotions::look(Kind kind, bool on)
{
    switch (kind) {
    case Kind::arrive:
        return on ? Look { 1, 0, 0 } : Look { 0, 5, 10 };
    case Kind::leave:
        return on ? Look { 0, 6, -24 } : Look { 1, 0, 0 };
    case Kind::riseIn:
        return on ? Look { 1, 0, 0 } : Look { 0, 6, 16 };
    }
    return {};
}

double StageMotions::staggerDelay(int order)
{
    return std::max(order, 0) * 0.08 + 0.25;
}

bool StageMotions::staggerOn(bool staggerIn, bool shown, bool reduceMotion)
{
    return !staggerIn || shown || reduceMotion;
}

QVariantMap StageMotions::motion(const QString& kind, bool on) const
{
    Kind chosen = Kind::arrive;
    if (kind == QLatin1String("leave"))
        chosen = Kind::leave;
    else if (kind == QLatin1String("riseIn"))
        chosen = Kind::riseIn;
    const Look l = look(chosen, on);
    return { { QStringLiteral("opacity"), l.opacity }, { QStringLiteral("blur"), l.blur },
        { QStringLiteral("y"), l.offsetY } };
}

int StageMotions::staggerDelayMs(int order) const
{
    return int(std::lround(staggerDelay(order) * 1000));
}

QVariantMap StageMotions::spring(double response, double damping) const
{
    return Motion::spring(response, damping);
}

QColor StageMotions::speakerColor(
    const QString& name, const QStringList& speakers, const QColor& ink) const
{
    return SpeakerColors::color(name, speakers, ink);
}

} // namespace lumavert
