#pragma once

#include "platform/TextRecognizer.h"

#include <QSize>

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

    QList<Line> lines(const QImage& image, bool arabicScript) const override
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back({ image.size(), arabicScript });
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QList<Line> m_lines;
    mutable std::vector<Call> m_calls;
};

} // namespace lumavert
