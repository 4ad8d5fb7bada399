#pragma once

#include "base/TextInserting.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lumavert::test {

// Records every insertion and answers a chosen outcome. With `holdInsert`, an insertion waits
// until release().
class FakeInserter final : public TextInserting
{
public:
    struct Call
    {
        QString text;
        DictationContext context;
    };
    InsertionOutcome outcome = InsertionOutcome::inserted;
    bool holdInsert = false;
    std::vector<Call> calls;
    // Called as the insertion starts, before anything else runs on the thread.
    std::function<void()> onInsert;

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext context) override
    {
        calls.push_back({ text, context });
        if (onInsert)
            onInsert();
        const InsertionOutcome answer = outcome;
        if (holdInsert) {
            m_held = std::make_shared<Gate>();
            Wait wait { m_held };
            co_await wait;
        }
        co_return answer;
    }

    bool hasHeldInsert() const { return m_held && !m_held->released; }
    void release()
    {
        if (auto held = std::exchange(m_held, nullptr)) {
            held->released = true;
            if (held->handle)
                std::exchange(held->handle, {}).resume();
        }
    }

private:
    struct Gate
    {
        std::coroutine_handle<> handle;
        bool released = false;
    };
    struct Wait
    {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return gate->released; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { gate->handle = handle; }
        void await_resume() const noexcept { }
    };
    std::shared_ptr<Gate> m_held;
};

} // namespace lumavert::test
