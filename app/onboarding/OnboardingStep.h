#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace lumavert {

// The first-run screens, in the order a new user meets them.
enum class OnboardingStep { welcome, geminiKey, microphone, accessibility, talkKey, tryIt, done };

inline constexpr int onboardingStepCount = 7;

QString rawValue(OnboardingStep step);
std::optional<OnboardingStep> onboardingStepFromIndex(qint64 index);
// The step a jump notification names: an integer object from 0 to 6. Anything else (a text, a
// fraction, nothing) names no step.
std::optional<OnboardingStep> onboardingStepFromJump(const QVariant& object);

} // namespace lumavert
