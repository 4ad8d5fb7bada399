#include "app/dictation/MusicQuieter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/AudioDevices.h"
#include "platform/fake/FakeAudioOutputs.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeProcessAudio.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Controls = FakeAudioOutputs::Controls;
using QuietAudio::OutputState;

constexpr qint32 kOwnPID = 777;
constexpr quint32 kSpeakers = 1;
constexpr quint32 kHeadphones = 2;

AudioProcessSnapshot process(qint32 pid, const QString& id, bool output, bool input)
{
    return AudioProcessSnapshot { quint32(pid), pid, id, output, input };
}

class MusicQuieterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        outputs->addDevice(AudioOutputs::Device { kSpeakers, QString("Built-in Audio"),
            QString("alsa_output.pci-0000_00_1f.3.analog-stereo"), AudioTransport::builtIn,
            OutputRoute::speakers });
        outputs->addDevice(AudioOutputs::Device { kHeadphones, QString("Headset"),
            QString("bluez_sink.00_1B_66"), AudioTransport::bluetooth, std::nullopt });
        outputs->setDefault(kSpeakers);
        processes->setProcesses({ process(10, "rhythmbox", true, false) });
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    std::unique_ptr<MusicQuieter> makeQuieter()
    {
        return std::make_unique<MusicQuieter>(MusicQuieter::Services {
            outputs, processes, UserDefaults::standard(), &clock, kOwnPID });
    }
    bool muted(quint32 id) { return outputs->controls(id).muted; }
    std::optional<QByteArray> stored()
    {
        return UserDefaults::standard()->data(MusicQuieter::pendingKey);
    }

    std::shared_ptr<FakeAudioOutputs> outputs = std::make_shared<FakeAudioOutputs>();
    std::shared_ptr<FakeProcessAudio> processes = std::make_shared<FakeProcessAudio>();
    FakeClock clock;
};

TEST_F(MusicQuieterTest, QuietsWhenTheRulesAllow)
{
    struct Case
    {
        const char* what;
        QuietMusic mode;
        quint32 output;
        std::vector<AudioProcessSnapshot> processes;
        bool quieted;
    };
    const std::vector<AudioProcessSnapshot> music { process(10, "rhythmbox", true, false) };
    const Case cases[] = {
        { "speakers", QuietMusic::withSpeakers, kSpeakers, music, true },
        { "never", QuietMusic::never, kSpeakers, music, false },
        { "headphones with speakers only", QuietMusic::withSpeakers, kHeadphones, music, false },
        { "headphones always", QuietMusic::always, kHeadphones, music, true },
        { "nothing playing", QuietMusic::always, kSpeakers, {}, false },
        { "only ourselves playing", QuietMusic::always, kSpeakers,
            { process(kOwnPID, "lumavert", true, true) }, false },
        { "a call", QuietMusic::always, kSpeakers,
            { process(10, "rhythmbox", true, false), process(11, "us.zoom.Zoom", false, true) },
            false },
        { "a call app playing", QuietMusic::always, kSpeakers,
            { process(10, "rhythmbox", true, false), process(12, "com.slack.Slack", true, false) },
            false },
    };
    for (const auto& c : cases) {
        SettingsStore().setQuietMusic(c.mode);
        outputs->setDefault(c.output);
        outputs->controls(c.output).muted = false;
        processes->setProcesses(c.processes);
        auto quieter = makeQuieter();
        quieter->begin();
        quieter->waitForDone();
        EXPECT_EQ(muted(c.output), c.quieted) << c.what;
        EXPECT_EQ(stored().has_value(), c.quieted) << c.what;
        quieter->end();
        quieter->waitForDone();
        EXPECT_FALSE(muted(c.output)) << c.what;
        EXPECT_FALSE(stored().has_value()) << c.what;
    }
}

TEST_F(MusicQuieterTest, WritesTheRecordAtOnceAndQuietsOnlyOnce)
{
    test::LogLines log;
    auto quieter = makeQuieter();
    quieter->begin();
    quieter->begin();
    quieter->waitForDone();
    EXPECT_EQ(outputs->muteSets(), 1);
    ASSERT_TRUE(stored().has_value());
    const auto pending = MusicQuieter::Pending::decode(*stored());
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->deviceUID, "alsa_output.pci-0000_00_1f.3.analog-stereo");
    EXPECT_EQ(pending->state, OutputState::unmuted());
    EXPECT_EQ(pending->at, clock.now());
    EXPECT_EQ(log.lines(), QStringList { "quiet music: muted the output" });

    const QJsonObject json = QJsonDocument::fromJson(*stored()).object();
    EXPECT_EQ(json.value("state").toObject(), OutputState::unmuted().toJson());
    // Seconds since the first of January 2001.
    EXPECT_DOUBLE_EQ(json.value("at").toDouble(),
        double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(clock.now())));
}

