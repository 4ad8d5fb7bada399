#include "app/meetings/SpeechHeard.h"

#include "base/HandOver.h"
#include "core/cloud/PcmAudioFile.h"
#include "platform/SpeechClassifier.h"

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace lumavert::SpeechHeard {

std::optional<double> highestConfidence(const SpeechClassifier& classifier, const QString& path)
{
    const auto samples = PcmAudioFile::readMono(path, SpeechClassifier::sampleRate);
    if (!samples)
        return std::nullopt;
    const auto windows = classifier.speechWindows(*samples);
    if (!windows || windows->empty())
        return std::nullopt;
    double highest = 0;
    // One loud window decides, not the average.
    for (const auto& confidence : *windows)
        highest = std::max(highest, confidence.value_or(0));
    return highest;
}

QCoro::Task<std::optional<double>> likelihood(QString path)
{
    auto analysis = runInPool([classifier = SpeechClassifier::current(), path] {
        return highestConfidence(*classifier, path);
    });
    co_return co_await analysis;
}

} // namespace lumavert::SpeechHeard
