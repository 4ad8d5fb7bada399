#include "core/history/HistoryRecall.h"

#include <QSet>

namespace lumavert::HistoryRecall {
namespace {

// Built once, thread-safely, on first use.
const QSet<QString>& recallableStatuses()
{
    static const QSet<QString> statuses {
        SessionMeta::toRaw(SessionMeta::Status::inserted),
        SessionMeta::toRaw(SessionMeta::Status::copiedToClipboard),
        SessionMeta::toRaw(SessionMeta::Status::awaitingChip),
        SessionMeta::toRaw(SessionMeta::Status::heldSecure),
        SessionMeta::toRaw(SessionMeta::Status::recovered),
    };
    return statuses;
}

const QSet<QString>& excludedCodes()
{
    static const QSet<QString> codes {
        QStringLiteral("ask"),
        QStringLiteral("reply"),
        QStringLiteral("instruction"),
        QStringLiteral("voice_edit_failed"),
        QStringLiteral("voice_edit_unchanged"),
        QStringLiteral("agent"),
        QStringLiteral("agent_answer"),
        QStringLiteral("agent_failed"),
        QStringLiteral("agent_offline"),
        QStringLiteral("agent_unchanged"),
    };
    return codes;
}

} // namespace

bool isRecallable(const DictationRecord& record)
{
    if (!recallableStatuses().contains(record.status))
        return false;
    if (excludedCodes().contains(record.errorCode.value_or(QString())))
        return false;
    return !record.text().trimmed().isEmpty();
}

std::optional<QString> latest(const std::vector<DictationRecord>& records)
{
    for (const DictationRecord& record : records) {
        if (isRecallable(record))
            return record.text();
    }
    return std::nullopt;
}

} // namespace lumavert::HistoryRecall