TEST_F(MusicQuieterTest, EndDoesNotFightTheUser)
{
    Controls volumeOnly;
    volumeOnly.hasMute = false;
    volumeOnly.volume = 0.5f;
    outputs->addDevice(AudioOutputs::Device { 3, QString("HDMI"), QString("alsa_output.hdmi"),
                           AudioTransport::hdmi, std::nullopt },
        volumeOnly);
    outputs->setDefault(3);
    auto quieter = makeQuieter();
    quieter->begin();
    quieter->waitForDone();
    EXPECT_EQ(outputs->controls(3).volume, 0.0f);
    outputs->controls(3).volume = 0.3f;
    quieter->end();
    quieter->waitForDone();
    EXPECT_EQ(outputs->controls(3).volume, 0.3f);
    EXPECT_FALSE(stored().has_value());
}

TEST_F(MusicQuieterTest, LeavesAnAlreadyMutedOutputAlone)
{
    outputs->controls(kSpeakers).muted = true;
    auto quieter = makeQuieter();
    quieter->begin();
    quieter->end();
    quieter->waitForDone();
    EXPECT_TRUE(muted(kSpeakers));
    EXPECT_EQ(outputs->muteSets(), 0);
    EXPECT_FALSE(stored().has_value());
}

// The output stays as the killed process left it however long ago that was.
TEST_F(MusicQuieterTest, RecoversAnUnfinishedSessionWhateverItsAge)
{
    struct Case
    {
        const char* what;
        std::chrono::seconds age;
        bool deviceThere;
        bool restored;
    };
    const Case cases[] = {
        { "a minute ago", 60s, true, true },
        { "just under an hour", 3599s, true, true },
        { "an hour ago", 3600s, true, true },
        { "a month ago", 30 * 24h, true, true },
        { "device gone", 60s, false, false },
    };
    for (const auto& c : cases) {
        // A quieter that ends with the process, its output still muted.
        {
            auto crashed = makeQuieter();
            outputs->controls(kSpeakers).muted = false;
            crashed->begin();
            crashed->waitForDone();
        }
        ASSERT_TRUE(muted(kSpeakers)) << c.what;
        clock.advance(c.age);
        const auto uid = outputs->device(kSpeakers)->uid;
        if (!c.deviceThere)
            outputs->removeDevice(kSpeakers);

        test::LogLines log;
        auto next = makeQuieter();
        next->recoverUnfinished();
        next->waitForDone();
        EXPECT_FALSE(stored().has_value()) << c.what;
        if (c.deviceThere) {
            EXPECT_EQ(muted(kSpeakers), !c.restored) << c.what;
        }
        EXPECT_EQ(
            log.lines().contains("quiet music: restored the output after an unfinished session"),
            c.restored)
            << c.what;
        if (!c.deviceThere)
            outputs->addDevice(AudioOutputs::Device {
                kSpeakers, QString("Built-in Audio"), uid, AudioTransport::builtIn, std::nullopt });
    }
}

TEST_F(MusicQuieterTest, KeepsAnUnreadableRecord)
{
    for (const QByteArray& bad : { QByteArray("not json"),
             QByteArray(R"({"deviceUID":"x","state":{"volume":{"_0":1},"unmuted":{}},"at":1})"),
             QByteArray(R"({"state":{"unmuted":{}},"at":1})") }) {
        UserDefaults::standard()->set(MusicQuieter::pendingKey, bad);
        auto quieter = makeQuieter();
        quieter->recoverUnfinished();
        quieter->waitForDone();
        EXPECT_EQ(stored(), bad);
    }
}

// A stored time out of any range (a fuzzed or damaged record) neither overflows the conversion
// nor stops the output from being put back.
TEST_F(MusicQuieterTest, ARecordWithAnyTimeStillPutsTheOutputBack)
{
    for (const char* at : { "1e300", "-1e300", "9.3e15", "-9.3e15", "1.8e16", "0" }) {
        SCOPED_TRACE(at);
        outputs->controls(kSpeakers).muted = true;
        const QByteArray record = QByteArray(R"({"deviceUID":")")
            + outputs->device(kSpeakers)->uid->toUtf8() + R"(","state":{"unmuted":{}},"at":)" + at
            + "}";
        const auto decoded = MusicQuieter::Pending::decode(record);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->state, OutputState::unmuted());
        if (QByteArray(at) != "0") {
            EXPECT_FALSE(decoded->at.isValid());
        }

        UserDefaults::standard()->set(MusicQuieter::pendingKey, record);
        auto next = makeQuieter();
        next->recoverUnfinished();
        next->waitForDone();
        EXPECT_FALSE(muted(kSpeakers));
        EXPECT_FALSE(stored().has_value());
    }
}

TEST_F(MusicQuieterTest, PendingRoundTrips)
{
    const MusicQuieter::Pending pending { "sink", OutputState::volume(0.75f),
        QDateTime(QDate(2026, 3, 2), QTime(9, 30, 15, 250), Qt::UTC) };
    EXPECT_EQ(MusicQuieter::Pending::decode(pending.encoded()), pending);
}

} // namespace
} // namespace lumavert
