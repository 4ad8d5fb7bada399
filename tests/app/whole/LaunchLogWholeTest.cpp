#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

// Lines that say something is wrong with the program itself: a view reading what is gone, or
// (in a second launch, which only hands over its arguments) a seam used with no backend.
const QRegularExpression kViewFault(
    QStringLiteral("TypeError|ReferenceError|Cannot read property"));
const QRegularExpression kSeamFault(QStringLiteral("installed — using one that does nothing"));

std::string faults(const QString& log, bool seams)
{
    QStringList lines;
    for (const QString& line : log.split(u'\n'))
        if (kViewFault.match(line).hasMatch() || (seams && kSeamFault.match(line).hasMatch()))
            lines.append(line);
    return lines.join(u'\n').toStdString();
}

using LaunchLogWholeTest = WholeAppTest;

// Second launches that open the main and the settings window, and a quit with both open: none
// of the processes logs a fault of the program.
TEST_F(LaunchLogWholeTest, SecondLaunchesAndAQuitWithWindowsOpenLogNoFault)
{
    auto app = launch();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    for (const QStringList& arguments :
        { QStringList {}, QStringList { QStringLiteral("lumavertmac://settings") } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const qsizetype windows = tree.windows().size();
        LumavertProcess second(*m_home, arguments);
        ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
        EXPECT_TRUE(second.exitedCleanly());
        EXPECT_EQ(faults(second.log(), true), "");
        EXPECT_TRUE(spinUntil([&] { return tree.windows().size() == windows + 1; }, 20000));
    }
    ASSERT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
    EXPECT_EQ(faults(app->log(), false), "");
}

} // namespace
} // namespace lumavert::test
