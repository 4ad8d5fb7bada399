#include "core/meetings/MeetingLibraryIndex.h"

#include "base/Fts5Tokenizer.h"
#include "base/Log.h"
#include "base/Utf8.h"
#include "core/foundation/FileLayout.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QVarLengthArray>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <utility>

namespace lumavert {
namespace {

// Runs `work` on every element over a few threads of its own and the caller's, all joined before
// it returns: the joins order each element's writes before the caller reads them.
template<typename Elements, typename Work> void spread(Elements& elements, const Work& work)
{
    const std::size_t size = elements.size();
    const std::size_t threads
        = std::min<std::size_t>(size, std::max(1U, std::thread::hardware_concurrency()));
    std::atomic<std::size_t> next { 0 };
    const auto run = [&] {
        for (std::size_t i = next++; i < size; i = next++)
            work(elements[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread& helper : helpers)
        helper.join();
}

constexpr char kTokenizer[] = "lumavert_grams";
// What is stored and how its texts are folded; ICU's tables fold them, and a row taken out of
// the index must fold as it did when it went in.
const QString kVersion = QStringLiteral("2 icu ") + QString::fromLatin1(U_ICU_VERSION);
// Records read and written together: one transaction, one notice to the list.
constexpr std::size_t kBatch = 32;
// A long-running write of another list waits this long before this one gives up.
constexpr int kBusyTimeoutMs = 5000;
// Runs longer than a trigram are looked up by their trigrams.
constexpr int kLongestTerm = 3;

// --- The tokenizer: every run of one to three code points, once per text. ---

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// The runs already handed on for one text, each packed as its code points plus one (21 bits
// each, so that none is zero), in a table that doubles as it fills.
class RunSet
{
public:
    bool insert(quint64 key)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        return place(key);
    }

private:
    bool place(quint64 key)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = std::size_t((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;;
             at = (at + 1) & mask) {
            if (m_slots[at] == key)
                return false;
            if (m_slots[at] == 0) {
                m_slots[at] = key;
                ++m_used;
                return true;
            }
        }
    }
    void grow()
    {
        std::vector<quint64> old(m_slots.size() * 2, 0);
        old.swap(m_slots);
        m_used = 0;
        for (quint64 key : old) {
            if (key != 0)
                place(key);
        }
    }

    std::vector<quint64> m_slots = std::vector<quint64>(4096, 0);
    std::size_t m_used = 0;
};

// A text: each run of one, two and three code points, once. A query: the query builds its
// expression of such runs itself, so each of its strings is one term.
int tokenize(
    Fts5Tokenizer*, void* context, int flags, const char* text, int size, TokenCallback token)
{
    if (size <= 0)
        return SQLITE_OK;
    if ((flags & FTS5_TOKENIZE_QUERY) != 0)
        return token(context, 0, text, size, 0, size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::vector<int> starts;
    std::vector<char32_t> points;
    starts.reserve(std::size_t(size) + 1);
    points.reserve(std::size_t(size));
    for (int at = 0; at < size;) {
        starts.push_back(at);
        points.push_back(Utf8::decode(bytes, size, at));
    }
    starts.push_back(size);
    RunSet given;
    const std::size_t count = points.size();
    for (std::size_t i = 0; i < count; ++i) {
        quint64 key = 0;
        for (std::size_t length = 1; length <= std::size_t(kLongestTerm) && i + length <= count;
             ++length) {
            key |= quint64(points[i + length - 1] + 1) << (21 * (length - 1));
            if (!given.insert(key))
                continue;
            const int from = starts[i];
            const int to = starts[i + length];
            if (const int rc = token(context, 0, text + from, to - from, from, to); rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

bool registerTokenizer(sqlite3* db)
{
    return Fts5::addTokenizer<tokenize>(db, kTokenizer);
}

// The index's expression for a folded word: its runs of up to three code points, all of them;
// none for a word the index cannot be asked about exactly, which every row may then hold.
std::optional<QByteArray> expression(const QString& foldedWord)
{
    QList<QString> points;
    for (qsizetype i = 0; i < foldedWord.size(); ++i) {
        const QChar c = foldedWord[i];
        if (c.isHighSurrogate() && i + 1 < foldedWord.size()
            && foldedWord[i + 1].isLowSurrogate()) {
            points.append(foldedWord.mid(i, 2));
            ++i;
        } else if (c.isSurrogate() || c.isNull()) {
            // Alone, it would not be the same character in the UTF-8 the index holds.
            return std::nullopt;
        } else {
            points.append(QString(c));
        }
    }
    if (points.isEmpty())
        return std::nullopt;
    const qsizetype length = std::min<qsizetype>(kLongestTerm, points.size());
    QStringList terms;
    for (qsizetype i = 0; i + length <= points.size(); ++i) {
        QString term;
        for (qsizetype k = 0; k < length; ++k)
            term += points[i + k];
        term = u'"' + term.replace(u'"', QStringLiteral("\"\"")) + u'"';
        if (!terms.contains(term))
            terms.append(term);
    }
    return terms.join(QStringLiteral(" AND ")).toUtf8();
}

// --- Packing. ---

QByteArray packed(const QStringList& texts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << texts;
    return bytes;
}

QStringList unpacked(const QByteArray& bytes)
{
    QStringList texts;
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    in >> texts;
    return in.status() == QDataStream::Ok ? texts : QStringList();
}

QStringList foldedAll(const QStringList& texts)
{
    QStringList folded;
    folded.reserve(texts.size());
    for (const QString& text : texts)
        folded.append(MeetingLibrary::folded(text));
    return folded;
}

// What the index holds of a transcript: its fields folded, one line each.
QByteArray body(const QStringList& foldedLines)
{
    return foldedLines.join(u'\n').toUtf8();
}

// A transcript's fields as stored: each as written and folded, in compressed chunks of a few
// lines, so that a search reads and unpacks only as far as it looks (mostly the first chunk).
// The blob: the chunk count and each chunk's end, then the chunks; a chunk: each line's length
// in UTF-16 units and its units, written and then folded.
constexpr qsizetype kLinesPerChunk = 32;

void appendNumber(QByteArray& bytes, quint32 number)
{
    const quint32 little = qToLittleEndian(number);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

bool readNumber(const QByteArray& bytes, qsizetype& at, quint32& number)
{
    if (at < 0 || at + qsizetype(sizeof number) > bytes.size())
        return false;
    std::memcpy(&number, bytes.constData() + at, sizeof number);
    number = qFromLittleEndian(number);
    at += qsizetype(sizeof number);
    return true;
}

void appendText(QByteArray& bytes, const QString& text)
{
    appendNumber(bytes, quint32(text.size()));
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QByteArray packedLines(const QStringList& lines, const QStringList& foldedLines)
{
    std::vector<QByteArray> chunks;
    for (qsizetype from = 0; from < lines.size(); from += kLinesPerChunk) {
        QByteArray chunk;
        for (qsizetype i = from; i < std::min(lines.size(), from + kLinesPerChunk); ++i) {
            appendText(chunk, lines[i]);
            appendText(chunk, foldedLines[i]);
        }
        chunks.push_back(qCompress(chunk, 1));
    }
    QByteArray blob;
    appendNumber(blob, quint32(chunks.size()));
    quint32 end = 0;
    for (const QByteArray& chunk : chunks)
        appendNumber(blob, end += quint32(chunk.size()));
    for (const QByteArray& chunk : chunks)
        blob.append(chunk);
    return blob;
}

// Reads stored lines in order, unpacking a chunk when it gets to it. A damaged blob reads as
// fewer lines.
class Lines
{
public:
    explicit Lines(QByteArray blob)
        : m_blob(std::move(blob))
    {
        qsizetype at = 0;
        quint32 count = 0;
        if (!readNumber(m_blob, at, count) || count > quint32(m_blob.size()))
            return;
        m_ends.resize(count);
        for (quint32& end : m_ends) {
            if (!readNumber(m_blob, at, end)) {
                m_ends.clear();
                return;
            }
        }
        m_start = at;
    }

    // The next line as written and folded; views valid until the next call.
    bool next(QStringView& line, QStringView& folded)
    {
        while (m_at >= m_chunk.size()) {
            if (m_next >= m_ends.size())
                return false;
            const qsizetype from = m_start + (m_next == 0 ? 0 : qsizetype(m_ends[m_next - 1]));
            const qsizetype to = m_start + qsizetype(m_ends[m_next]);
            ++m_next;
            if (from > to || to > m_blob.size())
                return false;
            m_chunk
                = qUncompress(reinterpret_cast<const uchar*>(m_blob.constData() + from), to - from);
            m_at = 0;
        }
        return text(line) && text(folded);
    }

    QStringList folded()
    {
        QStringList all;
        QStringView line;
        QStringView foldedLine;
        while (next(line, foldedLine))
            all.append(foldedLine.toString());
        return all;
    }

private:
    bool text(QStringView& view)
    {
        quint32 size = 0;
        if (!readNumber(m_chunk, m_at, size) || qsizetype(size) > (m_chunk.size() - m_at) / 2) {
            m_at = m_chunk.size();
            m_next = m_ends.size();
            return false;
        }
        view = QStringView(reinterpret_cast<const QChar*>(m_chunk.constData() + m_at), size);
        m_at += qsizetype(size) * 2;
        return true;
    }

    QByteArray m_blob;
    std::vector<quint32> m_ends;
    qsizetype m_start = 0;
    std::size_t m_next = 0;
    QByteArray m_chunk;
    qsizetype m_at = 0;
};

// A file's identity and last change; "-" without one. A replaced file is a new file.
QString stampOf(const QString& path)
{
    struct stat info;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("-");
    return QStringLiteral("%1.%2.%3.%4.%5.%6")
        .arg(quint64(info.st_ino))
        .arg(qint64(info.st_size))
        .arg(qint64(info.st_mtim.tv_sec))
        .arg(qint64(info.st_mtim.tv_nsec))
        .arg(qint64(info.st_ctim.tv_sec))
        .arg(qint64(info.st_ctim.tv_nsec));
}

std::optional<Meeting::Status::Case> statusCase(const QString& name)
{
    using Case = Meeting::Status::Case;
    for (Case value : { Case::recording, Case::processing, Case::ready, Case::failed }) {
        if (Meeting::Status { value, {} }.name() == name)
            return value;
    }
    return std::nullopt;
}

bool isCorruption(int code)
{
    const int primary = code & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// One prepared statement over the raw interface: texts of the user's go in and out as their own
// UTF-16 code units, so that nothing is changed on the way.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }

    Statement& bind(int at, qint64 value)
    {
        sqlite3_bind_int64(m_statement, at, value);
        return *this;
    }
    Statement& bind(int at, double value)
    {
        sqlite3_bind_double(m_statement, at, value);
        return *this;
    }
    Statement& bind(int at, const std::optional<bool>& value)
    {
        if (value)
            sqlite3_bind_int(m_statement, at, *value ? 1 : 0);
        else
            sqlite3_bind_null(m_statement, at);
        return *this;
    }
    Statement& bindAscii(int at, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(m_statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindUtf8(int at, const QByteArray& bytes)
    {
        sqlite3_bind_text(m_statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindBytes(int at, const QByteArray& bytes)
    {
        sqlite3_bind_blob(m_statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindUtf16(int at, const QString& text)
    {
        sqlite3_bind_blob(m_statement, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindUtf16(int at, const std::optional<QString>& text)
    {
        if (text)
            return bindUtf16(at, *text);
        sqlite3_bind_null(m_statement, at);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or the failure.
    int step() { return sqlite3_step(m_statement); }
    void reset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

    bool isNull(int column) const
    {
        return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    double real(int column) const { return sqlite3_column_double(m_statement, column); }
    QString ascii(int column) const
    {
        const auto* text = sqlite3_column_text(m_statement, column);
        return QString::fromUtf8(
            reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_statement, column));
    }
    QByteArray bytes(int column) const
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        return QByteArray(
            static_cast<const char*>(data), data ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    QString utf16(int column) const
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = data ? sqlite3_column_bytes(m_statement, column) : 0;
        return size == 0 ? QStringLiteral("")
                         : QString(static_cast<const QChar*>(data), qsizetype(size / 2));
    }
    std::optional<QString> optionalUtf16(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        return utf16(column);
    }
    std::optional<bool> optionalBool(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        return integer(column) != 0;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

const char* const kSchema[] = {
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    // `fields`: the texts before the transcript, then the same folded, packed by QDataStream.
    "CREATE TABLE records (n INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, stamp TEXT NOT NULL, "
    "title BLOB NOT NULL, startedAt TEXT NOT NULL, duration REAL NOT NULL, status TEXT NOT NULL, "
    "reason BLOB NOT NULL, summary BLOB NOT NULL, kindRaw BLOB, sourceName BLOB, hasVideo "
    "INTEGER, calendarTitle BLOB, folder BLOB, isDemo INTEGER, systemAudio INTEGER NOT NULL, "
    "fields BLOB NOT NULL)",
    // Apart, so that the list's rows stay small and are read quickly.
    "CREATE TABLE transcripts (n INTEGER PRIMARY KEY, lines BLOB NOT NULL)",
    // No content and no positions: a row is found by the runs it holds, and a search then reads
    // the row's own lines.
    ("CREATE VIRTUAL TABLE lines_search USING fts5(body, tokenize='lumavert_grams', content='', "
     "detail=none, columnsize=0)"),
};

// --- The file. ---

class Database
{
public:
    // None when the file cannot be opened or made, even after starting it over.
    static std::unique_ptr<Database> open(const QString& path)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto made = std::unique_ptr<Database>(new Database);
            const int rc = made->openAt(path);
            if (rc == SQLITE_OK)
                return made;
            made.reset();
            // A damaged file or one of another version is only a cache: made again from the
            // records. Any other failure (no room, no rights) leaves it as it is.
            if (!isCorruption(rc) && rc != SQLITE_SCHEMA)
                break;
            qCWarning(Log::ui).noquote()
                << QStringLiteral("meetings: the library index is made again (%1)")
                       .arg(QString::fromUtf8(sqlite3_errstr(rc)));
            remove(path);
        }
        return nullptr;
    }

    static void remove(const QString& path)
    {
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(path + QLatin1String(suffix));
    }

    ~Database() { sqlite3_close(m_db); }

    sqlite3* handle() const { return m_db; }
    bool execute(const char* sql)
    {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    int lastError() const { return sqlite3_extended_errcode(m_db); }

private:
    Database() = default;

    int openAt(const QString& path)
    {
        (void)FileLayout::createPrivateFolder(QFileInfo(path).absolutePath());
        // Made private before SQLite makes it; its journals take its mode.
        if (!FileLayout::createPrivateFile(path))
            return SQLITE_CANTOPEN;
        if (const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
            rc != SQLITE_OK)
            return rc;
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        if (!registerTokenizer(m_db))
            return SQLITE_ERROR;
        // Written by one list at a time, read while it writes; a crash loses at most the last
        // batch, which the stamps then read again.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
        execute("PRAGMA cache_size=-4096");
        if (!execute("BEGIN IMMEDIATE"))
            return lastError();
        const int rc = prepareSchema();
        if (rc != SQLITE_OK) {
            execute("ROLLBACK");
            return rc;
        }
        return execute("COMMIT") ? SQLITE_OK : lastError();
    }

    int prepareSchema()
    {
        Statement tables(m_db, "SELECT count(*) FROM sqlite_master");
        if (!tables || tables.step() != SQLITE_ROW)
            return lastError();
        if (tables.integer(0) == 0) {
            for (const char* sql : kSchema) {
                if (!execute(sql))
                    return lastError();
            }
            Statement version(m_db, "INSERT INTO meta (key, value) VALUES ('version', ?)");
            if (!version || version.bindAscii(1, kVersion).step() != SQLITE_DONE)
                return lastError();
            return SQLITE_OK;
        }
        Statement version(m_db, "SELECT value FROM meta WHERE key = 'version'");
        if (!version)
            return isCorruption(lastError()) ? lastError() : SQLITE_SCHEMA;
        if (version.step() != SQLITE_ROW || version.ascii(0) != kVersion)
            return SQLITE_SCHEMA;
        return SQLITE_OK;
    }

    sqlite3* m_db = nullptr;
};

// --- What the index keeps in memory and reads. ---

struct Entry
{
    // Its row in the file; 0 while it is held in memory only.
    qint64 n = 0;
    QString stamp;
    // As the search reads it: the default title when it has none.
    QString title;
    QString foldedTitle;
    QStringList fields;
    QStringList foldedFields;
};

// A record read from the store, ready to be written.
struct Read
{
    QUuid id;
    QString stamp;
    Meeting listing;
    QStringList fields;
    QStringList foldedFields;
    // The transcript as stored, and as the index takes it.
    QByteArray lines;
    QByteArray body;
};

} // namespace

class MeetingLibraryIndex::State
{
public:
    State(MeetingStore store, QString path)
        : store(std::move(store))
        , path(std::move(path))
    {
    }

    MeetingStore store;
    QString path;
    std::unique_ptr<Database> db;
    // Made once: a search reads many transcripts.
    std::unique_ptr<Statement> lineReader;
    bool opened = false;
    QHash<QUuid, Entry> entries;
    // Rows listed whose texts are still to be read: the list is handed on before them.
    QHash<qint64, QUuid> unread;

    void readFields()
    {
        if (unread.isEmpty())
            return;
        if (db) {
            Statement select(db->handle(), "SELECT n, fields FROM records");
            while (select && select.step() == SQLITE_ROW) {
                const auto id = unread.constFind(select.integer(0));
                const auto entry = id == unread.cend() ? entries.end() : entries.find(*id);
                if (entry == entries.end())
                    continue;
                const QStringList both = unpacked(select.bytes(1));
                entry->foldedTitle = MeetingLibrary::folded(entry->title);
                entry->fields = both.mid(0, both.size() / 2);
                entry->foldedFields = both.mid(both.size() / 2, both.size() / 2);
                unread.remove(entry->n);
            }
        }
        // Unreadable: read again from the record, as a changed one.
        for (const QUuid& id : std::as_const(unread))
            entries.remove(id);
        unread.clear();
    }

    bool rootExists() const { return QFileInfo(store.root()).isDir(); }

    void ensureOpen()
    {
        if (opened || !rootExists())
            return;
        opened = true;
        db = Database::open(path);
    }

    // The file failed under a write or read: the rest of this run keeps to memory, and the file
    // is made again next time.
    void drop()
    {
        if (!db)
            return;
        qCWarning(Log::ui).noquote()
            << QStringLiteral("meetings: the library index failed (%1); searches read the records")
                   .arg(QString::fromUtf8(sqlite3_errstr(db->lastError())));
        lineReader.reset();
        db.reset();
        Database::remove(path);
        for (Entry& entry : entries)
            entry.n = 0;
    }

    QString stamp(const QUuid& id) const
    {
        return stampOf(store.fileURL(id, QStringLiteral("meeting.json"))) + u'/'
            + stampOf(store.fileURL(id, QStringLiteral("my-notes.json")));
    }

    std::optional<Read> read(const QUuid& id, const QString& stamp) const
    {
        const auto meeting = store.load(id);
        if (!meeting)
            return std::nullopt;
        Read read { id, stamp, MeetingLibrary::listing(*meeting), {}, {}, {}, {} };
        read.fields = MeetingLibrary::leadingFields(*meeting, store.loadMyNotes(id).text());
        read.foldedFields = foldedAll(read.fields);
        QStringList lines;
        lines.reserve(qsizetype(meeting->transcript.size()));
        for (const Meeting::Segment& segment : meeting->transcript)
            lines.append(MeetingLibrary::segmentField(segment));
        const QStringList foldedLines = foldedAll(lines);
        read.lines = packedLines(lines, foldedLines);
        read.body = body(foldedLines);
        return read;
    }

    // Several records read at once: reading and folding them is most of the work of a reading.
    std::vector<std::optional<Read>> readAll(
        const std::vector<std::pair<QUuid, QString>>& which) const
    {
        std::vector<std::optional<Read>> reads(which.size());
        spread(reads, [&](std::optional<Read>& read) {
            const auto& [id, stamp] = which[std::size_t(&read - reads.data())];
            read = this->read(id, stamp);
        });
        return reads;
    }

    void keep(const Read& read, qint64 n)
    {
        Entry& entry = entries[read.id];
        entry.n = n;
        entry.stamp = read.stamp;
        entry.title = read.listing.defaultTitle();
        entry.foldedTitle = MeetingLibrary::folded(entry.title);
        entry.fields = read.fields;
        entry.foldedFields = read.foldedFields;
    }

    // The old row's lines, to take them out of the search; 0 when it has none.
    std::pair<qint64, QByteArray> row(const QUuid& id)
    {
        Statement select(db->handle(),
            "SELECT records.n, transcripts.lines FROM records LEFT JOIN transcripts ON "
            "transcripts.n = records.n WHERE records.id = ?");
        if (!select)
            return { -1, {} };
        select.bindAscii(1, id.toString(QUuid::WithoutBraces));
        const int rc = select.step();
        if (rc == SQLITE_DONE)
            return { 0, {} };
        if (rc != SQLITE_ROW)
            return { -1, {} };
        return { select.integer(0), select.bytes(1) };
    }

    bool unindex(qint64 n, const QByteArray& lines)
    {
        Statement remove(db->handle(),
            "INSERT INTO lines_search (lines_search, rowid, body) VALUES ('delete', ?, ?)");
        return remove
            && remove.bind(1, n).bindUtf8(2, body(Lines(lines).folded())).step() == SQLITE_DONE;
    }

    // Every record written in one transaction; the rows they took, or none (memory only).
    std::optional<std::vector<qint64>> write(const std::vector<Read>& reads)
    {
        ensureOpen();
        if (!db)
            return std::nullopt;
        if (!db->execute("BEGIN IMMEDIATE")) {
            if (isCorruption(db->lastError()))
                drop();
            return std::nullopt;
        }
        std::vector<qint64> rows;
        const auto fail = [&]() -> std::optional<std::vector<qint64>> {
            const int error = db->lastError();
            db->execute("ROLLBACK");
            if (isCorruption(error))
                drop();
            return std::nullopt;
        };
        Statement insert(db->handle(),
            "INSERT INTO records (stamp, title, startedAt, duration, status, reason, summary, "
            "kindRaw, sourceName, hasVideo, calendarTitle, folder, isDemo, systemAudio, fields, "
            "id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Statement update(db->handle(),
            "UPDATE records SET stamp = ?, title = ?, startedAt = ?, duration = ?, status = ?, "
            "reason = ?, summary = ?, kindRaw = ?, sourceName = ?, hasVideo = ?, calendarTitle = "
            "?, folder = ?, isDemo = ?, systemAudio = ?, fields = ? WHERE n = ?");
        Statement transcript(
            db->handle(), "INSERT OR REPLACE INTO transcripts (n, lines) VALUES (?, ?)");
        Statement index(db->handle(), "INSERT INTO lines_search (rowid, body) VALUES (?, ?)");
        if (!insert || !update || !transcript || !index)
            return fail();
        for (const Read& read : reads) {
            const auto [old, oldLines] = row(read.id);
            if (old < 0 || (old > 0 && !unindex(old, oldLines)))
                return fail();
            Statement& statement = old > 0 ? update : insert;
            const Meeting& m = read.listing;
            statement.reset();
            statement.bindAscii(1, read.stamp)
                .bindUtf16(2, m.title)
                .bindAscii(3, MeetingJson::dateText(m.startedAt))
                .bind(4, m.duration)
                .bindAscii(5, m.status.name())
                .bindUtf16(6, m.status.reason)
                .bindUtf16(7, m.summary)
                .bindUtf16(8, m.kindRaw)
                .bindUtf16(9, m.sourceName)
                .bind(10, m.hasVideo)
                .bindUtf16(11, m.calendarTitle)
                .bindUtf16(12, m.folder)
                .bind(13, m.isDemo)
                .bind(14, std::optional<bool>(m.includesSystemAudio))
                .bindBytes(15, packed(read.fields + read.foldedFields));
            if (old > 0)
                statement.bind(16, old);
            else
                statement.bindAscii(16, read.id.toString(QUuid::WithoutBraces));
            if (statement.step() != SQLITE_DONE)
                return fail();
            const qint64 n = old > 0 ? old : sqlite3_last_insert_rowid(db->handle());
            transcript.reset();
            index.reset();
            if (transcript.bind(1, n).bindBytes(2, read.lines).step() != SQLITE_DONE
                || index.bind(1, n).bindUtf8(2, read.body).step() != SQLITE_DONE)
                return fail();
            rows.push_back(n);
        }
        if (!db->execute("COMMIT"))
            return fail();
        return rows;
    }

    void forget(const QUuid& id)
    {
        entries.remove(id);
        ensureOpen();
        if (!db)
            return;
        if (!db->execute("BEGIN IMMEDIATE"))
            return;
        const auto [n, lines] = row(id);
        bool done = n >= 0;
        if (n > 0) {
            Statement remove(db->handle(), "DELETE FROM records WHERE n = ?");
            Statement removeLines(db->handle(), "DELETE FROM transcripts WHERE n = ?");
            done = unindex(n, lines) && remove && remove.bind(1, n).step() == SQLITE_DONE
                && removeLines && removeLines.bind(1, n).step() == SQLITE_DONE;
        }
        const int error = db->lastError();
        if (done && db->execute("COMMIT"))
            return;
        db->execute("ROLLBACK");
        if (isCorruption(error))
            drop();
    }

    // Records written where the file takes them, kept in memory in any case.
    MeetingLibraryChange take(const std::vector<Read>& reads)
    {
        MeetingLibraryChange change;
        const auto rows = write(reads);
        for (std::size_t i = 0; i < reads.size(); ++i) {
            keep(reads[i], rows ? (*rows)[i] : 0);
            change.listed.push_back(reads[i].listing);
        }
        return change;
    }

    // The record's transcript fields: from the file, or from the record when the file cannot.
    Lines lines(const QUuid& id, const Entry& entry)
    {
        if (db && entry.n > 0) {
            if (!lineReader)
                lineReader = std::make_unique<Statement>(
                    db->handle(), "SELECT lines FROM transcripts WHERE n = ?");
            Statement& select = *lineReader;
            if (select && select.bind(1, entry.n).step() == SQLITE_ROW) {
                QByteArray blob = select.bytes(0);
                // Done with: a statement left on a row holds the file's read lock.
                select.reset();
                return Lines(std::move(blob));
            }
            select.reset();
        }
        QStringList lines;
        if (const auto meeting = store.load(id)) {
            for (const Meeting::Segment& segment : meeting->transcript)
                lines.append(MeetingLibrary::segmentField(segment));
        }
        return Lines(packedLines(lines, foldedAll(lines)));
    }

    // False only when the index knows the record's transcript cannot hold the word.
    bool mayContain(const QString& foldedWord, const Entry& entry,
        QHash<QString, std::optional<QSet<qint64>>>& rows)
    {
        if (!db || entry.n <= 0)
            return true;
        auto found = rows.find(foldedWord);
        if (found == rows.end()) {
            std::optional<QSet<qint64>> holding;
            if (const auto asked = expression(foldedWord)) {
                Statement select(
                    db->handle(), "SELECT rowid FROM lines_search WHERE lines_search MATCH ?");
                if (select) {
                    select.bindUtf8(1, *asked);
                    QSet<qint64> set;
                    int rc = SQLITE_ROW;
                    while ((rc = select.step()) == SQLITE_ROW)
                        set.insert(select.integer(0));
                    if (rc == SQLITE_DONE)
                        holding = std::move(set);
                }
            }
            found = rows.insert(foldedWord, std::move(holding));
        }
        return !found->has_value() || (*found)->contains(entry.n);
    }
};

QString MeetingLibraryIndex::defaultPath(const MeetingStore& store)
{
    return QDir(store.root()).filePath(QStringLiteral(".library/index.sqlite"));
}

MeetingLibraryIndex::MeetingLibraryIndex(MeetingStore store, QString path)
    : m(std::make_unique<State>(std::move(store), std::move(path)))
{
}

MeetingLibraryIndex::~MeetingLibraryIndex() = default;

std::vector<Meeting> MeetingLibraryIndex::listings()
{
    m->ensureOpen();
    m->entries.clear();
    m->unread.clear();
    std::vector<Meeting> listed;
    if (!m->db)
        return listed;
    // Newest first, as the list shows them (the stored form of a time sorts as the time).
    Statement select(m->db->handle(),
        "SELECT n, id, stamp, title, startedAt, duration, status, reason, summary, kindRaw, "
        "sourceName, hasVideo, calendarTitle, folder, isDemo, systemAudio FROM records "
        "ORDER BY startedAt DESC, n");
    if (!select)
        return listed;
    int rc = SQLITE_ROW;
    while ((rc = select.step()) == SQLITE_ROW) {
        const QUuid id = QUuid::fromString(select.ascii(1));
        const auto started = MeetingJson::parseDate(select.ascii(4));
        const auto status = statusCase(select.ascii(6));
        if (id.isNull() || !started || !status)
            continue;
        Meeting meeting(id, *started, select.integer(15) != 0);
        meeting.title = select.utf16(3);
        meeting.duration = select.real(5);
        meeting.status = { *status, select.utf16(7) };
        meeting.summary = select.utf16(8);
        meeting.kindRaw = select.optionalUtf16(9);
        meeting.sourceName = select.optionalUtf16(10);
        meeting.hasVideo = select.optionalBool(11);
        meeting.calendarTitle = select.optionalUtf16(12);
        meeting.folder = select.optionalUtf16(13);
        meeting.isDemo = select.optionalBool(14);
        Entry& entry = m->entries[id];
        entry.n = select.integer(0);
        entry.stamp = select.ascii(2);
        entry.title = meeting.defaultTitle();
        m->unread.insert(entry.n, id);
        listed.push_back(std::move(meeting));
    }
    if (rc != SQLITE_DONE && isCorruption(rc))
        m->drop();
    return listed;
}

void MeetingLibraryIndex::refresh(const std::function<bool(MeetingLibraryChange)>& batch)
{
    m->ensureOpen();
    m->readFields();
    // Each stamp is taken before its record is read: a record changed meanwhile reads again next
    // time rather than never.
    std::vector<std::pair<QUuid, QString>> changed;
    QSet<QUuid> present;
    if (m->rootExists()) {
        const QStringList names
            = QDir(m->store.root())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDir::NoSort);
        for (const QString& name : names) {
            // The store's own reading: the plain 36-character form only.
            if (name.size() != 36)
                continue;
            const QUuid id = QUuid::fromString(name);
            if ((id.isNull() && name != u"00000000-0000-0000-0000-000000000000")
                || present.contains(id))
                continue;
            const QString stamp = m->stamp(id);
            if (stamp.startsWith(u'-'))
                continue;
            present.insert(id);
            const auto known = m->entries.constFind(id);
            if (known == m->entries.cend() || known->stamp != stamp)
                changed.emplace_back(id, stamp);
        }
    }
    MeetingLibraryChange gone;
    for (auto it = m->entries.cbegin(); it != m->entries.cend(); ++it) {
        if (!present.contains(it.key()))
            gone.removed.push_back(it.key());
    }
    for (const QUuid& id : gone.removed)
        m->forget(id);
    if (!gone.isEmpty() && !batch(std::move(gone)))
        return;
    for (std::size_t from = 0; from < changed.size(); from += kBatch) {
        const std::vector<std::pair<QUuid, QString>> which(changed.begin() + qsizetype(from),
            changed.begin() + qsizetype(std::min(changed.size(), from + kBatch)));
        std::vector<Read> reads;
        MeetingLibraryChange unreadable;
        std::vector<std::optional<Read>> read = m->readAll(which);
        for (std::size_t i = 0; i < which.size(); ++i) {
            if (read[i])
                reads.push_back(std::move(*read[i]));
            else if (m->entries.contains(which[i].first))
                unreadable.removed.push_back(which[i].first);
        }
        for (const QUuid& id : unreadable.removed)
            m->forget(id);
        MeetingLibraryChange change = m->take(reads);
        change.removed = std::move(unreadable.removed);
        if (!change.isEmpty() && !batch(std::move(change)))
            return;
    }
}

MeetingLibraryChange MeetingLibraryIndex::refresh(const QUuid& id)
{
    m->ensureOpen();
    m->readFields();
    const QString stamp = m->stamp(id);
    auto read = stamp.startsWith(u'-') ? std::nullopt : m->read(id, stamp);
    if (!read) {
        m->forget(id);
        return { {}, { id } };
    }
    return m->take({ std::move(*read) });
}

namespace {

// One record in a search: what its title and the texts before its transcript told, read in
// order; then its transcript and snippet, on any thread.
struct Candidate
{
    QUuid id;
    const Entry* entry = nullptr;
    QVarLengthArray<bool, 8> found;
    bool allInTitle = true;
    // The first field, in the search's order, that holds a word, and its first word.
    qsizetype field = -1;
    qsizetype anchor = -1;
    // Words are left for the transcript to hold.
    std::optional<Lines> lines;
    bool matches = false;
    std::optional<QString> snippet;
};

bool allFound(const QVarLengthArray<bool, 8>& found)
{
    return std::find(found.begin(), found.end(), false) == found.end();
}

void weigh(Candidate& c, const QStringList& words, const QStringList& foldedWords)
{
    const qsizetype count = words.size();
    QString lineText;
    qsizetype lineAnchor = -1;
    if (c.lines) {
        QStringView text;
        QStringView folded;
        while (c.lines->next(text, folded)) {
            for (qsizetype w = 0; w < count; ++w) {
                if (!folded.contains(foldedWords[w]))
                    continue;
                c.found[w] = true;
                if (lineAnchor < 0) {
                    lineAnchor = w;
                    lineText = text.toString();
                }
            }
            if (allFound(c.found))
                break;
        }
        c.lines.reset();
        if (!allFound(c.found))
            return;
    }
    c.matches = true;
    if (c.allInTitle)
        return;
    if (c.field >= 0)
        c.snippet = MeetingLibrary::snippet(c.entry->fields[c.field], words[c.anchor]);
    else if (lineAnchor >= 0)
        c.snippet = MeetingLibrary::snippet(lineText, words[lineAnchor]);
}

// Fewer records are weighed on the search's own thread.
constexpr std::size_t kSpreadFrom = 64;

} // namespace

std::optional<std::vector<MeetingLibrary::Match>> MeetingLibraryIndex::search(
    const QString& query, const std::vector<QUuid>& ids, const std::function<bool()>& superseded)
{
    m->readFields();
    const QStringList words = MeetingLibrary::searchWords(query);
    const QStringList foldedWords = foldedAll(words);
    const qsizetype count = words.size();
    const auto overtaken = [&] { return superseded && superseded(); };
    QHash<QString, std::optional<QSet<qint64>>> rows;
    std::vector<Candidate> candidates;
    candidates.reserve(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if (k % 32 == 0 && overtaken())
            return std::nullopt;
        const auto known = m->entries.constFind(ids[k]);
        if (known == m->entries.cend())
            continue;
        Candidate c { ids[k], &*known, QVarLengthArray<bool, 8>(count, false), true, -1, -1,
            std::nullopt, false, std::nullopt };
        const Entry& entry = *known;
        for (qsizetype w = 0; w < count; ++w) {
            c.found[w] = entry.foldedTitle.contains(foldedWords[w]);
            c.allInTitle = c.allInTitle && c.found[w];
        }
        for (qsizetype f = 0; f < entry.foldedFields.size(); ++f) {
            for (qsizetype w = 0; w < count; ++w) {
                if (!entry.foldedFields[f].contains(foldedWords[w]))
                    continue;
                c.found[w] = true;
                if (c.field < 0) {
                    c.field = f;
                    c.anchor = w;
                }
            }
        }
        // Words found nowhere yet: in the transcript, or the record does not match.
        if (!allFound(c.found)) {
            bool possible = true;
            for (qsizetype w = 0; w < count && possible; ++w)
                possible = c.found[w] || m->mayContain(foldedWords[w], entry, rows);
            if (!possible)
                continue;
            c.lines = m->lines(ids[k], entry);
        }
        candidates.push_back(std::move(c));
    }
    const auto weighOne = [&](Candidate& c) {
        if (!overtaken())
            weigh(c, words, foldedWords);
    };
    if (candidates.size() < kSpreadFrom)
        std::for_each(candidates.begin(), candidates.end(), weighOne);
    else
        spread(candidates, weighOne);
    if (overtaken())
        return std::nullopt;
    std::vector<MeetingLibrary::Match> matches;
    for (Candidate& c : candidates) {
        if (c.matches)
            matches.push_back({ c.id, std::move(c.snippet) });
    }
    return matches;
}

} // namespace lumavert
