#include "platform/fake/FakeNetworkMonitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumavert {
namespace {

using Path = NetworkMonitor::PathStatus;

TEST(FakeNetworkMonitorTest, ReportsTheLastStatusAtStartThenEveryUpdate)
{
    FakeNetworkMonitor monitor(Path::unsatisfied);
    std::vector<Path> seen;
    QObject::connect(
        &monitor, &NetworkMonitor::pathUpdated, [&](Path status) { seen.push_back(status); });
    monitor.update(Path::satisfied); // before start: remembered only
    EXPECT_TRUE(seen.empty());

    monitor.start();
    monitor.update(Path::satisfied);
    monitor.update(Path::unsatisfied);
    EXPECT_EQ(seen, (std::vector<Path> { Path::satisfied, Path::satisfied, Path::unsatisfied }));
}

TEST(FakeNetworkMonitorTest, WithoutAnInitialStatusStartReportsNothing)
{
    FakeNetworkMonitor monitor(std::nullopt);
    int reports = 0;
    QObject::connect(&monitor, &NetworkMonitor::pathUpdated, [&](Path) { ++reports; });
    monitor.start();
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(monitor.isStarted());
}

} // namespace
} // namespace lumavert
