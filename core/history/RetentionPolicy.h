#pragma once

#include "core/history/SessionMeta.h"

#include <QDateTime>
#include <QString>

namespace lumavert {

// Removes session audio once it has served and the user's retention period has passed; the
// record file always stays. Also strips the screen-derived words from receipts older than a
// week. Runs off the main thread; each record is changed under its folder's lock.
struct RetentionPolicy
{
    // Positive: days to keep audio; 0: forever; negative: none once it has served.
    int audioRetentionDays = 7;

    // The receipt trim, then the audio purge. Never fails.
    void purge(const QString& recordingsFolder, const QDateTime& now) const;
    void trimOldReceipts(const QString& recordingsFolder, const QDateTime& now) const;

    // May this session lose its audio at `cutoff`? Started before it, transcribed or silent, and
    // finished: audio of a session still being recorded, transcribed or waiting for a retry stays.
    static bool mayLoseAudio(const SessionMeta& meta, const QDateTime& cutoff);
    // The start time before which sessions qualify; nothing when audio is kept forever.
    std::optional<QDateTime> cutoff(const QDateTime& now) const;
};

} // namespace lumavert
