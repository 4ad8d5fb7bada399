#pragma once

#include "base/TranscriptionServicing.h"
#include "core/history/SendLedger.h"

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace lumavert::test {

// Answers transcriptions from a script, in order, and records each call. Each call notes one
// upload in the scope's ledger, as a real service would. With `holdCalls`, a call waits until
// release() so a test can act while it is in flight.
class FakeTranscriptionService final : public TranscriptionServicing
{
public:
    struct Call
    {
        QString audioPath;
        double durationSeconds = 0;
        DictationContext context;
        bool ledgerBound = false;
    };

    std::deque<TranscriptionOutcome> script;
    // Given when the script has run out.
    TranscriptionOutcome fallback
        = tl::make_unexpected(TranscriptionFailure(TranscriptionError::offline()));
    std::vector<Call> calls;
    bool holdCalls = false;

    static TranscriptionOutcome success(const QString& raw, const QString& cleaned,
        const QString& model = QStringLiteral("fake-model"))
    {
        return TranscriptionResult { raw, cleaned, model, std::nullopt };
    }
    static TranscriptionOutcome failure(const TranscriptionError& error)
    {
        return tl::make_unexpected(TranscriptionFailure(error));
    }
    static TranscriptionOutcome otherFailure(const QString& description)
    {
        return tl::make_unexpected(TranscriptionFailure(OtherTranscriptionFailure { description }));
    }

    bool hasHeldCall() const { return m_held && !m_held->released; }
    void release()
    {
        if (auto held = std::exchange(m_held, nullptr)) {
            held->released = true;
            if (held->handle)
                std::exchange(held->handle, {}).resume();
        }
    }

    QCoro::Task<TranscriptionOutcome> transcribe(QString audioPath, double durationSeconds,
        DictationContext context, SendScope scope, CancelToken) override
    {
        calls.push_back({ audioPath, durationSeconds, context, scope.isBound() });
        SendLedger::noteTranscription(scope, SentItem::Kind::audioUpload,
            QStringLiteral("generativelanguage.googleapis.com"), QStringLiteral("fake-model"), 0, 0,
            {});
        TranscriptionOutcome outcome = fallback;
        if (!script.empty()) {
            outcome = script.front();
            script.pop_front();
        }
        if (holdCalls) {
            m_held = std::make_shared<Gate>();
            Wait wait { m_held }; // a local: some compilers mishandle temporaries in co_await
            co_await wait;
        }
        co_return outcome;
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
