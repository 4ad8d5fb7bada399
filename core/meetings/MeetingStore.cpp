#include "core/meetings/MeetingStore.h"
#include "base/SaveFile.h"

#include "base/Log.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace lumavert {
namespace {

// One lock for every store in the process, whatever its root.
std::mutex& storeLock()
{
    static std::mutex lock;
    return lock;
}

// Set while this thread runs a change function: a nested update would wait on itself forever.
thread_local bool insideUpdate = false;

QString folderName(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void post(const char* name, const QUuid& id)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(name), QVariant::fromValue(id));
}

// Statuses the disk refused, by record path.
struct HeldStatuses
{
    std::mutex mutex;
    QHash<QString, Meeting::Status> byRecord;
};

HeldStatuses& heldStatuses()
{
    static HeldStatuses held;
    return held;
}

void releaseStatus(const QString& record)
{
    HeldStatuses& held = heldStatuses();
    std::lock_guard lock(held.mutex);
    held.byRecord.remove(record);
}

// Only a regular file within the cap is read: a FIFO or device put in a meeting folder would
// block or flood, and a sparse file claim the memory of its size.
tl::expected<QByteArray, QString> readBytes(const QString& path)
{
    QFile file;
    errno = 0;
    if (!MeetingStore::openRegularFile(file, path))
        return tl::make_unexpected(
            errno == ENOENT ? QStringLiteral("no file") : QStringLiteral("not a regular file"));
    const qint64 size = file.size();
    if (size > MeetingStore::maximumFileBytes)
        return tl::make_unexpected(QStringLiteral("larger than %1 MB")
                                       .arg(MeetingStore::maximumFileBytes / (1024 * 1024)));
    // Never more than the size seen, were the file to grow meanwhile.
    QByteArray bytes = file.read(size);
    if (file.error() != QFileDevice::NoError)
        return tl::make_unexpected(file.errorString());
    return bytes;
}

