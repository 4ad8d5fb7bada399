#include "app/settings/AdvancedOverrides.h"
#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsModule.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsWindowController.h"
#include "app/ui/AppearanceMode.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The window's pane on the tabs that hold groups, light and dark, with no QML warning; the
// selected tab's groups show and the others' do not. With LUMAVERT_SCREENSHOT_DIR set, each
// is saved there for a person to look at.
TEST(SettingsViewTest, TabsDrawLightAndDark)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const QString tab : { "general", "account", "advanced" }) {
            SCOPED_TRACE(tab.toStdString());
            SettingsPane pane(std::nullopt, false);
            pane.appear();
            pane.selectTab(tab);
            GeminiKeySection key(true);
            AdvancedOverrides overrides(true);
            auto harness = makeHarness(QSize(760, 640));
            SettingsModule::prepare(harness.engine());
            auto* context = harness.engine().rootContext();
            context->setContextProperty(QStringLiteral("settingsPane"), &pane);
            context->setContextProperty(QStringLiteral("keyGroupSection"), &key);
            context->setContextProperty(QStringLiteral("advanced"), &overrides);
            ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Settings\n"
                                     "SettingsView { width: 760; height: 640; pane: settingsPane;"
                                     " keySection: keyGroupSection; overrides: advanced }\n"));
            EXPECT_EQ(harness.find(QStringLiteral("geminiGroup"))->isVisible(), tab == "account");
            EXPECT_EQ(
                harness.find(QStringLiteral("advancedGroup"))->isVisible(), tab == "advanced");
            EXPECT_TRUE(harness.find(QStringLiteral("tab-") + tab)->isVisible());
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                harness.grab().save(
                    QDir(shots).filePath(QStringLiteral("settings-%1-%2.png")
                                             .arg(tab, AppearanceModes::rawValue(mode))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

// show() lands a turn later, so the word given twice still brings its tab back; no word is
// General. The window's title follows the tab.
TEST(SettingsWindowControllerTest, ShowLandsOnAnchorEachTime)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    sharedStore();
    auto& controller = SettingsWindowController::shared();
    SettingsWindowController::show(QStringLiteral("microphone"));
    QCoreApplication::processEvents();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.pane().tab(), SettingsTab::dictation);
    EXPECT_EQ(controller.window()->title(), "Dictation");
    controller.pane().selectTab(QStringLiteral("privacy"));
    SettingsWindowController::show(QStringLiteral("microphone"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.pane().tab(), SettingsTab::dictation);
    SettingsWindowController::show(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.pane().tab(), SettingsTab::general);
    SettingsWindowController::show(QStringLiteral("endpoint"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.pane().tab(), SettingsTab::advanced);
    EXPECT_TRUE(controller.pane().advancedExpanded());
    controller.window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
    UserDefaultsBackend::install(nullptr);
}

} // namespace
} // namespace lumavert
