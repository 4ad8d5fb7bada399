#pragma once

#include "app/library/HistoryPageModel.h"

#include <QCoreApplication>

#include <functional>
#include <mutex>
#include <vector>

namespace lumavert::test {

// Records kept in memory; a query can be made to fail and deletes to be refused.
class FakeHistorySource final : public HistorySource
{
public:
    std::optional<std::vector<DictationRecord>> records(
        const std::optional<QString>& search, int limit) override
    {
        std::lock_guard lock(mutex);
        searches.push_back(search.value_or(QString()));
        if (failQuery)
            return std::nullopt;
        std::vector<DictationRecord> found;
        const QString needle = search.value_or(QString()).trimmed();
        for (const DictationRecord& record : stored) {
            if (int(found.size()) >= limit)
                break;
            if (needle.isEmpty() || record.text().contains(needle, Qt::CaseInsensitive))
                found.push_back(record);
        }
        return found;
    }
    std::vector<ActivitySample> samples() override
    {
        std::lock_guard lock(mutex);
        ++sampleReads;
        return {};
    }
    bool remove(const QString& id) override
    {
        std::lock_guard lock(mutex);
        removed.push_back(id);
        if (refuseRemove)
            return false;
        std::erase_if(stored, [&](const DictationRecord& r) { return r.id == id; });
        return true;
    }
    HotkeyKey hotkeyKey() override { return key; }
    qint64 audioRetentionDays() override { return retentionDays; }

    std::mutex mutex;
    std::vector<DictationRecord> stored;
    std::vector<QString> searches;
    std::vector<QString> removed;
    int sampleReads = 0;
    bool failQuery = false;
    bool refuseRemove = false;
    HotkeyKey key = HotkeyKey::rightControl;
    qint64 retentionDays = 7;
};

// Keeps each load's work until the test runs it, in any order.
class ManualJobs final : public HistoryJobs
{
public:
    explicit ManualJobs(std::vector<std::function<void()>>* jobs)
        : m_jobs(jobs)
    {
    }
    void start(std::unique_ptr<QRunnable> job) override
    {
        m_jobs->push_back([job = std::shared_ptr<QRunnable>(std::move(job))] { job->run(); });
    }

private:
    std::vector<std::function<void()>>* m_jobs;
};

inline DictationRecord dictation(const QString& id, const QString& text, const QDateTime& at,
    const QString& status = QStringLiteral("inserted"))
{
    DictationRecord r;
    r.id = id;
    r.folder = QStringLiteral("/nonexistent/") + id;
    r.startedAt = at;
    r.status = status;
    if (!text.isEmpty()) {
        r.rawTranscript = text;
        r.cleanedTranscript = text;
    }
    r.targetAppName = QStringLiteral("gedit");
    r.durationSeconds = 4;
    return r;
}

} // namespace lumavert::test
