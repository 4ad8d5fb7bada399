#pragma once

#include "app/meetings/ImportQueue.h"
#include "platform/Clock.h"

#include <algorithm>
#include <vector>

namespace lumavert {

// The import queue as its callers see it: remembers what it was asked and imports nothing.
class RecordingImportQueue final : public ImportQueue
{
public:
    explicit RecordingImportQueue(Clock& clock = Clock::system())
        : ImportQueue(clock, nullptr)
    {
    }

    void enqueue(const QUuid& meeting) override
    {
        if (std::find(enqueued.begin(), enqueued.end(), meeting) == enqueued.end())
            enqueued.push_back(meeting);
        setStage(meeting, Stage::of(Stage::Case::waiting));
    }
    void cancel(const QUuid& meeting) override
    {
        std::erase(enqueued, meeting);
        setStage(meeting, std::nullopt);
    }
    void removeImportedCopy(const std::optional<QString>& path) override
    {
        if (path)
            removedCopies.push_back(*path);
    }

    std::vector<QUuid> enqueued;
    std::vector<QString> removedCopies;
};

} // namespace lumavert