std::optional<QByteArray> readFile(const QString& path)
{
    auto bytes = readBytes(path);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

// Said once per process: the lists load every record again on each change.
void warnOnce(const QString& line)
{
    static std::mutex lock;
    static QSet<QString> told;
    {
        std::lock_guard guard(lock);
        if (told.contains(line))
            return;
        told.insert(line);
    }
    qCWarning(Log::history).noquote() << line;
}

std::optional<QJsonDocument> readJson(const QString& path)
{
    auto bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

std::optional<QJsonObject> readObject(const QString& path)
{
    auto document = readJson(path);
    if (!document || !document->isObject())
        return std::nullopt;
    return document->object();
}

tl::expected<void, QString> writeAtomically(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return tl::make_unexpected(QStringLiteral("no path"));
    QSaveFile file(path);
    if (!openToSave(file))
        return tl::make_unexpected(file.errorString());
    if (!FileLayout::makePrivate(file)) {
        file.cancelWriting();
        file.commit();
        return tl::make_unexpected(QStringLiteral("cannot make the file private"));
    }
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit();
        return tl::make_unexpected(why);
    }
    if (!file.commit())
        return tl::make_unexpected(file.errorString());
    return {};
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

bool MeetingStore::openRegularFile(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    // Checked on the open descriptor, so nothing can be swapped in between the check and the
    // read.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

QString MeetingStore::defaultRoot()
{
    return QDir(AppIdentity::dataRoot()).filePath(QStringLiteral("meetings"));
}

MeetingStore::MeetingStore()
    : MeetingStore(defaultRoot())
{
}

MeetingStore::MeetingStore(QString root)
    : m_root(std::move(root))
{
}

tl::expected<QString, QString> MeetingStore::save(const Meeting& meeting) const
{
    const QString folder = folderURL(meeting.id);
    if (auto made = FileLayout::createPrivateFolder(folder); !made)
        return tl::make_unexpected(QString::fromStdString(made.error().message()));
    auto bytes = MeetingJson::toBytes(meeting);
    if (!bytes)
        return tl::make_unexpected(bytes.error().text());
    const QString path = fileURL(meeting.id, QStringLiteral("meeting.json"));
    if (auto written = writeAtomically(path, *bytes); !written)
        return tl::make_unexpected(written.error());
    releaseStatus(path);
    post(meetingsDidChange, meeting.id);
    return path;
}

namespace {

tl::expected<Meeting, QString> loadRecord(const MeetingStore& store, const QUuid& id)
{
    auto bytes = readBytes(store.fileURL(id, QStringLiteral("meeting.json")));
    if (!bytes)
        return tl::make_unexpected(bytes.error());
    auto meeting = MeetingJson::fromBytes(*bytes);
    if (!meeting)
        return tl::make_unexpected(meeting.error().text());
    if (meeting->id != id) {
        // Saved back under the other id, it would replace that meeting's record; removed as a
        // demo, it would take that meeting's folder.
        warnOnce(QStringLiteral("meeting store: the record in %1 names %2; read as its folder's")
                     .arg(folderName(id), folderName(meeting->id)));
        meeting->id = id;
    }
    HeldStatuses& held = heldStatuses();
    std::lock_guard lock(held.mutex);
    if (const auto found
        = held.byRecord.constFind(store.fileURL(id, QStringLiteral("meeting.json")));
        found != held.byRecord.cend())
        meeting->status = *found;
    return std::move(*meeting);
}

} // namespace

void MeetingStore::holdStatus(const QUuid& id, const std::optional<Meeting::Status>& status) const
{
    const QString record = fileURL(id, QStringLiteral("meeting.json"));
    if (!status) {
        releaseStatus(record);
    } else {
        HeldStatuses& held = heldStatuses();
        std::lock_guard lock(held.mutex);
        held.byRecord.insert(record, *status);
    }
    post(meetingsDidChange, id);
}

std::optional<Meeting> MeetingStore::load(const QUuid& id) const
{
    auto meeting = loadRecord(*this, id);
    if (!meeting)
        return std::nullopt;
    return std::move(*meeting);
}

std::vector<Meeting> MeetingStore::loadAll() const
{
    std::vector<Meeting> meetings = loadEach(recordIds());
    std::stable_sort(meetings.begin(), meetings.end(),
        [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; });
    return meetings;
}

std::vector<QUuid> MeetingStore::recordIds() const
{
    const QDir root(m_root);
    const QStringList names = root.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::vector<QUuid> ids;
    ids.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        // The plain 36-character form only: QUuid would also take braces.
        if (name.size() != 36)
            continue;
        const QUuid id = QUuid::fromString(name);
        if (id.isNull() && name != u"00000000-0000-0000-0000-000000000000")
            continue;
        ids.push_back(id);
    }
    return ids;
}

std::vector<Meeting> MeetingStore::loadEach(const std::vector<QUuid>& ids) const
{
    std::vector<Meeting> meetings;
    meetings.reserve(ids.size());
    for (const QUuid& id : ids) {
        auto meeting = loadRecord(*this, id);
        if (meeting)
            meetings.push_back(std::move(*meeting));
        else if (meeting.error() != u"no file")
            warnOnce(QStringLiteral("meeting store: the record in %1 does not read (%2); its "
                                    "folder is left as it is")
                         .arg(folderName(id), meeting.error()));
    }
    return meetings;
}

std::optional<Meeting> MeetingStore::update(
    const QUuid& id, const std::function<void(Meeting&)>& change, bool* saved) const
{
    if (saved)
        *saved = false;
    if (insideUpdate) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("meeting store: refused an update of %1 from inside another update")
                   .arg(folderName(id));
        return std::nullopt;
    }
    std::lock_guard lock(storeLock());
    std::optional<Meeting> meeting = load(id);
    if (!meeting)
        return std::nullopt;
    struct Inside
    {
        Inside() { insideUpdate = true; }
        ~Inside() { insideUpdate = false; }
    };
    tl::expected<QString, QString> written;
    {
        const Inside inside; // cleared also when the change throws
        change(*meeting);
        written = save(*meeting);
    }
    if (!written) {
        qCCritical(Log::history).noquote()
            << QStringLiteral("meeting store: the changed record %1 was not saved: %2")
                   .arg(folderName(meeting->id), written.error());
    } else if (saved) {
        *saved = true;
    }
    return meeting;
}

void MeetingStore::remove(const QUuid& id) const
{
    {
        // An update that read the record before would otherwise write it back after this.
        // Inside a change function this thread holds the lock already.
        std::unique_lock lock(storeLock(), std::defer_lock);
        if (!insideUpdate)
            lock.lock();
        QDir(folderURL(id)).removeRecursively();
    }
    releaseStatus(fileURL(id, QStringLiteral("meeting.json")));
    post(meetingsDidChange, id);
}

MyNotes MeetingStore::loadMyNotes(const QUuid& id) const
{
    auto object = readObject(fileURL(id, QStringLiteral("my-notes.json")));
    if (!object)
        return {};
    return MyNotes::fromJson(*object).value_or(MyNotes {});
}

bool MeetingStore::saveMyNotes(const MyNotes& notes, const QUuid& id) const
{
    (void)FileLayout::createPrivateFolder(folderURL(id));
    const auto written
        = writeAtomically(fileURL(id, QStringLiteral("my-notes.json")), compact(notes.toJson()));
    if (!written)
        warnOnce(QStringLiteral("meeting store: the notes of %1 were not saved (%2)")
                     .arg(folderName(id), written.error()));
    return bool(written);
}

std::optional<MeetingRoster> MeetingStore::roster(const QUuid& id) const
{
    auto object = readObject(fileURL(id, QStringLiteral("roster.json")));
    if (!object)
        return std::nullopt;
    auto roster = MeetingRoster::fromJson(*object);
    if (!roster)
        return std::nullopt;
    return *roster;
}

void MeetingStore::saveRoster(const MeetingRoster& roster, const QUuid& id) const
{
    (void)FileLayout::createPrivateFolder(folderURL(id));
    (void)writeAtomically(fileURL(id, QStringLiteral("roster.json")), compact(roster.toJson()));
}

std::optional<MeetingCaptions> MeetingStore::captions(const QUuid& id) const
{
    auto object = readObject(fileURL(id, QStringLiteral("captions.json")));
    if (!object)
        return std::nullopt;
    auto captions = MeetingCaptions::fromJson(*object);
    if (!captions)
        return std::nullopt;
    return *captions;
}

void MeetingStore::saveCaptions(const MeetingCaptions& captions, const QUuid& id) const
{
    // JSON holds no such number: the file would no longer read, so the last good one stays.
    const bool finite = std::all_of(
        captions.lines.begin(), captions.lines.end(), [](const CaptionMerger::Line& line) {
            return std::isfinite(line.start) && std::isfinite(line.updated);
        });
    if (!finite)
        return;
    (void)FileLayout::createPrivateFolder(folderURL(id));
    (void)writeAtomically(fileURL(id, QStringLiteral("captions.json")), compact(captions.toJson()));
}

void MeetingStore::saveCallWindow(
    const MeetingRoster& roster, const MeetingCaptions& captions, const QUuid& id) const
{
    if (!roster.isEmpty())
        saveRoster(roster, id);
    if (!captions.isEmpty())
        saveCaptions(captions, id);
}

std::vector<qint64> MeetingStore::loadCuts(const QUuid& id) const
{
    auto object = readObject(cutsURL(id));
    if (!object)
        return {};
    auto cuts = MeetingCuts::fromJson(*object);
    return cuts ? cuts->ends : std::vector<qint64> {};
}

bool MeetingStore::saveCuts(const std::vector<qint64>& ends, const QUuid& id) const
{
    if (!QFileInfo(folderURL(id)).isDir())
        return false;
    return writeAtomically(cutsURL(id), compact(MeetingCuts { ends }.toJson())).has_value();
}

std::optional<std::vector<float>> MeetingStore::loadWaveform(const QUuid& id) const
{
    auto document = readJson(fileURL(id, QStringLiteral("waveform.json")));
    if (!document || !document->isArray())
        return std::nullopt;
    std::vector<float> levels;
    for (const QJsonValue& value : document->array()) {
        if (!value.isDouble())
            return std::nullopt;
        levels.push_back(float(value.toDouble()));
    }
    return levels;
}

void MeetingStore::saveWaveform(const std::vector<float>& levels, const QUuid& id) const
{
    QJsonArray array;
    for (float level : levels) {
        if (!std::isfinite(level))
            return;
        array.append(double(level));
    }
    (void)FileLayout::createPrivateFolder(folderURL(id));
    (void)writeAtomically(fileURL(id, QStringLiteral("waveform.json")),
        QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<MeetingPiece> MeetingStore::loadPiece(const QUuid& id, qint64 number) const
{
    auto object = readObject(pieceJSONURL(id, number));
    if (!object)
        return std::nullopt;
    auto piece = MeetingPiece::fromJson(*object);
    if (!piece)
        return std::nullopt;
    return *piece;
}

bool MeetingStore::savePiece(const MeetingPiece& piece, const QUuid& id) const
{
    bool wrote = false;
    if (QFileInfo(folderURL(id)).isDir()) {
        if (auto object = piece.toJson())
            wrote = writeAtomically(pieceJSONURL(id, piece.index), compact(*object)).has_value();
    }
    post(meetingPieceDidChange, id);
    return wrote;
}

std::vector<MeetingPiece> MeetingStore::loadPieces(const QUuid& id) const
{
    const std::vector<qint64> ends = loadCuts(id);
    std::vector<MeetingPiece> pieces;
    for (qint64 n = 0; n < qint64(ends.size()); ++n) {
        if (auto piece = loadPiece(id, n))
            pieces.push_back(std::move(*piece));
    }
    return pieces;
}

bool MeetingStore::hasRawAudio(const QUuid& id) const
{
    return QFileInfo::exists(fileURL(id, QStringLiteral("mic.raw")));
}

void MeetingStore::removeRawTracks(const QUuid& id) const
{
    QFile::remove(fileURL(id, QStringLiteral("mic.raw")));
    QFile::remove(fileURL(id, QStringLiteral("system.raw")));
}

QString MeetingStore::folderURL(const QUuid& id) const
{
    return QDir(m_root).filePath(folderName(id));
}

QString MeetingStore::fileURL(const QUuid& id, const QString& name) const
{
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/')
        || name.contains(QChar(0)))
        return {};
    return folderURL(id) + u'/' + name;
}

QString MeetingStore::micCAFURL(const QUuid& id) const
{
    return fileURL(id, QStringLiteral("mic.caf"));
}

QString MeetingStore::systemCAFURL(const QUuid& id) const
{
    return fileURL(id, QStringLiteral("system.caf"));
}

QString MeetingStore::meetingAudioURL(const QUuid& id) const
{
    return fileURL(id, QStringLiteral("meeting.m4a"));
}

QString MeetingStore::cutsURL(const QUuid& id) const
{
    return fileURL(id, QStringLiteral("cuts.json"));
}

QString MeetingStore::audioURL(const QUuid& id) const
{
    return fileURL(id, QStringLiteral("audio.m4a"));
}

QString MeetingStore::pieceURL(const QUuid& id, qint64 number, const QString& extension) const
{
    return fileURL(id, QStringLiteral("piece-") + QString::number(number) + extension);
}

QString MeetingStore::pieceAudioURL(const QUuid& id, qint64 number) const
{
    return pieceURL(id, number, QStringLiteral(".m4a"));
}

QString MeetingStore::pieceJSONURL(const QUuid& id, qint64 number) const
{
    return pieceURL(id, number, QStringLiteral(".json"));
}

std::optional<QString> MeetingStore::usableSourcePath(const Meeting& meeting)
{
    if (!meeting.sourcePath || meeting.sourcePath->isEmpty())
        return std::nullopt;
    const QString& path = *meeting.sourcePath;
    const QFileInfo info(path);
    if (!info.isAbsolute() || path.contains(QChar(0)) || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return info.absoluteFilePath();
}

} // namespace lumavert
