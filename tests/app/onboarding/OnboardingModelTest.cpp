#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioCaptureEngine.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeAccessibilitySwitch.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

#include <gtest/gtest.h>

#include <cmath>

namespace lumavert {
namespace {

using test::FakeGeminiServer;
using test::spinUntil;
using Answer = FakeGeminiServer::Answer;
using KeyStatus = OnboardingModel::KeyStatus;

const QString kKey = QStringLiteral("AIzaONBOARDING-0123456789-key");

QByteArray errorBody(const QString& message)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("error"),
                             QJsonObject { { QStringLiteral("message"), message } } } })
        .toJson(QJsonDocument::Compact);
}

// The real key test (a Gemini client) against the fake server named by the endpoint override.
class OnboardingModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        secrets = std::make_shared<FakeSecretStore>();
        SecretStore::install(secrets);
        SettingsStore().setEndpointOverride(server.endpoint().toString());
        OnboardingModel::Services services;
        services.microphones = [this] { return microphones; };
        services.accessibilityAnswers = [this] { return busAnswers; };
        services.accessibilitySwitch = accessibilitySwitch;
        devices->setDevices({ FakeAudioDevices::input(1, QStringLiteral("Built-in microphone"),
            QStringLiteral("builtin"), AudioTransport::builtIn) });
        devices->setDefault(1);
        services.makeMicrophoneCapture = [this] {
            AudioCaptureEngine::Dependencies dependencies;
            dependencies.makeInput = audio->factory();
            dependencies.devices = devices;
            return std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        };
        controller = std::make_unique<OnboardingWindowController>(services);
        QObject::connect(&model(), &OnboardingModel::finished, [this] { ++finished; });
        QObject::connect(&model(), &OnboardingModel::keyStored, [this] { ++keyStored; });
    }
    void TearDown() override
    {
        controller.reset();
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    OnboardingModel& model() { return controller->model(); }
    KeyStatus submit(const QString& key)
    {
        model().submitKey(key);
        spinUntil([&] { return model().keyStatus() != KeyStatus::testing; });
        return model().keyStatus();
    }

    FakeGeminiServer server;
    std::shared_ptr<FakeSecretStore> secrets;
    std::shared_ptr<FakeAudioSystem> audio = FakeAudioSystem::create();
    std::shared_ptr<FakeAudioDevices> devices = std::make_shared<FakeAudioDevices>();
    QStringList microphones { QStringLiteral("Built-in microphone") };
    bool busAnswers = true;
    std::shared_ptr<FakeAccessibilitySwitch> accessibilitySwitch
        = std::make_shared<FakeAccessibilitySwitch>(true);
    int finished = 0;
    int keyStored = 0;
    std::unique_ptr<OnboardingWindowController> controller;
};

TEST_F(OnboardingModelTest, KeyIsTestedAtTheOverrideAndKeptOnlyWhenTheServiceTakesIt)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        std::optional<SecretStore::Error> storeFailure;
        std::optional<SecretStore::Error> keyringFailure;
        KeyStatus expected;
        bool stored;
        QString messagePart;
    };
    const SecretStore::Error refused { SecretStore::Error::Kind::failed, "no default collection" };
    const SecretStore::Error absent { SecretStore::Error::Kind::unavailable, "no Secret Service" };
    const std::vector<Case> cases {
        { "valid", 200, "{}", {}, {}, KeyStatus::valid, true, "keyring" },
        { "rejected", 400, errorBody("API key not valid"), {}, {}, KeyStatus::rejected, false,
            "API key not valid" },
        { "server down", 503, errorBody("later"), {}, {}, KeyStatus::unreachable, false,
            "could not be reached" },
        { "keyring refuses", 200, "{}", refused, {}, KeyStatus::saveFailed, false,
            "default collection" },
        { "no keyring", 200, "{}", {}, absent, KeyStatus::noKeyring, false, "gnome-keyring" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        secrets->clear();
        secrets->failStoresWith(c.storeFailure);
        secrets->failWith(c.keyringFailure);
        server.enqueue("/v1beta/models", Answer::json(c.status, c.body));
        const int before = server.requests("/v1beta/models").size();
        const int storedBefore = keyStored;

        EXPECT_EQ(submit(QStringLiteral("  ") + kKey + QStringLiteral("\n")), c.expected);
        ASSERT_EQ(server.requests("/v1beta/models").size(), before + 1);
        // The trimmed key went out, to the override.
        EXPECT_EQ(server.requests("/v1beta/models").last().header("x-goog-api-key"), kKey.toUtf8());
        EXPECT_TRUE(model().keyMessage().contains(c.messagePart))
            << model().keyMessage().toStdString();
        secrets->failWith(std::nullopt);
        secrets->failStoresWith(std::nullopt);
        EXPECT_EQ(KeychainStore::apiKey(), c.stored ? std::optional(kKey) : std::nullopt);
        EXPECT_EQ(keyStored - storedBefore, c.stored ? 1 : 0) << "heard only once kept";
    }
}

