#include "platform/linux/X11Workspace.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

#include <limits>

namespace lumavert {
namespace {

TEST(X11WorkspaceProcessName, NamesARunningProcessAndNothingElse)
{
    X11Workspace workspace;
    // The kernel keeps the first 15 bytes of the executable's name.
    const QByteArray own = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    EXPECT_EQ(workspace.processName(qint32(getpid())), own.left(15));
    EXPECT_FALSE(workspace.processName(qint32(getpid())).endsWith('\n'));
    for (const qint32 pid : { 0, -1, std::numeric_limits<qint32>::max() })
        EXPECT_TRUE(workspace.processName(pid).isEmpty()) << pid;
}

} // namespace
} // namespace lumavert
