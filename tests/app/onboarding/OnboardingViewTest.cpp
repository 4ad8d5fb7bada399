#include "app/onboarding/OnboardingWindowController.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Every step drawn light and dark with no QML warning. With LUMAVERT_SCREENSHOT_DIR set, each
// is also saved there for a person to look at.
class OnboardingViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SecretStore::install(std::make_shared<FakeSecretStore>());
        OnboardingModel::Services services;
        services.checkKey = [](QString, QUrl) -> QCoro::Task<GeminiClient::KeyCheck> {
            co_return GeminiClient::KeyCheck::rejected(QStringLiteral("<b>API key</b> not valid"));
        };
        services.microphones = [] { return QStringList { QStringLiteral("<i>USB</i> headset") }; };
        services.accessibilityAnswers = [] { return false; };
        controller = std::make_unique<OnboardingWindowController>(services);
    }
    void TearDown() override
    {
        controller.reset();
        sharedStore().setAppearance(AppearanceMode::system);
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    QQuickItem* load(QmlHarness& harness)
    {
        OnboardingWindowController::prepare(harness.engine());
        harness.engine().rootContext()->setContextProperty(
            QStringLiteral("onboardingModel"), &controller->model());
        return harness.load("import QtQuick\nimport Lumavert.Onboarding\n"
                            "OnboardingView { anchors.fill: parent; model: onboardingModel }\n");
    }

    std::unique_ptr<OnboardingWindowController> controller;
};

TEST_F(OnboardingViewTest, EveryStepDrawsLightAndDarkWithoutWarnings)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    const std::map<OnboardingStep, QString> sections { { OnboardingStep::geminiKey, "keyStep" },
        { OnboardingStep::microphone, "microphoneStep" },
        { OnboardingStep::accessibility, "accessibilityStep" },
        { OnboardingStep::talkKey, "talkKeyStep" }, { OnboardingStep::tryIt, "tryItField" } };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (int index = 0; index < onboardingStepCount; ++index) {
            const auto step = *onboardingStepFromIndex(index);
            SCOPED_TRACE(
                rawValue(step).toStdString() + " " + AppearanceModes::rawValue(mode).toStdString());
            controller->model().setStep(step);
            if (step == OnboardingStep::geminiKey) {
                controller->model().submitKey(QStringLiteral("not-a-key"));
                test::spinUntil([&] {
                    return controller->model().keyStatus() != OnboardingModel::KeyStatus::testing;
                });
            }
            auto harness = makeHarness(QSize(640, 520));
            ASSERT_TRUE(load(harness));
            for (const auto& [owner, name] : sections) {
                auto* section = harness.find(name);
                ASSERT_TRUE(section) << name.toStdString();
                EXPECT_EQ(section->isVisible(), owner == step) << name.toStdString();
            }
            auto* next = harness.find(QStringLiteral("continue"));
            ASSERT_TRUE(next);
            EXPECT_EQ(next->isVisible(), step != OnboardingStep::done);
            if (step == OnboardingStep::done) {
                auto* headline = harness.find(QStringLiteral("headline"));
                ASSERT_TRUE(headline);
                EXPECT_EQ(headline->property("text").toString(), QStringLiteral("You're ready"));
            }
            if (step != OnboardingStep::done) {
                EXPECT_EQ(next->isEnabled(), controller->model().canContinue());
            }
            auto* back = harness.find(QStringLiteral("back"));
            ASSERT_TRUE(back);
            if (back->isVisible()) {
                EXPECT_EQ(back->height(), next->height());
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                QDir().mkpath(shots);
                harness.grab().save(
                    QDir(shots).filePath(QStringLiteral("onboarding-%1-%2.png")
                                             .arg(index)
                                             .arg(AppearanceModes::rawValue(mode))));
            }
        }
    }
}

TEST_F(OnboardingViewTest, OutsideTextIsShownAsWritten)
{
    controller->model().setStep(OnboardingStep::geminiKey);
    controller->model().submitKey(QStringLiteral("not-a-key"));
    test::spinUntil(
        [&] { return controller->model().keyStatus() != OnboardingModel::KeyStatus::testing; });
    auto harness = makeHarness(QSize(640, 520));
    ASSERT_TRUE(load(harness));
    auto* message = harness.find(QStringLiteral("keyMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("<b>API key</b> not valid"));
    EXPECT_EQ(message->property("textFormat").toInt(), 0 /* Text.PlainText */);
    auto* field = harness.find(QStringLiteral("keyField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("echoMode").toInt(), 2 /* TextInput.Password */);
}

TEST_F(OnboardingViewTest, TheTalkKeyStepOffersTheOtherKeysForKeyboardsWithoutIt)
{
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    controller->model().setStep(OnboardingStep::talkKey);
    auto harness = makeHarness(QSize(640, 520));
    ASSERT_TRUE(load(harness));
    harness.settle();
    auto* other = harness.find(QStringLiteral("talkKey-rightOption"));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isVisible());
    QTest::mouseClick(&harness.window(), Qt::LeftButton, {},
        other->mapToScene(QPointF(other->width() / 2, other->height() / 2)).toPoint());
    harness.settle();
    EXPECT_EQ(SettingsStore().hotkeyKey(), HotkeyKey::rightOption);
    auto* cap = harness.find(QStringLiteral("talkKeycap"));
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->property("label").toString(), displayName(HotkeyKey::rightOption));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
