#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <vector>

namespace lumavert {

// The queue that transcribes and writes notes for files brought in, as the meeting controller
// uses it: it queues interrupted imports again and shows the last steps of a recording's
// notes (matching and naming the speakers) in the meetings list.
class ImportQueue : public QObject
{
    Q_OBJECT
public:
    struct Stage
    {
        enum class Case { transcribing, waiting, reading, matching, naming, writing };
        Case value = Case::waiting;
        // Only for `transcribing`.
        int done = 0;
        int total = 0;
        bool operator==(const Stage&) const = default;

        static Stage of(Case value) { return { value, 0, 0 }; }
        static Stage transcribing(int done, int total)
        {
            return { Case::transcribing, done, total };
        }
    };

    using QObject::QObject;

    // Nothing when the meeting already runs or waits.
    virtual void enqueue(const QUuid& meeting) = 0;
    virtual void cancel(const QUuid& meeting) = 0;

    const QHash<QUuid, Stage>& finishing() const { return m_finishing; }
    // None removes the meeting's entry.
    void setFinishing(const QUuid& meeting, std::optional<Stage> stage)
    {
        if (stage)
            m_finishing.insert(meeting, *stage);
        else if (!m_finishing.remove(meeting))
            return;
        emit finishingChanged();
    }

    // Removes the folder holding an imported copy when the path lies strictly inside the
    // imports folder; nothing for any other path.
    virtual void removeImportedCopy(const std::optional<QString>& path) = 0;

signals:
    void finishingChanged();

private:
    QHash<QUuid, Stage> m_finishing;
};

// Until imports are built: remembers what it was asked and imports nothing.
class StandInImportQueue final : public ImportQueue
{
public:
    using ImportQueue::ImportQueue;

    void enqueue(const QUuid& meeting) override
    {
        if (std::find(enqueued.begin(), enqueued.end(), meeting) == enqueued.end())
            enqueued.push_back(meeting);
        setFinishing(meeting, Stage::of(Stage::Case::waiting));
    }
    void cancel(const QUuid& meeting) override
    {
        std::erase(enqueued, meeting);
        setFinishing(meeting, std::nullopt);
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
