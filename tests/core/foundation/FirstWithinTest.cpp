#include "core/foundation/FirstWithin.h"

#include "platform/fake/FakeClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace lumavert;

namespace {

// Awaits a race and keeps its answer for the test to read.
class Waiting
{
public:
    explicit Waiting(QCoro::Task<std::optional<int>>&& race)
        : m_answer(std::make_shared<std::optional<std::optional<int>>>())
    {
        m_task = run(std::move(race), m_answer);
    }
    bool done() const { return m_answer->has_value(); }
    std::optional<int> answer() const { return **m_answer; }

private:
    static QCoro::Task<void> run(QCoro::Task<std::optional<int>> race,
        std::shared_ptr<std::optional<std::optional<int>>> answer)
    {
        answer->emplace(co_await race);
    }
    std::shared_ptr<std::optional<std::optional<int>>> m_answer;
    QCoro::Task<void> m_task;
};

QCoro::Task<int> answerNow()
{
    co_return 7;
}

// What the raced operation saw.
struct Seen
{
    bool started = false;
    bool cancelled = false;
    bool returned = false;
};

class FirstWithinTest : public ::testing::Test
{
protected:
    void pass(qint64 ms)
    {
        for (qint64 step = 0; step < ms; step += 100) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(100));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Works for `workMs`, then on for `lingerMs` more even when stopped, and answers 42.
    auto slowOperation(qint64 workMs, qint64 lingerMs)
    {
        auto seen = this->seen;
        FakeClock* fake = &clock;
        return [seen, fake, workMs, lingerMs](CancelToken token) -> QCoro::Task<int> {
            return work(seen, fake, workMs, lingerMs, token);
        };
    }

    static QCoro::Task<int> work(std::shared_ptr<Seen> seen, FakeClock* fake, qint64 workMs,
        qint64 lingerMs, CancelToken token)
    {
        seen->started = true;
        auto working = fake->sleep(std::chrono::milliseconds(workMs), token);
        co_await working;
        seen->cancelled = token.isCancelled();
        if (lingerMs > 0) {
            auto lingering = fake->sleep(std::chrono::milliseconds(lingerMs));
            co_await lingering;
        }
        seen->returned = true;
        co_return 42;
    }

    FakeClock clock;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
};

} // namespace

TEST_F(FirstWithinTest, AnAnswerInTimeWinsAndStopsTheTimer)
{
    Waiting race(firstWithin<int>(clock, 15, slowOperation(2000, 0)));
    pass(1900);
    EXPECT_FALSE(race.done());
    pass(200);

    ASSERT_TRUE(race.done());
    EXPECT_EQ(race.answer(), std::optional(42));
    EXPECT_FALSE(seen->cancelled);
    pass(100);
    EXPECT_EQ(clock.pendingSleepers(), 0) << "the fifteen-second sleep was left running";
}

TEST_F(FirstWithinTest, WhenTheTimeRunsOutTheOperationIsStoppedAndAwaited)
{
    // The operation would take 16 s; once stopped it still needs 1 s to wind down.
    Waiting race(firstWithin<int>(clock, 15, slowOperation(16000, 1000)));
    pass(14900);
    EXPECT_FALSE(seen->cancelled);
    pass(300);
    EXPECT_TRUE(seen->cancelled);
    EXPECT_FALSE(race.done()) << "answered before the stopped operation returned";

    pass(1000);
    ASSERT_TRUE(seen->returned);
    ASSERT_TRUE(race.done());
    EXPECT_EQ(race.answer(), std::nullopt) << "the late value must not win";
}

TEST_F(FirstWithinTest, AnOperationThatAnswersAtOnceWinsEvenWithNoTime)
{
    struct Case
    {
        const char* name;
        double seconds;
    };
    for (const Case& c : { Case { "fifteen seconds", 15.0 }, Case { "no time", 0.0 } }) {
        SCOPED_TRACE(c.name);
        auto immediate = [](CancelToken) -> QCoro::Task<int> { return answerNow(); };
        Waiting race(firstWithin<int>(clock, c.seconds, immediate));
        pass(100);
        ASSERT_TRUE(race.done());
        EXPECT_EQ(race.answer(), std::optional(7));
    }
}

TEST_F(FirstWithinTest, CancellingTheWaiterStopsBothAtOnce)
{
    CancelToken cancel;
    Waiting race(firstWithin<int>(clock, 15, slowOperation(16000, 0), cancel));
    pass(1000);
    cancel.cancel();
    pass(100);

    EXPECT_TRUE(seen->cancelled);
    EXPECT_TRUE(seen->returned);
    EXPECT_TRUE(race.done());
    EXPECT_EQ(clock.pendingSleepers(), 0);
}
