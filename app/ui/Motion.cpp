#include "app/ui/Motion.h"

#include "app/ui/SpringCurve.h"

#include <QEasingCurve>

#include <cmath>

namespace lumavert {

QVariantMap Motion::spring(double response, double damping)
{
    const SpringCurve curve { response, damping };
    return {
        { QStringLiteral("duration"), int(std::lround(curve.settlingTime() * 1000)) },
        { QStringLiteral("type"), int(QEasingCurve::BezierSpline) },
        { QStringLiteral("curve"), curve.bezierCurve() },
    };
}

QVariantMap Motion::eased(int easingType, double seconds)
{
    return {
        { QStringLiteral("duration"), int(std::lround(seconds * 1000)) },
        { QStringLiteral("type"), easingType },
        { QStringLiteral("curve"), QVariantList() },
    };
}

QVariantMap Motion::easeInOutShort() const
{
    return eased(QEasingCurve::InOutQuad, 0.15);
}

QVariantMap Motion::easeInShort() const
{
    return eased(QEasingCurve::InQuad, 0.18);
}

QVariantMap Motion::easeOutShort() const
{
    return eased(QEasingCurve::OutQuad, 0.22);
}

} // namespace lumavert
