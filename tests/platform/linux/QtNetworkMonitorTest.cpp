#include "platform/linux/QtNetworkMonitor.h"
#include "tests/support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace lumavert {
namespace {

using Path = NetworkMonitor::PathStatus;

// Whatever the machine's network, the monitor reports once soon after it starts, on the main
// thread; with no backend that can tell, it says the network is usable so waiting work runs.
TEST(QtNetworkMonitorTest, ReportsOnceAfterStart)
{
    QtNetworkMonitor monitor;
    std::vector<Path> seen;
    Qt::HANDLE reportingThread = nullptr;
    QObject::connect(&monitor, &NetworkMonitor::pathUpdated, [&](Path status) {
        seen.push_back(status);
        reportingThread = QThread::currentThreadId();
    });
    monitor.start();
    EXPECT_TRUE(seen.empty()); // never from inside start()
    ASSERT_TRUE(test::spinUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(reportingThread, QThread::currentThreadId());
    if (!monitor.hasBackend()) {
        EXPECT_EQ(seen, std::vector<Path> { Path::satisfied });
    }
}

} // namespace
} // namespace lumavert
