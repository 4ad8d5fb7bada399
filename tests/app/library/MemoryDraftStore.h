#pragma once

#include "core/history/DraftStore.h"
#include "core/history/DraftText.h"

#include <QUuid>

#include <algorithm>
#include <map>
#include <vector>

namespace lumavert::test {

// Keeps the drafts in memory and counts what reaches it; `failing` makes every write fail.
class MemoryDraftStore final : public DraftStoring
{
public:
    std::vector<Draft> loadAll() const override
    {
        std::vector<Draft> all;
        for (const auto& [id, draft] : files)
            all.push_back(draft);
        std::stable_sort(all.begin(), all.end(),
            [](const Draft& a, const Draft& b) { return a.updated > b.updated; });
        return all;
    }
    bool save(const Draft& draft) const override
    {
        writes.push_back(draft);
        if (failing)
            return false;
        if (DraftText::isBlank(draft))
            files.erase(draft.id);
        else
            files[draft.id] = draft;
        return true;
    }
    void remove(const QUuid& id) const override
    {
        removals.push_back(id);
        files.erase(id);
    }

    mutable std::map<QUuid, Draft> files;
    mutable std::vector<Draft> writes;
    mutable std::vector<QUuid> removals;
    bool failing = false;
};

} // namespace lumavert::test
