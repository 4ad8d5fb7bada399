#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// Where the work on a recording stands, as every waveform of one takes it; the pill's drawing of
// it adds to this namespace in app/pill/RecordingWaveform.h.
namespace lumavert::RecordingWaveform {

enum class Phase { reading, transcribing, writing, sweeping, finished };

// Transcription progress: parts in all, parts done, when each part in flight started, and how
// long one part typically takes, in seconds.
struct Progress
{
    int total = 0;
    int done = 0;
    std::vector<QDateTime> active;
    double typical = 0;
    bool operator==(const Progress&) const = default;
};

// The views' inputs as QML hands them over: phases by name ("reading" … "finished"), levels
// as numbers (a negative one counts as 0), part starts as dates, and a still frame's time as
// seconds from the clock's reference date.
QString phaseName(Phase phase);
std::optional<Phase> phaseNamed(const QString& name);
QVariantList levelsList(const std::vector<float>& levels);
std::vector<float> levelsFrom(const QVariantList& list);
QVariantList datesList(const std::vector<QDateTime>& dates);
std::vector<QDateTime> datesFrom(const QVariantList& list);
QDateTime frameDate(double seconds);

} // namespace lumavert::RecordingWaveform
