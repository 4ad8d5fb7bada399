#pragma once

#include <QVariantList>

#include <vector>

namespace lumavert {

// A spring given as response (seconds) and damping fraction, from rest at 0 to rest at 1, sampled
// into a duration and a piecewise cubic curve that Qt's animations can run.
struct SpringCurve
{
    double response = 0.3;
    double damping = 0.86;

    // Position at time t (seconds) from start.
    double value(double t) const;
    // Seconds until the spring stays within 0.001 of its target.
    double settlingTime() const;
    // Evenly spaced samples over the settling time: the first 0, the last exactly 1.
    std::vector<double> samples(int count) const;
    // Slope of the position over time.
    double velocity(double t) const;
    // Qt's BezierSpline form: x1, y1, x2, y2, x, y for each segment, ending at (1, 1). Qt 6.4
    // writes past its own store when given more than ten segments; eight leave room.
    static constexpr int maxSegments = 8;
    QVariantList bezierCurve(int segments = maxSegments) const;
};

} // namespace lumavert
