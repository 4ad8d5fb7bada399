#pragma once

#include "base/ContextHintSources.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace lumavert {

// Where each hint of the latest gathering was read, for the privacy receipts. Safe from any
// thread.
class HintSources
{
public:
    static HintSources& shared();

    // Replaces what was recorded; the first occurrence of a term wins.
    void record(const std::vector<ContextHints::Hint>& hints);
    // The source names ("field", "window", "calendar", "code", "title") of those of `terms`
    // that the latest gathering recorded.
    QHash<QString, QString> sources(const QStringList& terms) const;

private:
    mutable std::mutex m_lock;
    QHash<QString, QString> m_map;
};

} // namespace lumavert
