#pragma once

namespace lumavert {

// The one mapping between a buffer's RMS amplitude, the 0...1 display level and dBFS. Every
// level, silence and speech judgement goes through these constants.
namespace AudioLevelCurve {

inline constexpr float gain = 11.0f;
inline constexpr float exponent = 0.65f;
inline constexpr double floorDBFS = -120.0;
// 20 × log10(1/11): the decibel value of display level 1.
inline constexpr double saturationDBFS = -20.8278537031645;

float level(float rms);
float rms(float level);
double dBFS(float level);

} // namespace AudioLevelCurve
} // namespace lumavert
