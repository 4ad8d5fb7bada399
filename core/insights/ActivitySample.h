#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;
struct DictationRecord;

// How a history row counts in the insights, told apart by the kind marker in its error code.
namespace HistoryRow {

// False for questions, agent actions, replies, instructions, voice edits and dictated replies.
bool isDictation(const DictationRecord& record);
// The words of a dictation row: a snippet on its spoken words, else the cleaned text, else the
// raw one. None for other rows, rows without text and rows of 0 words.
std::optional<qint64> dictationWords(const DictationRecord& record);
// Maximal runs of characters that are not white space.
qint64 wordCount(const QString& text);

} // namespace HistoryRow

// One dictation as the counters see it.
struct ActivitySample
{
    QDateTime startedAt;
    qint64 words = 0;
    // Seconds of recorded speech; none when not recorded.
    std::optional<double> durationSeconds;

    bool operator==(const ActivitySample&) const = default;

    static constexpr int rowLimit = 100'000;

    // A finite duration above 0.
    bool isTimed() const;

    // The samples of the newest visible history rows, newest first. Blocks on the store; reads
    // no session file.
    static std::vector<ActivitySample> load(HistoryStore& store);
    static std::vector<ActivitySample> fromRecords(const std::vector<DictationRecord>& records);
};

} // namespace lumavert
