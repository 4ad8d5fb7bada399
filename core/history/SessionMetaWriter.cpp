#include "core/history/SessionMetaWriter.h"

#include "base/Log.h"
#include "core/foundation/FileLayout.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert {
namespace {

const char kReplacedInfix[] = ".replaced-";

// Taken while the program loads, before any record is written.
const struct timespec kProcessStarted = [] {
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool before(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

QString key(const QString& folder)
{
    return QDir::cleanPath(folder);
}

std::optional<QString> transcriptOf(const SessionMeta& meta)
{
    if (!meta.rawTranscript && !meta.cleanedTranscript)
        return std::nullopt;
    return meta.rawTranscript.value_or(QString()) + QChar(0x1f)
        + meta.cleanedTranscript.value_or(QString());
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int syncFile(int fd, const QString&)
{
    struct stat status
    {
    };
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode))
        return ::fsync(fd);
    return ::fdatasync(fd);
}

void syncFolder(const SessionMetaWriter::Sync& sync, const QString& folder)
{
    const int dir
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        sync(dir, folder);
        ::close(dir);
    }
}

// Replaces meta.json through a temporary file and a rename, so a reader never sees half a
// record. With `sync`: the data reaches the disk before the rename, and the rename itself with
// the folder's flush. With `keepReplaced`: the record replaced stays linked under that name,
// for the caller to remove later, so that the rename frees nothing (see writeLocked).
tl::expected<void, QString> replaceFile(const QString& folder, const QByteArray& bytes,
    const SessionMetaWriter::Sync* sync, const QByteArray* keepReplaced = nullptr)
{
    const QString recordPath = FileLayout::metaJSON(folder);
    const QByteArray path = QFile::encodeName(recordPath);
    const QByteArray temporary = path + ".tmp";
    // A linked record would hand the session to whatever the link names: refuse it.
    struct stat existing
    {
    };
    if (::lstat(path.constData(), &existing) == 0 && S_ISLNK(existing.st_mode))
        return tl::make_unexpected(QStringLiteral("the record is a symbolic link"));
    const int fd = ::open(
        temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return tl::make_unexpected(lastError());
    bool ok = writeAll(fd, bytes) && (!sync || (*sync)(fd, recordPath) == 0);
    QString error = ok ? QString() : lastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = lastError();
    }
    // A name already taken keeps nothing: the rename then frees the old record itself.
    if (ok && keepReplaced && ::link(path.constData(), keepReplaced->constData()) != 0
        && errno != ENOENT)
        qCDebug(Log::history()).noquote() << "SessionMeta: the replaced record is freed at once";
    if (ok && ::rename(temporary.constData(), path.constData()) != 0) {
        ok = false;
        error = lastError();
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return tl::make_unexpected(error);
    }
    if (sync)
        syncFolder(*sync, folder);
    return {};
}

} // namespace

struct SessionMetaWriter::Slot
{
    // One write of the folder at a time; taken before m_mutex, never after.
    std::mutex fileMutex;

    // Under the writer's m_mutex.
    std::optional<SessionMeta> latest;
    quint64 submitted = 0;
    quint64 written = 0;
    bool dirty = false;
    bool scheduled = false;

    // Under fileMutex: the transcript of the last record flushed to the disk.
    std::optional<QString> flushedTranscript;
};

SessionMetaWriter::SessionMetaWriter(Sync sync)
    : m_sync(sync ? std::move(sync) : Sync(syncFile))
    , m_thread([this] { loop(); })
{
}

SessionMetaWriter::~SessionMetaWriter()
{
    waitForIdle();
    {
        std::lock_guard lock(m_workMutex);
        m_quit = true;
    }
    m_workChanged.notify_all();
    m_thread.join();
}

void SessionMetaWriter::enqueue(std::function<void()> work)
{
    {
        std::lock_guard lock(m_workMutex);
        m_work.push_back(std::move(work));
    }
    m_workChanged.notify_all();
}

