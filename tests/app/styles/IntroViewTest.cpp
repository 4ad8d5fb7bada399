#include "app/shell/ShellModule.h"
#include "app/styles/FeatureIntroModel.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/IntroState.h"
#include "core/foundation/SettingsStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Every intro kind drawn as its story, as its line and with its practice sheet, light and dark,
// with no QML warning. With LUMAVERT_SCREENSHOT_DIR set, each is saved there.
class IntroViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { ShellModule::prepare(engine); }, QSize(760, 560));
    }
    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("intro-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }
};

TEST_F(IntroViewTest, EveryKindDrawsItsStoryLineAndPractice)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (IntroKind kind : kAllIntroKinds) {
            const QString name = IntroKinds::rawValue(kind);
            SCOPED_TRACE(name.toStdString() + " " + AppearanceModes::rawValue(mode).toStdString());
            IntroState().unhide(name);
            UserDefaults::standard()->remove(QStringLiteral("introPlayed"));
            auto h = harness();
            QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Styles\n"
                                      "Rectangle { anchors.fill: parent; color: Tokens.canvas\n"
                                      "FeatureIntro { objectName: 'intro'; x: 20; y: 20;"
                                      " width: parent.width - 40; snapshotMode: true; kind: '"
                + name.toUtf8() + "'; ownTry: " + (IntroKinds::pageOwnsTry(kind) ? "true" : "false")
                + " } }\n");
            ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
            auto* intro = h.find("intro");
            ASSERT_TRUE(intro);
            EXPECT_EQ(intro->property("phase").toString(), "stage");
            save(h, name + "-story", mode);

            QMetaObject::invokeMethod(intro, "fold");
            h.settle();
            QTest::qWait(300);
            EXPECT_EQ(IntroState().mode(name), IntroState::Mode::line);
            auto* headline = h.find("introHeadline");
            ASSERT_TRUE(headline);
            EXPECT_EQ(headline->property("text").toString(), IntroKinds::headline(kind));
            save(h, name + "-line", mode);

            auto* model = intro->property("model").value<FeatureIntroModel*>();
            ASSERT_TRUE(model);
            model->tryIt();
            h.settle();
            QTest::qWait(300);
            EXPECT_EQ(model->practiceOpen(), !IntroKinds::pageOwnsTry(kind));
            if (model->practiceOpen()) {
                auto* say = h.find("practiceSay");
                ASSERT_TRUE(say);
                EXPECT_TRUE(say->property("text").toString().contains(model->practice()->say));
                save(h, name + "-practice", mode);
                model->closePractice();
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
        }
        auto h = harness();
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Styles\n"
                           "IntroSheet { kind: 'drafts'; snapshotMode: true }\n"));
        EXPECT_TRUE(h.find("gotIt"));
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        save(h, "drafts-sheet", mode);
    }
}

TEST_F(IntroViewTest, HidingTheIntroStoresItAndCollapsesIt)
{
    auto h = harness();
    ASSERT_TRUE(h.load(
        "import QtQuick\nimport Lumavert.Styles\n"
        "FeatureIntro { objectName: 'intro'; width: 700; kind: 'style'; snapshotMode: true }\n"))
        << QmlHarness::messages().join('\n').toStdString();
    auto* intro = h.find("intro");
    ASSERT_TRUE(intro);
    QMetaObject::invokeMethod(intro, "hideNow");
    h.settle();
    EXPECT_EQ(IntroState().mode("style"), IntroState::Mode::hidden);
    EXPECT_FALSE(intro->isVisible());
}

} // namespace
} // namespace lumavert
