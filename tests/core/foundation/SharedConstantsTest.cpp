#include "base/Log.h"
#include "core/foundation/CoreResources.h"
#include "core/foundation/PermissionNames.h"
#include "core/foundation/PillTiming.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(Loggers, EveryCategoryIsUnderTheFixedSubsystem)
{
    const std::pair<const QLoggingCategory& (*)(), const char*> loggers[] = {
        { &Log::session, "session" },
        { &Log::hotkey, "hotkey" },
        { &Log::audio, "audio" },
        { &Log::transcription, "transcription" },
        { &Log::insertion, "insertion" },
        { &Log::history, "history" },
        { &Log::permissions, "permissions" },
        { &Log::ui, "ui" },
        { &Log::agent, "agent" },
        { &Log::flow, "flow" },
    };
    for (const auto& [logger, category] : loggers) {
        EXPECT_EQ(
            QString::fromLatin1(logger().categoryName()), QString("ai.lumavert.mac.") + category);
        EXPECT_EQ(&logger(), &logger()) << category;
    }
}

TEST(PermissionNames, PaneNameFollowsTheMajorVersion)
{
    EXPECT_EQ(PermissionNames::accessibilityPane(26), "Accessibility");
    EXPECT_EQ(PermissionNames::accessibilityShort(26), "Accessibility");
    EXPECT_EQ(PermissionNames::accessibilityPane(27), "Device Control and Data Access");
    EXPECT_EQ(PermissionNames::accessibilityShort(27), "Device Control");
    EXPECT_EQ(PermissionNames::accessibilityPane(), "Accessibility");
    EXPECT_EQ(PermissionNames::accessibilityShort(), "Accessibility");
}

TEST(PillTiming, HeldSecondsNeedsBothConditionsAndNeverGoesNegative)
{
    const QDateTime earlier = QDateTime::fromMSecsSinceEpoch(1'000'000, Qt::UTC);
    const QDateTime later = earlier.addMSecs(2500);
    EXPECT_DOUBLE_EQ(PillTiming::heldSeconds(true, true, later, earlier), 2.5);
    EXPECT_EQ(PillTiming::heldSeconds(true, false, later, earlier), 0);
    EXPECT_EQ(PillTiming::heldSeconds(false, true, later, earlier), 0);
    EXPECT_EQ(PillTiming::heldSeconds(true, true, earlier, later), 0);
    EXPECT_EQ(PillTiming::padded({ 0.3, 0.7 }), (std::pair<double, double> { 0.4, 0.7 }));
}

TEST(CoreResources, FirstCandidateHoldingTheBundleWins)
{
    QTemporaryDir main;
    QTemporaryDir library;
    QTemporaryDir own;
    const QStringList candidates { main.path(), library.path(), own.path() };
    EXPECT_EQ(CoreResources::findBundle(candidates), std::nullopt);

    const QString bundle = CoreResources::bundleName;
    ASSERT_TRUE(QDir(library.path()).mkpath(bundle));
    EXPECT_EQ(CoreResources::findBundle(candidates), library.path() + "/" + bundle);
    ASSERT_TRUE(QDir(own.path()).mkpath(bundle));
    EXPECT_EQ(CoreResources::findBundle(candidates), library.path() + "/" + bundle);
    ASSERT_TRUE(QDir(main.path()).mkpath(bundle));
    EXPECT_EQ(CoreResources::findBundle(candidates), main.path() + "/" + bundle);
    // A plain file of that name is not a bundle.
    QTemporaryDir file;
    QFile plain(file.filePath(bundle));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(CoreResources::findBundle({ file.path() }), std::nullopt);
}

} // namespace
} // namespace lumavert
