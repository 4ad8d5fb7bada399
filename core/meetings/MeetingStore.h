#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCaptions.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingRoster.h"
#include "core/meetings/MyNotes.h"

#include <QFile>
#include <QString>
#include <QUuid>

#include <tl/expected.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace lumavert {

// The meetings on disk: one folder per meeting under the root, named by its identifier in
// upper case, holding "meeting.json" and its side files. Every write replaces its file in one
// step (a crash leaves the old or the new file); folders are 0700, files 0600. Synchronous, on
// the calling thread; no thread affinity.
class MeetingStore
{
public:
    static constexpr const char* meetingsDidChange = "ai.lumavert.mac.meetingsDidChange";
    static constexpr const char* meetingPieceDidChange = "ai.lumavert.mac.meetingPieceDidChange";

    // The data root + "meetings".
    static QString defaultRoot();

    MeetingStore();
    explicit MeetingStore(QString root);

    const QString& root() const { return m_root; }

    // Writes a new record whole and posts meetingsDidChange; gives the path of its
    // "meeting.json", or why it was not written.
    tl::expected<QString, QString> save(const Meeting& meeting) const;
    // The record in the folder of `id`, under that id whatever the file says: a copied or
    // hostile record can never stand for another meeting's folder.
    std::optional<Meeting> load(const QUuid& id) const;
    // Newest start first; unreadable entries are skipped, and logged once each.
    std::vector<Meeting> loadAll() const;
    // The folders that may hold a record, in no order: what loadAll reads, for reading in parts.
    std::vector<QUuid> recordIds() const;
    // These records, in the order given; unreadable ones skipped and logged as loadAll does.
    std::vector<Meeting> loadEach(const std::vector<QUuid>& ids) const;
    // Reads, changes and saves one record under the process-wide store lock; nothing when the
    // record cannot be read. The changed record is returned also when its save failed, which
    // is logged and told by `saved`. A call from inside a change function is refused.
    std::optional<Meeting> update(
        const QUuid& id, const std::function<void(Meeting&)>& change, bool* saved = nullptr) const;
    // For a record whose write the disk refused: every read sees `status` as the meeting's, in
    // memory, until a save of the record succeeds, the meeting is removed or the status is held
    // no more (none). Posts meetingsDidChange.
    void holdStatus(const QUuid& id, const std::optional<Meeting::Status>& status) const;
    // Removes the whole folder under the store lock, so that no update running meanwhile writes
    // the record back; posts meetingsDidChange in any case.
    void remove(const QUuid& id) const;

    MyNotes loadMyNotes(const QUuid& id) const;
    // False when the notes did not reach the disk (the file there is as it was).
    bool saveMyNotes(const MyNotes& notes, const QUuid& id) const;
    std::optional<MeetingRoster> roster(const QUuid& id) const;
    void saveRoster(const MeetingRoster& roster, const QUuid& id) const;
    // Nothing for a missing, unreadable or undecodable "captions.json".
    std::optional<MeetingCaptions> captions(const QUuid& id) const;
    // Makes the folder; a failed write, or a time that is not finite, leaves the previous file.
    void saveCaptions(const MeetingCaptions& captions, const QUuid& id) const;
    // What the call window gave: the roster unless it names no one, then the captions unless
    // they have no lines, so that a good file is never replaced by an empty one.
    void saveCallWindow(
        const MeetingRoster& roster, const MeetingCaptions& captions, const QUuid& id) const;
    std::vector<qint64> loadCuts(const QUuid& id) const;
    // Does not create the folder; false when nothing was written.
    bool saveCuts(const std::vector<qint64>& ends, const QUuid& id) const;
    // Nothing (not an empty list) without a readable "waveform.json".
    std::optional<std::vector<float>> loadWaveform(const QUuid& id) const;
    // A non-finite level drops the whole save.
    void saveWaveform(const std::vector<float>& levels, const QUuid& id) const;
    std::optional<MeetingPiece> loadPiece(const QUuid& id, qint64 number) const;
    // Named by the piece's own index; does not create the folder; posts meetingPieceDidChange
    // in any case. False when nothing was written, so that the caller can retry the piece.
    bool savePiece(const MeetingPiece& piece, const QUuid& id) const;
    // The pieces named by "cuts.json" that read, in order.
    std::vector<MeetingPiece> loadPieces(const QUuid& id) const;
    bool hasRawAudio(const QUuid& id) const;
    void removeRawTracks(const QUuid& id) const;

    QString folderURL(const QUuid& id) const;
    // Empty for a name that would leave the folder ("", ".", "..", anything with "/").
    QString fileURL(const QUuid& id, const QString& name) const;
    QString micCAFURL(const QUuid& id) const;
    QString systemCAFURL(const QUuid& id) const;
    QString meetingAudioURL(const QUuid& id) const;
    QString cutsURL(const QUuid& id) const;
    QString audioURL(const QUuid& id) const;
    QString pieceURL(const QUuid& id, qint64 number, const QString& extension) const;
    QString pieceAudioURL(const QUuid& id, qint64 number) const;
    QString pieceJSONURL(const QUuid& id, qint64 number) const;

    // The record's `sourcePath` when it still names a readable regular file by an absolute
    // path; the text in the file is not trusted.
    static std::optional<QString> usableSourcePath(const Meeting& meeting);
    // Opens a file of a meeting folder for reading only when it is a regular file itself: a
    // link is not followed, and a FIFO put there is neither waited on nor read.
    static bool openRegularFile(QFile& file, const QString& path);
    // A larger file of a meeting folder is not read: no record or side file comes near it,
    // and a damaged one would take the memory it claims.
    static constexpr qint64 maximumFileBytes = 64LL * 1024 * 1024;

private:
    QString m_root;
};

} // namespace lumavert
