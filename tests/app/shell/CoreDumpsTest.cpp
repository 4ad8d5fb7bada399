#include "app/shell/CoreDumps.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumavert {
namespace {

struct Outcome
{
    int dumpable = -1;
    rlim_t soft = 1;
    rlim_t hard = 1;
};

// The choice holds for the whole process, so each case runs in a child of its own.
Outcome applyInChild(bool requested)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        CoreDumps::apply(requested);
        rlimit limit {};
        getrlimit(RLIMIT_CORE, &limit);
        const Outcome outcome { prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), limit.rlim_cur,
            limit.rlim_max };
        const bool written = write(fds[1], &outcome, sizeof outcome) == sizeof outcome;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    Outcome outcome;
    const bool read_ = read(fds[0], &outcome, sizeof outcome) == sizeof outcome;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return read_ ? outcome : Outcome {};
}

// Dumpable either way: the desktop portal refuses a caller whose /proc entries it cannot open.
TEST(CoreDumpsTest, OffUnlessAskedForThenUpToTheHardLimit)
{
    const Outcome off = applyInChild(false);
    EXPECT_EQ(off.dumpable, 1);
    EXPECT_EQ(off.soft, rlim_t(0));
    EXPECT_EQ(off.hard, rlim_t(0));

    rlimit ours {};
    ASSERT_EQ(getrlimit(RLIMIT_CORE, &ours), 0);
    const Outcome on = applyInChild(true);
    EXPECT_EQ(on.dumpable, 1);
    EXPECT_EQ(on.soft, ours.rlim_max);
    EXPECT_EQ(on.hard, ours.rlim_max);
}

} // namespace
} // namespace lumavert
