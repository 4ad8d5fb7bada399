#include "core/finishing/OrdinaryWords.h"
#include "base/SaveFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace lumavert {
namespace {

// The first line of the cache file: this mark, the key of the lists it was made from and the
// length of the words after it. Anything else is rebuilt.
constexpr char kMark[] = "lumavert-words 1 ";
constexpr qsizetype kLongestHeader = 128;

// Whether `word` is one of the lines of `words`, which are in byte order and end in '\n'.
bool hasLine(QByteArrayView words, QByteArrayView word)
{
    const char* base = words.data();
    qsizetype low = 0;
    qsizetype high = words.size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        qsizetype start = middle;
        while (start > low && base[start - 1] != '\n')
            --start;
        const void* newline = std::memchr(base + start, '\n', std::size_t(high - start));
        const qsizetype end = newline ? static_cast<const char*>(newline) - base : high;
        const int order = word.compare(QByteArrayView(base + start, end - start));
        if (order == 0)
            return true;
        if (order < 0)
            high = start;
        else
            low = end + 1;
    }
    return false;
}

// `text` lower-cased line by line: a line of ASCII alone by its letters, any other through
// Unicode's rules, which cost ten times as much and which few lines of a word list need.
QByteArray lowered(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + start, end - start);
        const bool ascii
            = std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            const qsizetype at = out.size();
            out += line;
            for (char* c = out.data() + at; c != out.data() + out.size(); ++c) {
                if (*c >= 'A' && *c <= 'Z')
                    *c = char(*c - 'A' + 'a');
            }
        } else {
            out += QString::fromUtf8(line).toLower().toUtf8();
        }
        if (end < text.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace

OrdinaryWords::OrdinaryWords(QStringList paths, QString cacheFolder)
    : m_paths(std::move(paths))
    , m_cacheFolder(cacheFolder.isEmpty() ? defaultCacheFolder() : std::move(cacheFolder))
{
}

OrdinaryWords::~OrdinaryWords() = default;

OrdinaryWords& OrdinaryWords::shared()
{
    static OrdinaryWords instance;
    return instance;
}

QStringList OrdinaryWords::defaultPaths()
{
    // The BSD lists where a system has them, and Debian's wamerican list otherwise.
    return { QStringLiteral("/usr/share/dict/web2"), QStringLiteral("/usr/share/dict/propernames"),
        QStringLiteral("/usr/share/dict/american-english") };
}

QString OrdinaryWords::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/ai.lumavert.mac");
}

QString OrdinaryWords::cacheFile() const
{
    const QByteArray name = QCryptographicHash::hash(
        m_paths.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    return m_cacheFolder + QStringLiteral("/ordinary-words-") + QString::fromLatin1(name)
        + QStringLiteral(".txt");
}

QByteArray OrdinaryWords::sourceKey() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& path : m_paths) {
        const QFileInfo info(path);
        hash.addData(path.toUtf8());
        hash.addData(QByteArray::number(info.exists() ? info.size() : -1));
        hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return hash.result().toHex();
}

QByteArray OrdinaryWords::sortedWords() const
{
    // The pieces are one run of bytes and a table of where each word sits, so nothing of it is
    // left behind in small blocks of the heap.
    QByteArray text;
    for (const QString& path : m_paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        text += lowered(file.readAll());
        text += '\n';
    }
    // Each word's first eight bytes as a number in byte order: most comparisons end there,
    // without reaching into the text at a far place.
    struct Span
    {
        quint64 head = 0;
        qsizetype start = 0;
        qsizetype length = 0;
    };
    std::vector<Span> spans;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        if (end > start) {
            Span span { 0, start, end - start };
            for (qsizetype i = 0; i < 8; ++i)
                span.head = (span.head << 8)
                    | (i < span.length ? quint64(uchar(text.at(start + i))) : quint64(0));
            spans.push_back(span);
        }
        start = end + 1;
    }
    const auto view = [&](const Span& span) {
        return QByteArrayView(text.constData() + span.start, span.length);
    };
    std::sort(spans.begin(), spans.end(), [&](const Span& a, const Span& b) {
        if (a.head != b.head)
            return a.head < b.head;
        return view(a).compare(view(b)) < 0;
    });
    spans.erase(std::unique(spans.begin(), spans.end(),
                    [&](const Span& a, const Span& b) { return view(a) == view(b); }),
        spans.end());
    QByteArray words;
    qsizetype length = 0;
    for (const Span& span : spans)
        length += span.length + 1;
    words.reserve(length);
    for (const Span& span : spans) {
        words += view(span);
        words += '\n';
    }
    return words;
}