TEST_F(OnboardingModelTest, EmptyKeyIsRefusedWithoutAsking)
{
    EXPECT_EQ(submit(QStringLiteral("   ")), KeyStatus::rejected);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(KeychainStore::apiKey());
}

TEST_F(OnboardingModelTest, AnswerToAnEarlierKeyDoesNotOverrideTheLatest)
{
    Answer slow = Answer::json(200, "{}");
    slow.delayMs = 300;
    server.enqueue("/v1beta/models", slow);
    server.enqueue("/v1beta/models", Answer::json(400, errorBody("API key not valid")));
    model().submitKey(QStringLiteral("first-key"));
    ASSERT_TRUE(spinUntil([&] { return server.requests("/v1beta/models").size() == 1; }));
    EXPECT_EQ(submit(QStringLiteral("second-key")), KeyStatus::rejected);
    spinUntil([] { return false; }, 500);
    EXPECT_EQ(model().keyStatus(), KeyStatus::rejected);
    EXPECT_FALSE(KeychainStore::apiKey());
}

TEST_F(OnboardingModelTest, JumpNotificationMovesOnlyToAKnownStep)
{
    struct Case
    {
        const char* name;
        QVariant object;
        OnboardingStep expected;
    };
    const std::vector<Case> cases {
        { "64-bit step", QVariant::fromValue(qint64(3)), OnboardingStep::accessibility },
        { "int step", QVariant(5), OnboardingStep::tryIt },
        { "last", QVariant(6), OnboardingStep::done },
        { "first", QVariant(0), OnboardingStep::welcome },
        { "past the end", QVariant(7), OnboardingStep::talkKey },
        { "negative", QVariant(-1), OnboardingStep::talkKey },
        { "text", QVariant(QStringLiteral("2")), OnboardingStep::talkKey },
        { "fraction", QVariant(2.0), OnboardingStep::talkKey },
        { "nothing", QVariant(), OnboardingStep::talkKey },
        { "huge unsigned", QVariant::fromValue(quint64(1) << 63), OnboardingStep::talkKey },
    };
    const QString name = QString::fromLatin1(OnboardingModel::jumpNotification);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().setStep(OnboardingStep::talkKey);
        NotificationCenter::defaultCenter().post(name, c.object);
        EXPECT_EQ(model().step(), c.expected);
    }
    model().setStep(OnboardingStep::talkKey);
    NotificationCenter::defaultCenter().post(name, QVariant(1));
    EXPECT_FALSE(model().movedForward());
    NotificationCenter::defaultCenter().post(name, QVariant(4));
    EXPECT_TRUE(model().movedForward());
}

TEST_F(OnboardingModelTest, KeyStepHoldsUntilAKeyIsStored)
{
    model().setStep(OnboardingStep::geminiKey);
    model().next();
    EXPECT_EQ(model().step(), OnboardingStep::geminiKey);

    server.enqueue("/v1beta/models", Answer::json(200, "{}"));
    ASSERT_EQ(submit(kKey), KeyStatus::valid);
    model().next();
    EXPECT_EQ(model().step(), OnboardingStep::microphone);

    // A key stored before the window opened counts too.
    controller.reset();
    controller = std::make_unique<OnboardingWindowController>(OnboardingModel::Services {});
    model().setStep(OnboardingStep::geminiKey);
    model().next();
    EXPECT_EQ(model().step(), OnboardingStep::microphone);
}

TEST_F(OnboardingModelTest, StepsRefreshWhatTheyShowWhenReached)
{
    busAnswers = false;
    microphones = {};
    model().setStep(OnboardingStep::accessibility);
    EXPECT_EQ(model().accessibilityStatus(), OnboardingModel::AccessibilityStatus::missing);
    busAnswers = true;
    model().checkAccessibility();
    EXPECT_EQ(model().accessibilityStatus(), OnboardingModel::AccessibilityStatus::working);

    microphones = { QStringLiteral("USB headset"), QStringLiteral("Built-in") };
    model().setStep(OnboardingStep::microphone);
    EXPECT_EQ(model().microphones(), microphones);

    for (const auto& [given, shown] :
        std::vector<std::pair<double, double>> { { 0.4, 0.4 }, { 1.7, 1.0 }, { -0.2, 0.0 } }) {
        model().setMicLevel(given);
        EXPECT_DOUBLE_EQ(model().micLevel(), shown) << given;
    }
}

