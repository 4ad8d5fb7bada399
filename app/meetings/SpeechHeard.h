#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

class SpeechClassifier;

// How likely it is that an audio file holds people speaking: the highest "speech" confidence of
// any window, from 0 to 1; nothing when the file cannot be analysed. Decides nothing itself.
namespace SpeechHeard {

// Off the caller's thread.
QCoro::Task<std::optional<double>> likelihood(QString path);
// Blocks while the whole file is analysed.
std::optional<double> highestConfidence(const SpeechClassifier& classifier, const QString& path);

} // namespace SpeechHeard
} // namespace lumavert