void SessionMetaWriter::loop()
{
    std::unique_lock lock(m_workMutex);
    for (;;) {
        m_workChanged.wait(lock, [this] { return m_quit || !m_work.empty(); });
        if (m_work.empty())
            return;
        auto work = std::move(m_work.front());
        m_work.pop_front();
        ++m_running;
        lock.unlock();
        work();
        lock.lock();
        --m_running;
        m_workChanged.notify_all();
    }
}

SessionMetaWriter& SessionMetaWriter::shared()
{
    // Never destroyed: records handed over at the very end still land at exit, from a thread
    // that is still alive then.
    static SessionMetaWriter* const writer = [] {
        auto* made = new SessionMetaWriter;
        std::atexit([] { SessionMetaWriter::shared().waitForIdle(); });
        return made;
    }();
    return *writer;
}

std::shared_ptr<SessionMetaWriter::Slot> SessionMetaWriter::slotFor(const QString& folder)
{
    auto& slot = m_slots[folder];
    if (!slot)
        slot = std::make_shared<Slot>();
    return slot;
}

void SessionMetaWriter::submit(const QString& sessionFolder, const SessionMeta& meta)
{
    const QString folder = key(sessionFolder);
    bool postStep = false;
    bool scheduleNow = false;
    {
        std::lock_guard lock(m_mutex);
        auto slot = slotFor(folder);
        slot->latest = meta;
        ++slot->submitted;
        if (!slot->scheduled)
            slot->dirty = true;
        // Within a step of an event loop, the hand-over waits for the step's end.
        const bool inStep = QCoreApplication::instance() && QAbstractEventDispatcher::instance();
        if (!inStep)
            scheduleNow = true;
        else if (!m_stepFlushPosted)
            postStep = m_stepFlushPosted = true;
    }
    if (scheduleNow)
        scheduleDirty();
    else if (postStep)
        QTimer::singleShot(0, [this] { scheduleDirty(); });
}

void SessionMetaWriter::scheduleDirty()
{
    std::lock_guard lock(m_mutex);
    m_stepFlushPosted = false;
    for (const auto& [folder, slot] : m_slots) {
        if (!slot->dirty)
            continue;
        slot->dirty = false;
        slot->scheduled = true;
        enqueue([this, folder = folder, slot = slot] { writeSlot(folder, slot); });
    }
}

void SessionMetaWriter::writeSlot(const QString& folder, const std::shared_ptr<Slot>& slot)
{
    std::lock_guard file(slot->fileMutex);
    {
        std::lock_guard lock(m_mutex);
        slot->scheduled = false;
    }
    writeLocked(folder, *slot, Durability::byContent);
}

bool SessionMetaWriter::writeNow(const QString& sessionFolder, const SessionMeta& meta, Flush flush)
{
    const QString folder = key(sessionFolder);
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(m_mutex);
        slot = slotFor(folder);
    }
    std::lock_guard file(slot->fileMutex);
    {
        std::lock_guard lock(m_mutex);
        slot->latest = meta;
        ++slot->submitted;
    }
    return writeLocked(
        folder, *slot, flush == Flush::afterwards ? Durability::afterwards : Durability::now);
}

void SessionMetaWriter::flushSession(const QString& sessionFolder)
{
    const QString folder = key(sessionFolder);
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_slots.find(folder);
        if (found != m_slots.end())
            slot = found->second;
    }
    enqueue([this, folder, slot] {
        if (slot) {
            std::lock_guard file(slot->fileMutex);
            writeLocked(folder, *slot, Durability::byContent);
        }
        // The audio first: a record that reached the disk without it would promise a recording
        // the next launch cannot read.
        syncFiles(folder, { FileLayout::audioCAF(folder), FileLayout::metaJSON(folder) });
    });
}

void SessionMetaWriter::syncFiles(const QString& folder, const QStringList& files)
{
    for (const QString& path : files) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        m_sync(fd, path);
        ::close(fd);
    }
    syncFolder(m_sync, folder);
}

