#pragma once

#include "core/history/DictationRecord.h"

#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// Which history row may be pasted again ("Paste Last Dictation").
namespace HistoryRecall {

bool isRecallable(const DictationRecord& record);
// The untrimmed text of the first recallable row, in the order given (callers pass newest first).
std::optional<QString> latest(const std::vector<DictationRecord>& records);

} // namespace HistoryRecall
} // namespace lumavert
