#include "core/insights/ActivitySample.h"

#include "core/base/Text.h"
#include "core/history/DictationRecord.h"
#include "core/history/HistoryStore.h"

namespace lumavert {

std::vector<ActivitySample> ActivitySample::load(HistoryStore& store)
{
    return fromRecords(store.visibleRecords(std::nullopt, rowLimit));
}

std::vector<ActivitySample> ActivitySample::fromRecords(const std::vector<DictationRecord>& records)
{
    std::vector<ActivitySample> samples;
    samples.reserve(records.size());
    for (const DictationRecord& record : records) {
        if (!isDictation(record) || !record.startedAt.isValid())
            continue;
        const qint64 words
            = Text::whitespaceWordCount(record.cleanedTranscript.value_or(QString()));
        if (words <= 0)
            continue;
        samples.push_back(
            { record.startedAt, words, std::max(0.0, record.durationSeconds.value_or(0)) });
    }
    return samples;
}

bool ActivitySample::isDictation(const DictationRecord& record)
{
    const QString code = record.errorCode.value_or(QString());
    for (const char* kind : { "ask", "reply", "voice_edit", "agent", "instruction" }) {
        if (code.startsWith(QLatin1String(kind)))
            return false;
    }
    return code != QLatin1String("dictated_reply");
}

} // namespace lumavert
