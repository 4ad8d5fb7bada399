#include "app/onboarding/OnboardingStep.h"

#include <array>

namespace lumavert {

namespace {

constexpr std::array<const char*, onboardingStepCount> kNames { "welcome", "geminiKey",
    "microphone", "accessibility", "talkKey", "tryIt", "done" };

} // namespace

QString rawValue(OnboardingStep step)
{
    return QString::fromLatin1(kNames.at(static_cast<size_t>(step)));
}

std::optional<OnboardingStep> onboardingStepFromIndex(qint64 index)
{
    if (index < 0 || index >= onboardingStepCount)
        return std::nullopt;
    return static_cast<OnboardingStep>(index);
}

std::optional<OnboardingStep> onboardingStepFromJump(const QVariant& object)
{
    switch (object.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return onboardingStepFromIndex(object.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong value = object.toULongLong();
        return value < onboardingStepCount ? onboardingStepFromIndex(qint64(value)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace lumavert
