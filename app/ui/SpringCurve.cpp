#include "app/ui/SpringCurve.h"

#include <algorithm>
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

double SpringCurve::velocity(double t) const
{
    constexpr double h = 1e-5;
    return (value(t + h) - value(std::max(0.0, t - h))) / (t + h - std::max(0.0, t - h));
}

QVariantList SpringCurve::bezierCurve(int segments) const
{
    segments = std::clamp(segments, 1, maxSegments);
    const double duration = settlingTime();
    // Cubic Hermite pieces through the sampled positions with the spring's own slopes, written
    // as Bezier control points; progress is time over the duration.
    auto y = [&](int i) { return i == segments ? 1.0 : value(duration * i / segments); };
    auto slope
        = [&](int i) { return i == segments ? 0.0 : velocity(duration * i / segments) * duration; };
    QVariantList curve;
    const double h = 1.0 / segments;
    for (int i = 0; i < segments; ++i) {
        const double x0 = i * h, x1 = (i + 1) * h;
        curve << x0 + h / 3 << y(i) + slope(i) * h / 3 << x1 - h / 3
              << y(i + 1) - slope(i + 1) * h / 3 << x1 << y(i + 1);
    }
    return curve;
}

} // namespace lumavert
