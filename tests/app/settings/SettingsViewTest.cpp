#include "app/dictation/KeyboardShortcuts.h"
#include "app/settings/AdvancedOverrides.h"
#include "app/settings/GeminiKeySection.h"
#include "app/settings/SettingsModule.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsWindowController.h"
#include "app/ui/AppearanceMode.h"
#include "core/finishing/ContextHintsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

// The window's pane on every tab, light and dark, with no QML warning; the selected tab's
// groups show and the others' do not. With LUMAVERT_SCREENSHOT_DIR set, each is saved there
// (the whole column, however long) for a person to look at.
TEST(SettingsViewTest, TabsDrawLightAndDark)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    ContextHintsStore::block(QStringLiteral("Siobhán"));
    ContextHintsStore::block(QStringLiteral("Kubernetes"));
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    const std::map<QString, QStringList> groups {
        { "general", { "healthHeader", "generalGroup", "appearance", "aboutGroup" } },
        { "dictation", { "dictationGroup", "microphoneGroup", "soundsGroup" } },
        { "meetings", { "meetingsTab" } },
        { "shortcuts", { "shortcutsTab" } },
        { "account", { "geminiGroup" } },
        { "privacy", { "privacyGroup" } },
        { "advanced", { "askGroup", "advancedDictationGroup", "advancedGroup" } },
    };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const auto& [tab, shown] : groups) {
            SCOPED_TRACE(tab.toStdString());
            SettingsPane::Options options;
            options.isPreview = true;
            options.readPlatform = [] {
                SettingsValues::PlatformState state;
                state.microphone = QStringLiteral("Built-in Audio Analog Stereo");
                state.axTrusted = false;
                return state;
            };
            SettingsPane pane(std::nullopt, options);
            pane.appear();
            pane.selectTab(tab);
            GeminiKeySection key(true);
            AdvancedOverrides overrides(true);
            KeyboardShortcuts shortcuts;
            auto harness = makeHarness(QSize(760, 640));
            SettingsModule::prepare(harness.engine());
            auto* context = harness.engine().rootContext();
            context->setContextProperty(QStringLiteral("settingsPane"), &pane);
            context->setContextProperty(QStringLiteral("keyGroupSection"), &key);
            context->setContextProperty(QStringLiteral("advanced"), &overrides);
            context->setContextProperty(QStringLiteral("recorder"), &shortcuts);
            ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Settings\n"
                                     "SettingsView { width: 760; height: 640; pane: settingsPane;"
                                     " keySection: keyGroupSection; overrides: advanced;"
                                     " shortcuts: recorder }\n"));
            for (const auto& [other, names] : groups)
                for (const QString& name : names)
                    EXPECT_EQ(harness.find(name)->isVisible(), other == tab) << name.toStdString();
            EXPECT_TRUE(harness.find(QStringLiteral("tab-") + tab)->isVisible());
            if (tab == u"shortcuts") {
                harness.find(QStringLiteral("shortcutsTab"))->setProperty("moreExpanded", true);
                harness.settle();
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                // Tall enough for the whole column.
                auto* column = harness.find(QStringLiteral("groups"));
                harness.window().resize(760, int(std::max(640.0, column->height() + 160)));
                harness.root()->setHeight(harness.window().height());
                harness.settle();
                harness.grab().save(
                    QDir(shots).filePath(QStringLiteral("settings-%1-%2.png")
                                             .arg(tab, AppearanceModes::rawValue(mode))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

// The texts shown under `item`, in the visual tree's order.
QStringList shownTexts(QQuickItem* item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem* child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

// With the key tap failed, the setup card says the talk key isn't available and offers the
// fix, never "All set"; the Dictation tab says why and what to do instead, and tells the user
// to hold nothing. Saved as settings-keyunavailable-*.png with LUMAVERT_SCREENSHOT_DIR.
TEST(SettingsViewTest, ATalkKeyThatCantBeHadIsSaidWithWhatToDo)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const char* tab : { "general", "dictation" }) {
            SCOPED_TRACE(tab);
            SettingsPane::Options options;
            options.isPreview = true;
            options.readPlatform = [] {
                SettingsValues::PlatformState state;
                state.microphone = QStringLiteral("Built-in Audio Analog Stereo");
                state.talkKeyUnavailable = true;
                return state;
            };
            SettingsPane pane(std::nullopt, options);
            pane.appear();
            pane.selectTab(QString::fromLatin1(tab));
            GeminiKeySection key(true);
            AdvancedOverrides overrides(true);
            KeyboardShortcuts shortcuts;
            auto harness = makeHarness(QSize(760, 640));
            SettingsModule::prepare(harness.engine());
            auto* context = harness.engine().rootContext();
            context->setContextProperty(QStringLiteral("settingsPane"), &pane);
            context->setContextProperty(QStringLiteral("keyGroupSection"), &key);
            context->setContextProperty(QStringLiteral("advanced"), &overrides);
            context->setContextProperty(QStringLiteral("recorder"), &shortcuts);
            ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Settings\n"
                                     "SettingsView { width: 760; height: 640; pane: settingsPane;"
                                     " keySection: keyGroupSection; overrides: advanced;"
                                     " shortcuts: recorder }\n"));
            if (qstrcmp(tab, "general") == 0) {
                const QStringList row = shownTexts(harness.find(QStringLiteral("check-key")));
                for (const char* text : { "Talk key", "Isn't available", "Fix" })
                    EXPECT_TRUE(row.contains(QLatin1String(text))) << row.join(u'|').toStdString();
                EXPECT_FALSE(harness.find(QStringLiteral("allSet"))->isVisible());
            } else {
                const QString note
                    = shownTexts(harness.find(QStringLiteral("talkKeyNote"))).join(u' ');
                EXPECT_TRUE(note.startsWith(QStringLiteral("The talk key isn't available")))
                    << note.toStdString();
                EXPECT_TRUE(note.contains(QStringLiteral("“lumavert --toggle-hands-free”")))
                    << note.toStdString();
                const QString keyRow
                    = shownTexts(harness.find(QStringLiteral("talkKeyText"))).join(u' ');
                EXPECT_FALSE(keyRow.contains(QStringLiteral("hold"), Qt::CaseInsensitive))
                    << keyRow.toStdString();
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                harness.grab().save(QDir(shots).filePath(
                    QStringLiteral("settings-keyunavailable-%1-%2.png")
                        .arg(QLatin1String(tab), AppearanceModes::rawValue(mode))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

// A theme change makes the pane again: it stands where the user had scrolled it, not at the
// top; a new tab still starts at the top.
TEST(SettingsViewTest, AThemeChangeKeepsTheScrolledPlace)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    sharedStore().setAppearance(AppearanceMode::light);
    SettingsPane::Options options;
    options.isPreview = true;
    SettingsPane pane(std::nullopt, options);
    pane.appear();
    GeminiKeySection key(true);
    AdvancedOverrides overrides(true);
    KeyboardShortcuts shortcuts;
    auto harness = makeHarness(QSize(760, 640));
    SettingsModule::prepare(harness.engine());
    auto* context = harness.engine().rootContext();
    context->setContextProperty(QStringLiteral("settingsPane"), &pane);
    context->setContextProperty(QStringLiteral("keyGroupSection"), &key);
    context->setContextProperty(QStringLiteral("advanced"), &overrides);
    context->setContextProperty(QStringLiteral("recorder"), &shortcuts);
    ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Settings\n"
                             "ThemedRoot { width: 760; height: 640; content: Component {"
                             " SettingsView { pane: settingsPane; keySection: keyGroupSection;"
                             " overrides: advanced; shortcuts: recorder } } }\n"));
    // The groups' column sits in the scroll view's content, in its flickable.
    const auto flickable = [&] {
        // The view a rebuild let go of is gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickItem* item = harness.find(QStringLiteral("groups"));
        for (int up = 0; up < 3 && item; ++up)
            item = item->parentItem();
        return item;
    };
    ASSERT_NE(flickable(), nullptr);
    flickable()->setProperty("contentY", 300.0);
    harness.settle();
    ASSERT_EQ(flickable()->property("contentY").toDouble(), 300.0);

    sharedStore().setAppearance(AppearanceMode::dark);
    harness.settle();
    ASSERT_NE(flickable(), nullptr);
    EXPECT_EQ(flickable()->property("contentY").toDouble(), 300.0);

    pane.selectTab(QStringLiteral("dictation"));
    harness.settle();
    EXPECT_EQ(flickable()->property("contentY").toDouble(), 0.0);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

// A new settings window opens whole on the screen's free area, shorter where the area is.
TEST(SettingsWindowControllerTest, ANewWindowOpensInsideTheScreen)
{
    struct Case
    {
        const char* name;
        QRect area;
        QRect placed;
    };
    const Case cases[] = {
        { "800-pixel screen", { 0, 0, 1280, 800 }, { 260, 96, 760, 640 } },
        { "panel on top", { 0, 30, 1280, 770 }, { 260, 111, 760, 640 } },
        { "short screen", { 0, 0, 1024, 600 }, { 132, 32, 760, 568 } },
        { "too short for the least height", { 0, 0, 1024, 400 }, { 132, 32, 760, 460 } },
        { "second screen", { 1280, 0, 1920, 1080 }, { 1860, 236, 760, 640 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsWindowController::placement(c.area, { 760, 640 }, 460, 32), c.placed)
            << c.name;
}

// show() lands a turn later, so the word given twice still brings its tab back; no word is
// General. The window's title stays the application's; the tab bar shows the tab.
TEST(SettingsWindowControllerTest, ShowLandsOnAnchorEachTime)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    sharedStore();
    auto& controller = SettingsWindowController::shared();
    SettingsWindowController::show(QStringLiteral("microphone"));
    QCoreApplication::processEvents();
    ASSERT_NE(controller.window(), nullptr);
    EXPECT_EQ(controller.pane().tab(), SettingsTab::dictation);
    EXPECT_EQ(controller.window()->title(), "Lumavert Settings");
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
    EXPECT_EQ(controller.window()->title(), "Lumavert Settings");

    // "About Lumavert" opens at the About group, however far down General it stands.
    SettingsWindowController::show(QStringLiteral("about"));
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.pane().tab(), SettingsTab::general);
    std::function<QQuickItem*(QQuickItem*)> findAbout = [&](QQuickItem* node) -> QQuickItem* {
        if (node->objectName() == u"aboutGroup")
            return node;
        for (QQuickItem* child : node->childItems())
            if (QQuickItem* found = findAbout(child))
                return found;
        return nullptr;
    };
    QQuickItem* about = nullptr;
    EXPECT_TRUE(test::spinUntil([&] {
        about = findAbout(controller.window()->contentItem());
        const qreal top = about ? about->mapToScene(QPointF(0, 0)).y() : -1;
        // Its title and the whole card are in view, down to its buttons.
        return top >= 0 && top + about->height() <= controller.window()->height();
    })) << (about ? about->mapToScene(QPointF(0, 0)).y() : -1)
        << " " << (about ? about->height() : -1) << " in " << controller.window()->height();
    controller.window()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
    UserDefaultsBackend::install(nullptr);
}

} // namespace
} // namespace lumavert
