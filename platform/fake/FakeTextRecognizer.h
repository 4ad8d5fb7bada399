#pragma once

#include "platform/TextRecognizer.h"

#include <QSize>

#include <functional>
#include <mutex>
#include <vector>

namespace lumavert {

// Answers every picture with the lines a test set, and remembers what it was asked.
class FakeTextRecognizer final : public TextRecognizer
{
public:
    struct Call
    {
        QSize size;
        bool arabicScript = false;
        bool operator==(const Call&) const = default;
    };

    void setLines(QList<Line> lines)
    {
        std::lock_guard lock(m_mutex);
        m_lines = std::move(lines);
    }
    std::vector<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    // Runs inside every reading, on its thread, before the lines are given: a test reports
    // progress here, or holds the reading until it is stopped.
    std::function<void(const Watch&)> whileReading;

    QList<Line> lines(const QImage& image, bool arabicScript, const Watch& watch) const override
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back({ image.size(), arabicScript });
        }
        if (whileReading)
            whileReading(watch);
        if (watch.stopped && watch.stopped())
            return {};
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    mutable std::vector<Call> m_calls;
};

} // namespace lumavert