bool SessionMetaWriter::writeLocked(const QString& folder, Slot& slot, Durability durability)
{
    SessionMeta meta;
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        if (!slot.latest || slot.written >= slot.submitted)
            return true;
        meta = *slot.latest;
        generation = slot.submitted;
    }
    const bool ended = !SessionMeta::isUnfinished(meta.status);
    const auto transcript = transcriptOf(meta);
    const bool durable = durability != Durability::byContent || ended
        || (transcript && transcript != slot.flushedTranscript);
    // Only a caller that asked waits for the disk under the file's lock: the writer's own
    // flushes follow the rename, so that an immediate write of the folder never waits for them.
    const bool flushNow = durable && durability == Durability::now;
    // A write on the caller's thread frees nothing: on ext4, freeing the record it replaces
    // waits for a flush of the same folder under way (the session's audio after the take),
    // which on a busy disk holds the insertion behind it for a whole journal commit. The old
    // record goes on the writer's thread instead.
    const bool onCallersThread = durability != Durability::byContent;
    const QByteArray kept = QFile::encodeName(FileLayout::metaJSON(folder))
        + QByteArray(kReplacedInfix) + QByteArray::number(generation);
    const auto replaced = replaceFile(
        folder, meta.encoded(), flushNow ? &m_sync : nullptr, onCallersThread ? &kept : nullptr);
    if (!replaced) {
        qCCritical(Log::history()).noquote()
            << QStringLiteral("SessionMeta: write failed for %1: %2")
                   .arg(SessionMeta::idText(meta.id), replaced.error());
    } else if (durable) {
        slot.flushedTranscript = transcript;
        // Until this flush a power cut may leave the record before it (ext4 brings the data of
        // a file renamed over another to the disk with the rename, never half of it).
        if (!flushNow)
            enqueue([this, folder] { syncFiles(folder, { FileLayout::metaJSON(folder) }); });
    }
    if (onCallersThread)
        enqueue([kept] { ::unlink(kept.constData()); });

    std::lock_guard lock(m_mutex);
    slot.written = std::max(slot.written, generation);
    if (slot.written == slot.submitted) {
        // A failed write leaves the old file, and readers see that, as they would after a restart.
        slot.latest.reset();
        const auto found = m_slots.find(folder);
        if ((ended || !replaced) && !slot.dirty && !slot.scheduled && found != m_slots.end()
            && found->second.get() == &slot)
            m_slots.erase(found);
    }
    return bool(replaced);
}

std::optional<SessionMeta> SessionMetaWriter::pending(const QString& sessionFolder) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_slots.find(key(sessionFolder));
    if (found == m_slots.end() || found->second->written == found->second->submitted)
        return std::nullopt;
    return found->second->latest;
}

void SessionMetaWriter::discard(const QString& sessionFolder)
{
    const QString folder = key(sessionFolder);
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_slots.find(folder);
        if (found == m_slots.end())
            return;
        slot = found->second;
        slot->latest.reset();
        slot->written = slot->submitted;
        slot->dirty = false;
        m_slots.erase(found);
    }
    // A write that took its record before the drop finishes before the folder goes.
    std::lock_guard file(slot->fileMutex);
}

void SessionMetaWriter::removeLeftovers(const QString& sessionFolder)
{
    const QString record = QFileInfo(FileLayout::metaJSON(sessionFolder)).fileName();
    const QDir folder(sessionFolder);
    for (const QString& name :
        folder.entryList({ record + QLatin1String(kReplacedInfix) + QLatin1Char('*') },
            QDir::Files | QDir::System | QDir::Hidden))
        QFile::remove(folder.filePath(name));
    const QByteArray temporary
        = QFile::encodeName(folder.filePath(record + QStringLiteral(".tmp")));
    struct stat info
    {
    };
    if (::lstat(temporary.constData(), &info) == 0 && before(info.st_mtim, kProcessStarted))
        ::unlink(temporary.constData());
}

void SessionMetaWriter::waitForIdle()
{
    scheduleDirty();
    std::unique_lock lock(m_workMutex);
    m_workChanged.wait(lock, [this] { return m_work.empty() && m_running == 0; });
}

} // namespace lumavert
