#include "core/input/FieldWrite.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace lumavert::test
