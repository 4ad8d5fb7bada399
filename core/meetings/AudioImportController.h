#pragma once

#include "core/meetings/AudioImport.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>
#include <tl/expected.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class MediaSandbox;

// Turns one picked or dropped file into a stored meeting record: transcripts at once, media
// after a probe, both left `processing` for the import queue. Every refusal is a sentence.
namespace AudioImportController {

// The saved meeting, or the sentence to show.
using Made = tl::expected<Meeting, QString>;

// Media checks off the calling thread.
class MediaProbe
{
public:
    virtual ~MediaProbe() = default;
    virtual QCoro::Task<tl::expected<AudioImport::Probe, AudioImport::Failure>> probe(QString path)
        = 0;
    // Whether the disk of `folder` has room to decode `seconds`.
    virtual bool hasRoom(const QString& folder, double seconds) = 0;
};

// `AudioImport::probe` in the installed sandbox and readers, on a worker thread.
std::shared_ptr<MediaProbe> sandboxProbe();

// The largest transcript file read, in bytes.
inline constexpr qint64 maxTranscriptBytes = 50LL * 1024 * 1024;
// The largest text taken out of a Word document.
inline constexpr qint64 maxDocumentText = 50LL * 1024 * 1024;
// The most transcript lines an import keeps: a three-hour call has about 3,000 to 5,000.
inline constexpr qsizetype maxTranscriptLines = 6000;
// How long a document converter may run.
inline constexpr std::chrono::seconds converterLimit { 20 };

// Whether a file may be imported: regular files only, after links; by extension, else by the
// content's MIME type (audio or video).
bool canImport(const QString& path);
// The file's birth time where the file system keeps it, else its last change; invalid when
// neither reads.
QDateTime creationDate(const QString& path);
// Oldest first, stably; a file without a date comes first.
QStringList batchOrder(const QStringList& paths);
QStringList batchOrder(
    const QStringList& paths, const std::function<QDateTime(const QString&)>& dateOf);

// Text from bytes: a byte-order mark decides, then UTF-16 when every other byte is NUL, then
// valid UTF-8, else Windows-1252.
QString decodeText(const QByteArray& bytes);
// The text of a Word document's body; nothing for a file that is not one, or is larger than
// the caps.
std::optional<QString> docxText(const QByteArray& zip);
// A transcript file's text; nothing when it cannot be read. Word and RTF documents go through
// their converters in `sandbox` (none: they are not read).
std::optional<QString> readText(const QString& path, MediaSandbox* sandbox);

// What the import says when it keeps only the first `maxTranscriptLines` of a file's `lines`.
QString linesCutNotice(const QString& name, qsizetype lines);

// A transcript longer than `maxTranscriptLines` keeps its first lines, and `notice` (when
// given) receives `linesCutNotice`.
QCoro::Task<Made> makeMeeting(QString path, bool asMeeting, MeetingStore store,
    std::shared_ptr<MediaProbe> probe, MediaSandbox* sandbox, QDateTime now,
    std::shared_ptr<QString> notice = nullptr);

} // namespace AudioImportController
} // namespace lumavert
