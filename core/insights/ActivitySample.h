#pragma once

#include <QDateTime>

#include <vector>

namespace lumavert {

class HistoryStore;
struct DictationRecord;

// One dictation as the insights count it: when it started, its words and its spoken seconds.
struct ActivitySample
{
    QDateTime at;
    qint64 words = 0;
    double seconds = 0;

    bool operator==(const ActivitySample&) const = default;

    static constexpr int rowLimit = 100'000;

    // The samples of the newest visible history rows, newest first. Blocks on the store.
    static std::vector<ActivitySample> load(HistoryStore& store);
    // Only inserted dictations count: questions, agent requests, replies, instructions and voice
    // edits are left out, and so are rows without words.
    static std::vector<ActivitySample> fromRecords(const std::vector<DictationRecord>& records);
    static bool isDictation(const DictationRecord& record);
};

} // namespace lumavert
