#include "core/finishing/OrdinaryWords.h"

#include <QFile>

namespace lumavert {

OrdinaryWords::OrdinaryWords(QStringList paths)
    : m_paths(std::move(paths))
{
}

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

void OrdinaryWords::load()
{
    {
        std::lock_guard guard(m_lock);
        if (m_words)
            return;
    }
    QSet<QString> words;
    words.reserve(240000);
    for (const QString& path : m_paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            words.insert(line.toLower());
    }
    std::lock_guard guard(m_lock);
    m_words = std::move(words);
}

bool OrdinaryWords::contains(const QString& word) const
{
    std::lock_guard guard(m_lock);
    if (!m_words)
        return false;
    const QSet<QString>& words = *m_words;
    QString x = word.toLower();
    x.replace(QChar(0x2019), QLatin1Char('\''));
    if (words.contains(x))
        return true;
    if (x.endsWith(QLatin1String("'s")) && words.contains(x.chopped(2)))
        return true;
    static const char* suffixes[] = { "ies", "es", "s", "ed", "ing", "er", "ers" };
    for (const char* suffix : suffixes) {
        const QLatin1String ending(suffix);
        if (!x.endsWith(ending) || x.size() < ending.size() + 2)
            continue;
        const QString stem = x.chopped(ending.size());
        if (words.contains(stem) || words.contains(stem + QLatin1Char('e')))
            return true;
        if (ending == QLatin1String("ies") && words.contains(stem + QLatin1Char('y')))
            return true;
        if (stem.size() >= 2 && stem.at(stem.size() - 1) == stem.at(stem.size() - 2)
            && words.contains(stem.chopped(1)))
            return true;
    }
    return false;
}

} // namespace lumavert
