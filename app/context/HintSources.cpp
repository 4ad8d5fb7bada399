#include "app/context/HintSources.h"

namespace lumavert {

HintSources& HintSources::shared()
{
    static HintSources sources;
    return sources;
}

void HintSources::record(const std::vector<ContextHints::Hint>& hints)
{
    QHash<QString, QString> map;
    for (const auto& hint : hints) {
        if (!map.contains(hint.term))
            map.insert(hint.term, ContextHints::rawValue(hint.source));
    }
    std::lock_guard lock(m_lock);
    m_map = std::move(map);
}

QHash<QString, QString> HintSources::sources(const QStringList& terms) const
{
    std::lock_guard lock(m_lock);
    QHash<QString, QString> found;
    for (const QString& term : terms) {
        if (const auto it = m_map.constFind(term); it != m_map.cend())
            found.insert(term, *it);
    }
    return found;
}

} // namespace lumavert
