#include "app/ui/WaveformProgress.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumavert::RecordingWaveform {

namespace {

constexpr std::array<std::pair<Phase, const char*>, 5> phaseNames { {
    { Phase::reading, "reading" },
    { Phase::transcribing, "transcribing" },
    { Phase::writing, "writing" },
    { Phase::sweeping, "sweeping" },
    { Phase::finished, "finished" },
} };

} // namespace

QString phaseName(Phase phase)
{
    for (const auto& [value, name] : phaseNames)
        if (value == phase)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Phase> phaseNamed(const QString& name)
{
    for (const auto& [value, raw] : phaseNames)
        if (name == QLatin1String(raw))
            return value;
    return std::nullopt;
}

QVariantList levelsList(const std::vector<float>& levels)
{
    QVariantList list;
    for (const float level : levels)
        list.append(double(level));
    return list;
}

std::vector<float> levelsFrom(const QVariantList& list)
{
    std::vector<float> levels;
    levels.reserve(size_t(list.size()));
    for (const QVariant& level : list)
        levels.push_back(std::max(0.0f, level.toFloat()));
    return levels;
}

QVariantList datesList(const std::vector<QDateTime>& dates)
{
    QVariantList list;
    for (const QDateTime& date : dates)
        list.append(date);
    return list;
}

std::vector<QDateTime> datesFrom(const QVariantList& list)
{
    std::vector<QDateTime> dates;
    dates.reserve(size_t(list.size()));
    for (const QVariant& date : list)
        dates.push_back(date.toDateTime());
    return dates;
}

QDateTime frameDate(double seconds)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference.addMSecs(qint64(std::llround(seconds * 1000)));
}

} // namespace lumavert::RecordingWaveform
