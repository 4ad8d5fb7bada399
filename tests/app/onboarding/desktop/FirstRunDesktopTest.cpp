#include "app/dictation/DictationController.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/shell/AppDelegate.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "tests/support/DesktopSetUp.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XTestKey.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace lumavert {
namespace {

const QString kKey = QStringLiteral("AIzaSyFirstRunTestKey0000000000000000");

// A new user's launch on the real backends: a fresh data folder, the onboarding window, a key
// tested against a fake Gemini server and kept in the session's keyring, and the talk key held
// through XTest on the talk-key step.
TEST(FirstRunDesktopTest, ANewUserEntersAKeyAndHoldsTheTalkKey)
{
    const QString missing = test::DesktopSetUp::missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    test::DesktopSetUp session;
    ASSERT_TRUE(session.isValid());
    AppDelegate::installRealBackends();
    test::freshDefaults();
    KeychainStore::deleteKey(false);

    test::FakeGeminiServer& server = session.gemini();
    server.enqueue("/v1beta/models", test::FakeGeminiServer::Answer::json(200, "{}"));
    SettingsStore().setEndpointOverride(session.endpoint());
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);

    DictationController* controller = nullptr;
    AppDelegate::Options options;
    options.claimInstance = [](const QStringList&) { return SingleInstance::Role::primary; };
    options.installBackends = [] {};
    options.startUpdater = false;
    options.showStatusItem = false;
    options.makeDictationController = [&] {
        DictationController::Options o;
        o.historyPath = session.filePath(QStringLiteral("history.sqlite"));
        o.accessibilityTrusted = [] { return true; };
        o.microphoneAuthorized = [] { return true; };
        o.playEarcon = [](DictationController::Earcon) {};
        auto made = std::make_unique<DictationController>(std::move(o));
        controller = made.get();
        return made;
    };
    auto delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationWillFinishLaunching({}));
    delegate->applicationDidFinishLaunching();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(test::spinUntil([&] {
        return controller->onboarding() && controller->onboarding()->window()
            && controller->onboarding()->window()->isVisible();
    }));
    EXPECT_FALSE(controller->engineActive()) << "no key yet: the talk key does not listen";
    OnboardingModel& model = controller->onboarding()->model();

    // The key typed into the window's field and submitted as its button does.
    model.setStep(OnboardingStep::geminiKey);
    auto* field = controller->onboarding()->window()->findChild<QQuickItem*>("keyField");
    ASSERT_TRUE(field);
    field->setProperty("text", kKey);
    model.submitKey(field->property("text").toString());
    ASSERT_TRUE(test::spinUntil(
        [&] { return model.keyStatus() != OnboardingModel::KeyStatus::testing; }, 10000));
    EXPECT_EQ(model.keyStatus(), OnboardingModel::KeyStatus::valid)
        << model.keyMessage().toStdString();
    ASSERT_EQ(server.requests("/v1beta/models").size(), 1);
    EXPECT_EQ(server.requests("/v1beta/models").first().header("x-goog-api-key"), kKey.toUtf8());
    EXPECT_EQ(KeychainStore::apiKey(), kKey);
    ASSERT_TRUE(test::spinUntil([&] { return controller->engineActive(); }))
        << "a kept key starts the talk key for the steps that try it";

    model.setStep(OnboardingStep::talkKey);
    test::XTestKey key(XK_Control_R);
    test::spinUntil([] { return false; }, 300);
    key.set(true);
    EXPECT_TRUE(test::spinUntil([&] { return model.talkKeyHeld(); }));
    EXPECT_TRUE(model.talkKeySeen());
    key.set(false);
    EXPECT_TRUE(test::spinUntil([&] { return !model.talkKeyHeld(); })) << "the release is seen";
    EXPECT_EQ(controller->coordinator().state().kind(), DictationState::Kind::idle)
        << "holding the key on its own step is practice, not a dictation";

    model.finish();
    EXPECT_TRUE(SettingsStore().hasCompletedOnboarding());

    delegate.reset();
    KeychainStore::deleteKey(false);
}

} // namespace
} // namespace lumavert
