#include "app/dictation/DictationController.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/ShellWindows.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/DesktopSetUp.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XTestKey.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace lumavert {
namespace {

const QString kKey = QStringLiteral("AIzaSyFirstRunTestKey0000000000000000");
const QString kSpoken = QStringLiteral("Hello from the first run.");

// A new user's launch on the real backends: a fresh data folder, the onboarding window, a key
// tested against a fake Gemini server and kept in the session's keyring, speech heard on the
// microphone step, the talk key held through XTest on the talk-key step, and a first dictation
// spoken into the virtual microphone that lands in the try-it field.
void firstRun()
{
    test::DesktopSetUp session;
    ASSERT_TRUE(session.isValid());
    AppServices::installBackends();
    test::freshDefaults();
    KeychainStore::deleteKey(false);

    test::FakeGeminiServer& server = session.gemini();
    server.enqueue("/v1beta/models", test::FakeGeminiServer::Answer::json(200, "{}"));
    SettingsStore().setEndpointOverride(session.endpoint());
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    const auto defaults = UserDefaults::standard();
    defaults->set(QStringLiteral("writingMode"), QStringLiteral("exact"));
    // The recording goes up as a file, which the fake server answers.
    defaults->set(QStringLiteral("liveTranscription"), false);

    DictationController* controller = nullptr;
    AppDelegate::Options options;
    options.claimInstance = [](const QStringList&) { return SingleInstance::Role::primary; };
    options.installBackends = [] {};
    options.startUpdater = false;
    options.showStatusItem = false;
    {
        DictationController::Options o;
        o.historyPath = session.filePath(QStringLiteral("history.sqlite"));
        o.accessibilityTrusted = [] { return true; };
        o.microphoneAuthorized = [] { return true; };
        o.soundCues = false;
        options.dictationOptions = std::move(o);
    }
    auto delegate = std::make_unique<AppDelegate>(std::move(options));
    ASSERT_TRUE(delegate->applicationWillFinishLaunching({}));
    delegate->applicationDidFinishLaunching();
    controller = delegate->dictation();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(test::spinUntil([&] {
        return delegate->dictationWindows()->onboarding()
            && delegate->dictationWindows()->onboarding()->window()
            && delegate->dictationWindows()->onboarding()->window()->isVisible();
    }));
    EXPECT_FALSE(controller->engineActive()) << "no key yet: the talk key does not listen";
    OnboardingModel& model = delegate->dictationWindows()->onboarding()->model();

    // The key typed into the window's field and submitted as its button does.
    model.setStep(OnboardingStep::geminiKey);
    auto* field
        = delegate->dictationWindows()->onboarding()->window()->findChild<QQuickItem*>("keyField");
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

    // The microphone step: its bars follow the voice before any dictation was made.
    const QString speech = session.speech(kSpoken);
    ASSERT_FALSE(speech.isEmpty());
    ASSERT_TRUE(session.openMicrophone());
    model.setStep(OnboardingStep::microphone);
    double loudest = 0;
    const auto heard = QObject::connect(&model, &OnboardingModel::micLevelChanged,
        [&] { loudest = std::max(loudest, model.micLevel()); });
    // The first capture of a fresh sound server takes a moment to deliver.
    test::spinUntil([] { return false; }, 1500);
    ASSERT_TRUE(session.play(speech));
    QObject::disconnect(heard);
    EXPECT_GT(loudest, 0.2) << "the bars stayed flat while the user spoke";
    EXPECT_EQ(controller->coordinator().state().kind(), DictationState::Kind::idle);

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

    // The try-it step: the words land in the window's own field, read back from it.
    for (int i = 0; i < 3; ++i)
        server.enqueue("/v1beta/interactions",
            test::FakeGeminiServer::Answer::json(200, test::interactionAnswer(kSpoken)));
    model.setStep(OnboardingStep::tryIt);
    QQuickWindow* window = delegate->dictationWindows()->onboarding()->window();
    auto* tryField = window->findChild<QQuickItem*>("tryItField");
    ASSERT_TRUE(tryField);
    window->requestActivate();
    ASSERT_TRUE(test::spinUntil([&] { return window->isActive(); }));
    tryField->forceActiveFocus();
    ASSERT_TRUE(test::spinUntil([&] { return tryField->hasActiveFocus(); }));
    test::spinUntil([] { return false; }, 300);
    key.set(true);
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return controller->coordinator().state().kind() == DictationState::Kind::recording
                && controller->coordinator().audioFlowing();
        },
        8000))
        << controller->coordinator().stateDescription().toStdString();
    ASSERT_TRUE(session.play(speech));
    test::spinUntil([] { return false; }, 400);
    key.set(false);
    ASSERT_TRUE(
        test::spinUntil([&] { return controller->coordinator().state().isTerminal(); }, 20000))
        << controller->coordinator().stateDescription().toStdString();
    EXPECT_EQ(controller->coordinator().state(), DictationState::done(DictationOutcome::inserted))
        << controller->coordinator().stateDescription().toStdString();
    EXPECT_TRUE(test::spinUntil([&] { return model.tryItText() == kSpoken; }))
        << model.tryItText().toStdString();
    EXPECT_EQ(tryField->property("text").toString(), kSpoken);
    ASSERT_FALSE(server.requests("/v1beta/interactions").isEmpty());
    EXPECT_GT(server.requests("/v1beta/interactions").first().body.size(), 1000)
        << "the recording went up";

    model.finish();
    EXPECT_TRUE(SettingsStore().hasCompletedOnboarding());

    delegate.reset();
    KeychainStore::deleteKey(false);
}

// The run is a child process, tried once more when libpulse aborts it inside a capture.
TEST(FirstRunDesktopTest, ANewUserEntersAKeyHoldsTheTalkKeyAndDictatesIntoTheTryItField)
{
    const QString missing
        = test::DesktopSetUp::missing({ "espeak-ng", "paplay", "pactl", "pacat" });
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    if (test::isRetryChild())
        firstRun();
    else
        test::runInChild();
}

} // namespace
} // namespace lumavert