bool OrdinaryWords::mapCache(const QByteArray& key)
{
    auto file = std::make_unique<QFile>(cacheFile());
    if (!file->open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file->peek(kLongestHeader);
    const qsizetype newline = head.indexOf('\n');
    if (newline < 0 || !head.startsWith(kMark))
        return false;
    const QList<QByteArray> fields = head.left(newline).mid(qsizetype(sizeof kMark) - 1).split(' ');
    bool numeric = false;
    const qsizetype length = fields.size() == 2 ? fields[1].toLongLong(&numeric) : -1;
    if (!numeric || fields[0] != key || file->size() != newline + 1 + length)
        return false;
    if (length == 0)
        return true;
    const uchar* data = file->map(newline + 1, length);
    if (!data || data[length - 1] != '\n')
        return false;
    std::lock_guard guard(m_lock);
    m_words = QByteArrayView(reinterpret_cast<const char*>(data), length);
    m_file = std::move(file);
    return true;
}

void OrdinaryWords::build(const QByteArray& key)
{
    QByteArray words = sortedWords();
    QDir().mkpath(m_cacheFolder);
    QSaveFile out(cacheFile());
    const bool written = openToSave(out)
        && out.write(kMark + key + ' ' + QByteArray::number(words.size()) + '\n') > 0
        && out.write(words) == words.size() && out.commit();
    if (!written || !mapCache(key)) {
        std::lock_guard guard(m_lock);
        m_inMemory = std::move(words);
        m_words = m_inMemory;
    }
}

void OrdinaryWords::load()
{
    // Lookups meanwhile answer "unknown" at once rather than wait for the lists.
    std::lock_guard loading(m_loadLock);
    {
        std::lock_guard guard(m_lock);
        if (m_loaded)
            return;
    }
    const QByteArray key = sourceKey();
    if (!mapCache(key)) {
        build(key);
#if defined(__GLIBC__)
        // The build's pieces are freed, but glibc keeps their pages in this thread's arena.
        malloc_trim(0);
#endif
    }
    std::lock_guard guard(m_lock);
    m_loaded = true;
}

bool OrdinaryWords::contains(const QString& word) const
{
    QByteArrayView words;
    {
        std::lock_guard guard(m_lock);
        if (!m_loaded)
            return false;
        words = m_words;
    }
    const auto has = [&](const QString& form) { return hasLine(words, form.toUtf8()); };
    QString x = word.toLower();
    x.replace(QChar(0x2019), QLatin1Char('\''));
    if (has(x))
        return true;
    if (x.endsWith(QLatin1String("'s")) && has(x.chopped(2)))
        return true;
    static const char* suffixes[] = { "ies", "es", "s", "ed", "ing", "er", "ers" };
    for (const char* suffix : suffixes) {
        const QLatin1String ending(suffix);
        if (!x.endsWith(ending) || x.size() < ending.size() + 2)
            continue;
        const QString stem = x.chopped(ending.size());
        if (has(stem) || has(stem + QLatin1Char('e')))
            return true;
        if (ending == QLatin1String("ies") && has(stem + QLatin1Char('y')))
            return true;
        if (stem.size() >= 2 && stem.at(stem.size() - 1) == stem.at(stem.size() - 2)
            && has(stem.chopped(1)))
            return true;
    }
    return false;
}

} // namespace lumavert
