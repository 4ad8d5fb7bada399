#include "app/microphone/MicSettingsModel.h"
#include "app/microphone/MicrophoneModule.h"
#include "app/ui/AppearanceMode.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/app/ui/UiTestSupport.h"

#include <QDir>
#include <QQmlContext>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct ViewCase
{
    const char* name;
    MicMode mode;
    QStringList ranking;
    bool orderShown;
    const char* hint;
};

// Automatic with and without an order, and a fixed microphone that is unplugged; light and
// dark, with no QML warning. With LUMAVERT_SCREENSHOT_DIR set, each is saved there.
TEST(MicrophoneRowsViewTest, StatesDrawLightAndDark)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    auto devices = std::make_shared<FakeAudioDevices>();
    devices->setDevices({
        FakeAudioDevices::input(1, "Blue Yeti <b>USB</b>", "A", AudioTransport::usb),
        FakeAudioDevices::input(2, "Built-in Audio Analog Stereo", "B", AudioTransport::builtIn),
        FakeAudioDevices::input(3, "Headset", "C", AudioTransport::bluetooth),
        FakeAudioDevices::input(4, "Loopback", "V", AudioTransport::virtualDevice),
    });
    devices->setDefault(2u);
    const ViewCase cases[] {
        { "automatic", MicMode::automatic(), {}, true,
            "Drag a mic to the top to always prefer it when it's connected." },
        { "ranked", MicMode::automatic(), { "GONE", "C" }, true, "Drag to change the order." },
        { "fixed-missing", MicMode::fixed("GONE", "Studio Mic"), {}, false, "" },
    };
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    for (const AppearanceMode appearance : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(appearance);
        for (const ViewCase& setup : cases) {
            SCOPED_TRACE(setup.name);
            SettingsStore settings;
            settings.setMicMode(setup.mode);
            settings.setMicRanking(setup.ranking, { { "GONE", "Studio Mic" } });
            MicSettingsModel model(false, devices);
            auto harness = makeHarness(QSize(560, 340));
            MicrophoneModule::prepare(harness.engine());
            harness.engine().rootContext()->setContextProperty(QStringLiteral("mics"), &model);
            ASSERT_TRUE(harness.load("import QtQuick\nimport Lumavert.Ui\n"
                                     "import Lumavert.Microphone\n"
                                     "Rectangle { width: 560; height: 340; color: Tokens.canvas\n"
                                     "  MicrophoneRows { y: 10; width: 540; model: mics } }\n"))
                << QmlHarness::messages().join('\n').toStdString();
            EXPECT_EQ(harness.find(QStringLiteral("order"))->isVisible(), setup.orderShown);
            if (setup.orderShown) {
                EXPECT_EQ(harness.find(QStringLiteral("orderHint"))->property("text").toString(),
                    QString::fromUtf8(setup.hint));
                EXPECT_EQ(harness.find(QStringLiteral("followSystem"))->isVisible(),
                    !setup.ranking.isEmpty());
            }
            if (setup.mode.fixedDevice()) {
                EXPECT_EQ(harness.find(QStringLiteral("selection"))->property("text").toString(),
                    QStringLiteral("Studio Mic (not connected)"));
            }
            if (setup.orderShown && !setup.ranking.isEmpty()) {
                // The menu lists the microphones, then the other devices under their heading.
                QObject* popup = harness.root()->findChild<QObject*>(QStringLiteral("menuPopup"));
                ASSERT_NE(popup, nullptr);
                QMetaObject::invokeMethod(popup, "open");
                harness.settle();
                if (!shots.isEmpty())
                    harness.grab().save(
                        QDir(shots).filePath(QStringLiteral("microphone-menu-%1.png")
                                                 .arg(AppearanceModes::rawValue(appearance))));
                QMetaObject::invokeMethod(popup, "close");
            }
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << QmlHarness::messages().join('\n').toStdString();
            if (!shots.isEmpty()) {
                harness.grab().save(QDir(shots).filePath(
                    QStringLiteral("microphone-%1-%2.png")
                        .arg(QLatin1String(setup.name), AppearanceModes::rawValue(appearance))));
            }
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
    UserDefaultsBackend::install(nullptr);
}

// The small waveform in each phase, at the size the transcribe rows use, drawn twice as large
// so a person can judge it.
TEST(MicrophoneRowsViewTest, MiniWaveformPhasesDraw)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    for (const AppearanceMode appearance : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(appearance);
        auto harness = makeHarness(QSize(240, 190));
        MicrophoneModule::prepare(harness.engine());
        ASSERT_TRUE(harness.load(
            "import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Microphone\n"
            "Rectangle { width: 240; height: 190; color: Tokens.canvas\n"
            "  Column { x: 16; y: 12; spacing: 14; scale: 2; transformOrigin: Item.TopLeft\n"
            "    Repeater { model: ['reading', 'transcribing', 'writing', 'finished']\n"
            "      MiniWaveform { required property string modelData; width: 96; height: 12\n"
            "        phase: modelData; total: 4; done: 2; reduceMotion: true; frameTime: 10\n"
            "        dark: Tokens.dark\n"
            "        bins: modelData === 'reading' ? [] : [0.2, 0.5, 0.9, 0.4, 1, 0.3, 0.6, 0.2, "
            "0.8]"
            " } } } }\n"))
            << QmlHarness::messages().join('\n').toStdString();
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            harness.grab().save(QDir(shots).filePath(
                QStringLiteral("mini-waveform-%1.png").arg(AppearanceModes::rawValue(appearance))));
        }
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

} // namespace
} // namespace lumavert
