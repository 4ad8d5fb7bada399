#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace lumavert::TranscriptSanity {

// Cheap checks of a transcript against the speech measured while recording. Pure functions.

// Seconds of the recording at least 6 dB above its noise floor. Needs at least one level and a
// positive duration.
double loudSeconds(const std::vector<float>& levels, double durationSeconds);
// The loud seconds, but at least a quarter of the duration; the duration itself without levels.
double speechSeconds(const std::vector<float>& levels, double durationSeconds);
// The transcript is far too short for six or more loud seconds.
bool droppedSpeech(
    const QString& transcript, const std::vector<float>& levels, double durationSeconds);
// Not looping, and no more spoken units than speechSeconds x 4.5 + 4.
bool plausible(const QString& transcript, double speechSeconds);

// About one unit per word; one per 2.5 characters of scripts written without spaces.
double syllableEstimate(const QString& text);
bool isRepetitive(const QString& text);

// Lower-cased runs of letters, marks and numbers.
QStringList repetitionWords(const QString& text);
bool repeatsInARow(const QStringList& words);

} // namespace lumavert::TranscriptSanity
