#include "core/insights/ActivitySample.h"

#include "base/Text.h"
#include "core/history/DictationRecord.h"
#include "core/history/HistoryStore.h"

#include <cmath>

namespace lumavert {
namespace HistoryRow {
namespace {

QString marker(const DictationRecord& record)
{
    return record.errorCode.value_or(QString());
}

} // namespace

bool isDictation(const DictationRecord& record)
{
    const QString code = marker(record);
    for (const char* kind : { "voice_edit", "ask", "agent", "reply", "instruction" }) {
        if (code.startsWith(QLatin1String(kind)))
            return false;
    }
    return code != QLatin1String("dictated_reply");
}

std::optional<qint64> dictationWords(const DictationRecord& record)
{
    if (!isDictation(record))
        return std::nullopt;
    std::optional<QString> text;
    if (marker(record) == QLatin1String("snippet") && record.rawTranscript)
        text = record.rawTranscript;
    else if (record.cleanedTranscript)
        text = record.cleanedTranscript;
    else
        text = record.rawTranscript;
    if (!text)
        return std::nullopt;
    const qint64 words = wordCount(*text);
    if (words == 0)
        return std::nullopt;
    return words;
}

qint64 wordCount(const QString& text)
{
    return Text::whitespaceWordCount(text);
}

} // namespace HistoryRow

bool ActivitySample::isTimed() const
{
    return durationSeconds && std::isfinite(*durationSeconds) && *durationSeconds > 0;
}

std::vector<ActivitySample> ActivitySample::load(HistoryStore& store)
{
    return fromRecords(store.visibleRecords(std::nullopt, rowLimit));
}

std::vector<ActivitySample> ActivitySample::fromRecords(const std::vector<DictationRecord>& records)
{
    std::vector<ActivitySample> samples;
    samples.reserve(records.size());
    for (const DictationRecord& record : records) {
        if (!record.startedAt.isValid())
            continue;
        if (const auto words = HistoryRow::dictationWords(record))
            samples.push_back({ record.startedAt, *words, record.durationSeconds });
    }
    return samples;
}

} // namespace lumavert
