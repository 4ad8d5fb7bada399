#include "core/input/FieldWrite.h"

#include "platform/fake/FakeClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert::test {
namespace {

using Seen = FieldWrite::Seen;

// What a field holds after a write tells whether the write is in: a field that kept its text,
// even where the text written matches what follows the caret, is not one that took it.
TEST(FieldWrite, whatTheFieldHoldsTellsHowTheWriteEnded)
{
    struct Case
    {
        const char* name;
        FieldWrite::Expected expected;
        std::optional<QString> after;
        Seen seen;
    };
    const Case cases[] = {
        { "in at the caret", { "Hello ", { 6, 0 }, "world" }, "Hello world", Seen::holds },
        { "in over the selection", { "Say hello to all.", { 4, 5 }, "HELLO" }, "Say HELLO to all.",
            Seen::holds },
        { "the selection written as it was", { "Say hello", { 4, 5 }, "hello" }, "Say hello",
            Seen::holds },
        { "kept its text", { "Hello ", { 6, 0 }, "world" }, "Hello ", Seen::unchanged },
        { "kept its text, which the write matches after the caret", { "xa", { 1, 0 }, "a" }, "xa",
            Seen::unchanged },
        { "deleted the selection and took nothing", { "Say hello to all.", { 4, 5 }, "HELLO" },
            "Say  to all.", Seen::deletedOnly },
        { "in, and the user typed meanwhile", { "Hello ", { 6, 0 }, "world" }, "Hello world!",
            Seen::holds },
        { "took it reshaped", { "a", { 1, 0 }, "b\nc" }, "ab c", Seen::changed },
        { "can't be read", { "Hello ", { 6, 0 }, "world" }, std::nullopt, Seen::unreadable },
        { "a range past the end is clamped", { "Hi", { 5, 3 }, "!" }, "Hi!", Seen::holds },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldWrite::judge(c.expected, c.after), c.seen);
    }
}

// A page that keeps changing elsewhere tells of a change at every read: the check still ends
// at its bound, with the read that decides.
class BusyPage final : public Accessibility
{
public:
    std::optional<Element> focusedElement(Timeout) override { return std::nullopt; }
    std::optional<qint32> processID(const Element&, Timeout) override { return std::nullopt; }
    std::optional<Role> role(const Element&, Timeout) override { return std::nullopt; }
    std::optional<bool> isEditable(const Element&, Timeout) override { return std::nullopt; }
    std::optional<QString> value(const Element&, Timeout) override
    {
        ++reads;
        if (onChange)
            onChange();
        return QStringLiteral("Hello ");
    }
    std::optional<Range> selectedRange(const Element&, Timeout) override { return std::nullopt; }
    bool canSetSelectedText(const Element&, Timeout) override { return true; }
    bool setSelectedText(const Element&, const QString&, Timeout) override { return true; }
    TextChangeWatch watchTextChanges(const Element&, std::function<void()> told) override
    {
        onChange = std::move(told);
        return std::make_shared<int>(0);
    }

    std::function<void()> onChange;
    int reads = 0;
};

TEST(FieldWrite, aFieldThatKeepsChangingEndsAtTheBound)
{
    BusyPage page;
    FakeClock clock;
    FieldWrite write(page, clock, { QStringLiteral("page"), QStringLiteral("/doc") },
        { QStringLiteral("Hello "), { 6, 0 }, QStringLiteral("world") },
        std::chrono::milliseconds(100));
    auto task = write.settle();
    for (int step = 0; step < 200 && !task.isReady(); ++step) {
        QCoreApplication::processEvents();
        clock.advance(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(std::move(task)), Seen::unchanged);
    EXPECT_LE(clock.monotonicMs(), FieldWrite::settleBound.count() + FieldWrite::frame.count());
}

} // namespace
} // namespace lumavert::test
