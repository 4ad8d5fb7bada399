#include "app/settings/AdvancedOverrides.h"
#include "app/settings/SettingsModule.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The Advanced card closed and open (with a refused endpoint), light and dark, with no QML
// warning. With LUMAVERT_SCREENSHOT_DIR set, each is saved there for a person to look at.
TEST(AdvancedGroupViewTest, ClosedAndOpenDrawLightAndDark)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const bool open : { false, true }) {
            SCOPED_TRACE(open ? "open" : "closed");
            SettingsStore().setEndpointOverride(open
                    ? std::optional<QString>(QStringLiteral("http://proxy.example.com"))
                    : std::nullopt);
            AdvancedOverrides overrides;
            ASSERT_EQ(overrides.expanded(), open);
            auto harness = makeHarness(QSize(600, 380));
            SettingsModule::prepare(harness.engine());
            harness.engine().rootContext()->setContextProperty(
                QStringLiteral("advanced"), &overrides);
            ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Settings\n"
                                     "AdvancedGroup { width: 560; overrides: advanced }\n"));
            EXPECT_EQ(harness.find(QStringLiteral("fields"))->isVisible(), open);
            if (open) {
                auto* endpoint = harness.find(QStringLiteral("endpoint"));
                EXPECT_TRUE(harness.findIn(endpoint, QStringLiteral("warning"))->isVisible());
                auto* model = harness.find(QStringLiteral("transcribeModel"));
                EXPECT_FALSE(harness.findIn(model, QStringLiteral("warning"))->isVisible());
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                harness.grab().save(QDir(shots).filePath(
                    QStringLiteral("settings-advanced-%1-%2.png")
                        .arg(open ? "open" : "closed", AppearanceModes::rawValue(mode))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

} // namespace
} // namespace lumavert
