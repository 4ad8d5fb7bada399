#include "app/microphone/MicSettingsModel.h"

#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeAudioDevices.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class MicSettingsModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        devices = std::make_shared<FakeAudioDevices>();
        devices->setDevices({
            FakeAudioDevices::input(1, "Desk USB", "A", AudioTransport::usb),
            FakeAudioDevices::input(2, "Built-in", "B", AudioTransport::builtIn),
            FakeAudioDevices::input(3, "Loopback", "V", AudioTransport::virtualDevice),
        });
        devices->setDefault(2u);
        AudioInputDevices::startMonitoringDeviceList(*devices);
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    std::shared_ptr<FakeAudioDevices> devices;
    SettingsStore settings;
};

TEST_F(MicSettingsModelTest, SelectingFixesTheMicrophoneAndMakesItTheDefault)
{
    MicSettingsModel model(false, devices);
    EXPECT_EQ(model.title(), QStringLiteral("Using Built-in"));

    model.select(QStringLiteral("V"));
    EXPECT_EQ(settings.micMode(), MicMode::fixed("V", "Loopback"));
    EXPECT_EQ(devices->defaultInputDevice(), std::optional<quint32>(3u));
    EXPECT_EQ(model.title(), QStringLiteral("Using Loopback"));
    EXPECT_FALSE(model.orderShown());

    // An unplugged choice stores nothing; "Automatic" keeps the default as it is.
    model.select(QStringLiteral("GONE"));
    EXPECT_EQ(settings.micMode(), MicMode::fixed("V", "Loopback"));
    model.select(QString());
    EXPECT_EQ(settings.micMode(), MicMode::automatic());
    EXPECT_EQ(devices->defaultInputDevice(), std::optional<quint32>(3u));
    EXPECT_TRUE(settings.micRanking().isEmpty());
}

TEST_F(MicSettingsModelTest, TheFirstReorderRanksEveryListedMicrophone)
{
    MicSettingsModel model(false, devices);
    ASSERT_TRUE(model.orderShown());
    EXPECT_TRUE(model.rankingEmpty());
    model.moveBy(QStringLiteral("B"), -1);
    EXPECT_EQ(settings.micRanking(), (QStringList { "B", "A" }));
    EXPECT_EQ(settings.micNames().value("A"), QStringLiteral("Desk USB"));

    // Unplugged, the ranked microphone keeps its place and its name until it is forgotten.
    devices->removeDevice(1);
    QCoreApplication::processEvents();
    auto rows = model.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, QStringLiteral("Desk USB"));
    EXPECT_FALSE(rows[1].connected);
    model.forget(QStringLiteral("A"));
    EXPECT_EQ(settings.micRanking(), (QStringList { "B" }));
    EXPECT_FALSE(model.orderShown());

    model.followSystem();
    EXPECT_TRUE(settings.micRanking().isEmpty());
    EXPECT_TRUE(settings.micNames().isEmpty());
}

TEST_F(MicSettingsModelTest, ReloadsOnDeviceAndSettingNotificationsWhileItLives)
{
    int changes = 0;
    {
        MicSettingsModel model(false, devices);
        QObject::connect(&model, &MicSettingsModel::changed, [&] { ++changes; });
        NotificationCenter::defaultCenter().post(AudioInputDevices::lumavertInputDevicesChanged);
        settings.setMicRanking({ QStringLiteral("A") }, {});
        QCoreApplication::processEvents();
        EXPECT_GE(changes, 2);
        EXPECT_EQ(model.ranking(), (QStringList { "A" }));
    }
    // Gone: a later post reaches nothing.
    NotificationCenter::defaultCenter().post(AudioInputDevices::lumavertDefaultInputChanged);
    QCoreApplication::processEvents();

    MicSettingsModel inert(true, devices);
    EXPECT_TRUE(inert.devices().empty());
    EXPECT_EQ(inert.title(), QStringLiteral("No microphone found"));
}

} // namespace
} // namespace lumavert