TEST_F(OnboardingModelTest, MicrophoneStepHearsTheMicrophoneOnlyWhileItIsShown)
{
    // 20 ms of a spoken-loud tone.
    std::vector<qint16> voice(320);
    for (size_t i = 0; i < voice.size(); ++i)
        voice[i] = qint16(3000 * std::sin(double(i) * 0.3));
    struct Case
    {
        const char* name;
        bool shown;
        OnboardingStep step;
        bool hears;
    };
    const std::vector<Case> cases {
        { "another step on screen", true, OnboardingStep::geminiKey, false },
        { "microphone step, window hidden", false, OnboardingStep::microphone, false },
        { "microphone step on screen", true, OnboardingStep::microphone, true },
        { "moved on", true, OnboardingStep::accessibility, false },
        { "back again", true, OnboardingStep::microphone, true },
        { "window closed", false, OnboardingStep::microphone, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().setShown(c.shown);
        model().setStep(c.step);
        const auto stream = audio->newestGraph();
        EXPECT_EQ(stream && stream->isRunning(), c.hears) << "a recording stream only here";
        EXPECT_EQ(model().hearsMicrophone(), c.hears);
        if (c.hears) {
            // No dictation runs: the step's own recording moves the bars.
            EXPECT_TRUE(spinUntil([&] {
                audio->deliverInt16(voice);
                return model().micLevel() > 0.3;
            })) << model().micLevel();
        } else {
            EXPECT_EQ(model().micLevel(), 0.0) << "flat once the step is left";
        }
    }
}

TEST_F(OnboardingModelTest, CheckAgainSaysWhatIsSoOfTheBusAndTheSwitch)
{
    using Status = OnboardingModel::AccessibilityStatus;
    struct Case
    {
        const char* name;
        bool bus;
        std::optional<bool> switchOn;
        Status status;
    };
    const Case cases[] = {
        { "bus and switch on", true, true, Status::working },
        // The bus answers with the switch off, but no application shows its fields then.
        { "switch off", true, false, Status::switchedOff },
        { "switch off, no bus", false, false, Status::switchedOff },
        { "switch unreadable", true, std::nullopt, Status::working },
        { "no bus", false, true, Status::missing },
    };
    model().setStep(OnboardingStep::accessibility);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        busAnswers = c.bus;
        accessibilitySwitch->setState(c.switchOn);
        model().checkAccessibility();
        EXPECT_EQ(model().accessibilityStatus(), c.status);
    }
}

TEST_F(OnboardingModelTest, AnotherTalkKeyCanBePickedForAKeyboardWithoutTheChosenOne)
{
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    QStringList offered;
    for (const QVariant& key : model().talkKeys())
        offered << key.toMap().value(QStringLiteral("value")).toString();
    // No fn on a PC keyboard; every other key the picker knows.
    EXPECT_FALSE(offered.contains(QStringLiteral("fn")));
    EXPECT_TRUE(offered.contains(QStringLiteral("rightControl")));
    EXPECT_TRUE(offered.contains(QStringLiteral("rightOption")));

    model().setTalkKeyHeld(true);
    model().setTalkKeyHeld(false);
    ASSERT_TRUE(model().talkKeySeen());
    model().chooseTalkKey(QStringLiteral("rightOption"));
    EXPECT_EQ(SettingsStore().hotkeyKey(), HotkeyKey::rightOption);
    EXPECT_EQ(model().talkKey(), QStringLiteral("rightOption"));
    EXPECT_EQ(model().talkKeyLabel(), displayName(HotkeyKey::rightOption));
    // The new key is waited for.
    EXPECT_FALSE(model().talkKeySeen());
    model().chooseTalkKey(QStringLiteral("not a key"));
    EXPECT_EQ(SettingsStore().hotkeyKey(), HotkeyKey::rightOption);
}

TEST_F(OnboardingModelTest, TalkKeyStaysSeenAfterItIsLetGo)
{
    EXPECT_FALSE(model().talkKeySeen());
    model().setTalkKeyHeld(true);
    EXPECT_TRUE(model().talkKeyHeld());
    model().setTalkKeyHeld(false);
    EXPECT_FALSE(model().talkKeyHeld());
    EXPECT_TRUE(model().talkKeySeen());
}

TEST_F(OnboardingModelTest, FinishingRecordsTheFirstRunAsDone)
{
    ASSERT_FALSE(SettingsStore().hasCompletedOnboarding());
    model().setStep(OnboardingStep::tryIt);
    model().finish();
    EXPECT_TRUE(SettingsStore().hasCompletedOnboarding());
    EXPECT_EQ(model().step(), OnboardingStep::done);
    EXPECT_EQ(finished, 1);
    model().next();
    EXPECT_EQ(model().step(), OnboardingStep::done);
}

} // namespace
} // namespace lumavert
