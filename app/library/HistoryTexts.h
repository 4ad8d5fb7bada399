#pragma once

#include "core/foundation/HotkeyKey.h"
#include "core/history/DictationRecord.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

enum class HistoryFilter { all, failed, withAudio };
enum class HistorySection { all, dictations, agent };

// The words and tests of the History page, over one record and the load's facts.
namespace HistoryTexts {

QString rawValue(HistoryFilter filter);
// Exactly a raw value, else nothing.
std::optional<HistoryFilter> filterFromRaw(const QString& raw);
QString rawValue(HistorySection section);
// Anything but "dictations" and "agent" reads as all.
HistorySection sectionFromRaw(const QString& raw);

bool isAgentEntry(const DictationRecord& record);
bool isFailedTake(const DictationRecord& record);
// The first letter decides; Hebrew, Arabic and their presentation forms read right to left.
bool isRightToLeft(const QString& text);
// M:SS, rounded half away from zero; negative and below one second give 0:00.
QString minutesSeconds(double seconds);
// The talk key as its key cap names it: "fn", "Right Alt".
QString hotkeyName(HotkeyKey key);

struct StatusWord
{
    QString word;
    bool accented = false;
};
std::optional<StatusWord> statusWord(const DictationRecord& record, const QDateTime& now);
QString failureLine(const DictationRecord& record, bool hasAudio);
QString summaryLine(const DictationRecord& record);
// What an open row says of its dictation: how it ended and where, when, how soon it was ready
// and whether its audio went, joined with " · ".
QString timingStatus(const QString& status);
QString timingLine(const DictationRecord& record, bool hasAudio);
// The whole error of a failure whose summary line shows only its start; nothing otherwise.
std::optional<QString> fullErrorMessage(const DictationRecord& record);
inline constexpr qsizetype summaryErrorLength = 120;

QString retentionSummary(qint64 days);
QString retentionDetail(qint64 days);
QString dayLabel(const QDate& day, const QDateTime& now);

QString banner(qint64 failed);
QString discardTitle(qint64 failed);
QString discardAction(qint64 failed);
QString capNotice(int limit);

struct EmptyState
{
    QString symbol;
    QString title;
    QString message;
};
EmptyState filteredEmpty(const QString& query, HistoryFilter filter, qint64 retentionDays);

// The search that opens the History page at a cited dictation: the first five words of its
// text; nothing when it is not among `records` or has neither transcript.
std::optional<QString> jumpQuery(const std::vector<DictationRecord>& records, const QString& id);

QString filterLabel(qint64 failed);
QString failedItem(qint64 failed);

} // namespace HistoryTexts
} // namespace lumavert
