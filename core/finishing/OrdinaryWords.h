#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace lumavert {

// Whether a word is an ordinary dictionary word or a common first name, from the system's word
// lists. Until load() has finished every word is unknown.
class OrdinaryWords
{
public:
    // The word lists read, in order; lists that are missing are skipped.
    explicit OrdinaryWords(QStringList paths = defaultPaths());

    static OrdinaryWords& shared();
    static QStringList defaultPaths();

    // Reads the lists once; cheap afterwards. Safe from any thread.
    void load();
    // Also knows plural, past, "-ing", "-er" and possessive forms of a listed word.
    bool contains(const QString& word) const;

private:
    QStringList m_paths;
    mutable std::mutex m_lock;
    std::optional<QSet<QString>> m_words;
};

} // namespace lumavert
