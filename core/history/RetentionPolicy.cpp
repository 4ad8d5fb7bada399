#include "core/history/RetentionPolicy.h"

#include "base/Log.h"
#include "core/foundation/FileLayout.h"
#include "core/history/SessionFolderLock.h"
#include "core/history/SessionMetaWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;

constexpr qint64 kReceiptWordsKeptSeconds = 604800; // seven days
constexpr qint64 kDaySeconds = 86400;
constexpr qint64 kNegativeGraceSeconds = 60;

// Real folders with a real record: a link, to a folder or in place of "meta.json", could lead
// the pass to delete or rewrite files outside the recordings folder.
QStringList sessionFolders(const QString& recordingsFolder)
{
    QStringList folders;
    for (const QFileInfo& entry :
        QDir(recordingsFolder)
            .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        if (!QFileInfo(FileLayout::metaJSON(entry.absoluteFilePath())).isSymLink())
            folders << entry.absoluteFilePath();
    }
    return folders;
}

bool hasHints(const DictationReceipt& receipt)
{
    for (const SentItem& item : receipt.items) {
        if (item.hints)
            return true;
    }
    return false;
}

} // namespace

bool RetentionPolicy::mayLoseAudio(const SessionMeta& meta, const QDateTime& cutoff)
{
    switch (meta.status) {
    case Status::recording:
    case Status::recorded:
    case Status::transcribing:
    case Status::queuedForRetry:
        return false;
    default:
        break;
    }
    // Typed from on-device speech: the recording is what the cloud can still hear later.
    if (meta.heardOnlyOnDevice())
        return false;
    return meta.startedAt < cutoff && (meta.rawTranscript || meta.status == Status::silent);
}

std::optional<QDateTime> RetentionPolicy::cutoff(const QDateTime& now) const
{
    if (audioRetentionDays == 0)
        return std::nullopt;
    if (audioRetentionDays > 0)
        return now.addSecs(-qint64(audioRetentionDays) * kDaySeconds);
    return now.addSecs(kNegativeGraceSeconds);
}

void RetentionPolicy::trimOldReceipts(const QString& recordingsFolder, const QDateTime& now) const
{
    const QDateTime cutoff = now.addSecs(-kReceiptWordsKeptSeconds);
    for (const QString& folder : sessionFolders(recordingsFolder)) {
        SessionFolderLock lock(folder);
        std::optional<SessionMeta> meta = SessionMeta::read(folder);
        if (!meta || !(meta->startedAt < cutoff) || !meta->sent)
            continue;
        if (hasHints(*meta->sent)) {
            for (SentItem& item : meta->sent->items) {
                item.hints.reset();
                item.hintSources.reset();
            }
            meta->write(folder);
        }
        // The words go from every copy of the record, the one this write replaced included.
        SessionMetaWriter::removeLeftovers(folder);
    }
}

void RetentionPolicy::purge(const QString& recordingsFolder, const QDateTime& now) const
{
    trimOldReceipts(recordingsFolder, now);
    const std::optional<QDateTime> before = cutoff(now);
    if (!before)
        return;
    qint64 deleted = 0;
    for (const QString& folder : sessionFolders(recordingsFolder)) {
        // Held while deciding and deleting, so a retry never finds the record and audio apart.
        SessionFolderLock lock(folder);
        const std::optional<SessionMeta> meta = SessionMeta::read(folder);
        if (!meta || !mayLoseAudio(*meta, *before))
            continue;
        for (const QString& audio :
            { FileLayout::audioCAF(folder), FileLayout::audioFLAC(folder) }) {
            if (QFileInfo::exists(audio) && QFile::remove(audio))
                ++deleted;
        }
    }
    if (deleted > 0) {
        qCInfo(Log::history).noquote()
            << QStringLiteral("RetentionPolicy: purged %1 audio file(s) older than %2d")
                   .arg(deleted)
                   .arg(audioRetentionDays);
    }
}

} // namespace lumavert
