#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QFile;

namespace lumavert {

// Whether a word is an ordinary dictionary word or a common first name, from the system's word
// lists. Until load() has finished every word is unknown.
//
// The lists are kept off the heap: load() writes their words, lower-cased, sorted and without
// repeats, to a file in the cache folder and maps it; a lookup is a binary search over its lines,
// touching a few pages. The file is rebuilt when a list's size or time changes or it is damaged;
// where it cannot be written the sorted words stay in one block of memory.
class OrdinaryWords
{
public:
    // The word lists read, in order; lists that are missing are skipped.
    explicit OrdinaryWords(QStringList paths = defaultPaths(), QString cacheFolder = {});
    ~OrdinaryWords();
    OrdinaryWords(const OrdinaryWords&) = delete;
    OrdinaryWords& operator=(const OrdinaryWords&) = delete;

    static OrdinaryWords& shared();
    static QStringList defaultPaths();
    static QString defaultCacheFolder();

    // Reads the lists once; cheap afterwards. Safe from any thread.
    void load();
    // Also knows plural, past, "-ing", "-er" and possessive forms of a listed word.
    bool contains(const QString& word) const;

    // The file load() keeps the sorted words in.
    QString cacheFile() const;

private:
    QByteArray sourceKey() const;
    bool mapCache(const QByteArray& key);
    void build(const QByteArray& key);
    QByteArray sortedWords() const;

    QStringList m_paths;
    QString m_cacheFolder;
    std::mutex m_loadLock;
    mutable std::mutex m_lock;
    bool m_loaded = false;
    std::unique_ptr<QFile> m_file;
    QByteArray m_inMemory;
    // Lines of lower-cased words in byte order, each ending in '\n'.
    QByteArrayView m_words;
};

} // namespace lumavert
