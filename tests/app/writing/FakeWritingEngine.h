#pragma once

#include "core/cloud/WritingBackend.h"
#include "platform/fake/FakeClock.h"

#include <chrono>
#include <deque>
#include <vector>

namespace lumavert::test {

// Answers each request after a delay on the fake clock, from a queue of answers.
class FakeWritingEngine final : public WritingBackend
{
public:
    explicit FakeWritingEngine(FakeClock& clock)
        : m_clock(clock)
    {
    }

    QCoro::Task<TextModel::Result> run(
        WritingRequest request, std::optional<QString> target, TextModel::Call call) override
    {
        requests.push_back(request);
        targets.push_back(target);
        TextModel::Result answer
            = answers.empty() ? TextModel::Result(QStringLiteral("done")) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (!co_await m_clock.sleep(delay, call.cancel))
            co_return tl::unexpected(WritingToolsError(WritingToolsError::Case::other));
        co_return answer;
    }
    QCoro::Task<bool> supportsAllTools() override { co_return true; }

    std::vector<WritingRequest> requests;
    std::vector<std::optional<QString>> targets;
    std::deque<TextModel::Result> answers;
    std::chrono::milliseconds delay = std::chrono::milliseconds(100);

private:
    FakeClock& m_clock;
};

} // namespace lumavert::test
