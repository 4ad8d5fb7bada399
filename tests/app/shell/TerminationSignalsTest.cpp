#include "app/shell/TerminationSignals.h"

#include "tests/support/TestSupport.h"

#include <csignal>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(TerminationSignals, EachEndingSignalArrivesOnTheEventLoopAndNothingElse)
{
    QList<int> received;
    TerminationSignals handler;
    QObject::connect(
        &handler, &TerminationSignals::received, [&](int signal) { received << signal; });
    ASSERT_TRUE(handler.isInstalled());

    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        received.clear();
        ASSERT_EQ(::raise(signal), 0);
        // The handler only notes it; the call comes from the event loop.
        EXPECT_TRUE(received.isEmpty());
        ASSERT_TRUE(test::spinUntil([&] { return !received.isEmpty(); }, 2000)) << signal;
        EXPECT_EQ(received, QList<int> { signal });
    }

    // A second handler in the same process stays out of the way of the first.
    TerminationSignals second;
    EXPECT_FALSE(second.isInstalled());
    received.clear();
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(test::spinUntil([&] { return !received.isEmpty(); }, 2000));
}

} // namespace
} // namespace lumavert
