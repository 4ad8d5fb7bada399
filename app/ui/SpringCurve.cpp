#include "app/ui/SpringCurve.h"

#include <cmath>
#include <numbers>

namespace lumavert {

double SpringCurve::value(double t) const
{
    if (t <= 0)
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = damping;
    if (zeta >= 1) {
        // Critically damped (and, for larger fractions, treated as critical).
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1
        - std::exp(-zeta * omega * t)
        * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
}

double SpringCurve::settlingTime() const
{
    constexpr double step = 0.001;
    const double horizon = response * 10;
    double last = 0;
    for (double t = 0; t <= horizon; t += step) {
        if (std::abs(1 - value(t)) >= 0.001)
            last = t;
    }
    return last + step;
}

std::vector<double> SpringCurve::samples(int count) const
{
    std::vector<double> points;
    const double duration = settlingTime();
    for (int i = 0; i < count; ++i)
        points.push_back(i + 1 == count ? 1.0 : value(duration * i / (count - 1)));
    return points;
}

QVariantList SpringCurve::bezierCurve(int segments) const
{
    const std::vector<double> y = samples(segments + 1);
    QVariantList curve;
    for (int i = 0; i < segments; ++i) {
        const double x0 = double(i) / segments, x1 = double(i + 1) / segments;
        const double y0 = y[i], y1 = y[i + 1];
        curve << x0 + (x1 - x0) / 3 << y0 + (y1 - y0) / 3 << x0 + 2 * (x1 - x0) / 3
              << y0 + 2 * (y1 - y0) / 3 << x1 << y1;
    }
    return curve;
}

} // namespace lumavert
