#include "app/shell/ShellModule.h"
#include "app/styles/StylesModel.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/IntroState.h"
#include "core/foundation/SettingsStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeInstalledApplications.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QAccessible>
#include <QDir>
#include <QQmlContext>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Every tab drawn light and dark with no QML warning. With LUMAVERT_SCREENSHOT_DIR set, each is
// also saved there for a person to look at.
class StylesViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        // The intro drawn as its line, so the tabs show below it.
        IntroState().recordPlayed(QStringLiteral("style"));
        apps = std::make_shared<FakeInstalledApplications>();
        const QString icon
            = QStringLiteral(LUMAVERT_SOURCE_DIR "/app/shell/packaging/ai.lumavert.mac.svg");
        for (const InstalledApplications::Application& app :
            std::vector<InstalledApplications::Application> {
                { "org.mozilla.Thunderbird", "Thunderbird", icon },
                { "org.gnome.Evolution", "Evolution", {} }, { "com.slack.Slack", "Slack", icon },
                { "org.signal.Signal", "<b>Signal</b>", {} },
                { "org.gnome.Terminal", "Terminal", {} }, { "code", "Visual Studio Code", icon } })
            apps->add(app);
        model = std::make_unique<StylesModel>(apps);
    }
    void TearDown() override
    {
        model.reset();
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    QQuickItem* load(QmlHarness& harness)
    {
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("stylesModel"), model.get());
        return harness.load("import QtQuick\nimport Lumavert.Styles\n"
                            "StylesPage { anchors.fill: parent; model: stylesModel }\n");
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { ShellModule::prepare(engine); }, QSize(860, 640));
    }

    std::shared_ptr<FakeInstalledApplications> apps;
    std::unique_ptr<StylesModel> model;
};

TEST_F(StylesViewTest, EveryTabDrawsLightAndDarkWithoutWarnings)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    SettingsStore().setSmartCleanupPass(false);
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (StylesTab tab : kAllStylesTabs) {
            const QString name = StylesTabs::rawValue(tab);
            SCOPED_TRACE(name.toStdString() + " " + AppearanceModes::rawValue(mode).toStdString());
            // The Personal tab is drawn with styles on, the others with the notice.
            SettingsStore().setSmartCleanupPass(tab == StylesTab::personal);
            model->setTab(tab);
            auto h = harness();
            ASSERT_TRUE(load(h));
            // The notice fades to what the stores say.
            QTest::qWait(400);
            const bool category = StylesTabs::category(tab).has_value();
            for (const char* style : { "formal", "casual", "veryCasual" })
                EXPECT_EQ(h.find(QStringLiteral("styleCard-") + style) != nullptr, category);
            EXPECT_EQ(h.find("modeCard-clean") != nullptr, tab == StylesTab::cleanup);
            if (auto* notice = h.find("stylesOffNotice")) {
                EXPECT_EQ(notice->isVisible(), tab != StylesTab::personal);
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                h.grab().save(QDir(shots).filePath(
                    QStringLiteral("styles-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
            }
        }
    }
}

TEST_F(StylesViewTest, ClickingACardChoosesIt)
{
    SettingsStore().setSmartCleanupPass(false);
    model->setTab(StylesTab::personal);
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* card = h.find("styleCard-veryCasual");
    ASSERT_TRUE(card);
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, centre.toPoint());
    h.settle();
    EXPECT_EQ(model->chosenStyle(PromptV1::ToneCategory::personalChat), WritingStyle::veryCasual);
    EXPECT_TRUE(SettingsStore().smartCleanupPass());
    // The cards are drawn anew from the model.
    card = h.find("styleCard-veryCasual");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->property("selected").toBool());
    EXPECT_FALSE(h.find("styleCard-formal")->property("selected").toBool());

    EXPECT_TRUE(h.find("app-org.signal.Signal"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

// An app's icon is reached by Tab and its move menu opens from the keyboard and from a screen
// reader's press, as from a click; a category chosen there moves the app.
TEST_F(StylesViewTest, AnAppsMoveMenuOpensFromTheKeyboardAndAScreenReader)
{
    SettingsStore().setSmartCleanupPass(true);
    model->setTab(StylesTab::email);
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* icon = h.find("app-org.mozilla.Thunderbird");
    ASSERT_TRUE(icon);
    auto* menu = icon->findChild<QObject*>(QStringLiteral("moveMenu"));
    ASSERT_TRUE(menu);
    for (int tab = 0; tab < 80 && !icon->hasActiveFocus(); ++tab)
        QTest::keyClick(&h.window(), Qt::Key_Tab);
    ASSERT_TRUE(icon->hasActiveFocus()) << "Tab never reaches the app's icon";
    if (const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            sharedStore().setAppearance(mode);
            h.grab().save(QDir(shots).filePath(
                QStringLiteral("styles-icon-focus-%1.png").arg(AppearanceModes::rawValue(mode))));
        }
    }

    QTest::keyClick(&h.window(), Qt::Key_Space);
    h.settle();
    EXPECT_TRUE(menu->property("visible").toBool());
    QMetaObject::invokeMethod(menu, "close");
    h.settle();
    ASSERT_FALSE(menu->property("visible").toBool());

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(icon);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Thunderbird"));
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    h.settle();
    ASSERT_TRUE(menu->property("visible").toBool());

    // The menu's items: its heading, then the categories in their order.
    QList<QQuickItem*> items;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        if (item && item->property("text").isValid())
            items.append(item);
    }
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->property("text").toString(), QStringLiteral("Move Thunderbird to"));
    EXPECT_EQ(items[2]->property("text").toString(), QStringLiteral("Work messages"));
    QMetaObject::invokeMethod(items[2], "triggered");
    h.settle();
    EXPECT_EQ(model->placements().value(QStringLiteral("org.mozilla.Thunderbird")),
        PromptV1::ToneCategory::workChat);
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
