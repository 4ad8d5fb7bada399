#include "platform/linux/PulseCuePlayer.h"

#include "tests/support/SinkMonitor.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumavert {
namespace {

using test::SinkMonitor;

constexpr int rate = SinkMonitor::rate;

std::shared_ptr<const CuePlayer::Sound> ramp(int frames, qint16 from)
{
    auto sound = std::make_shared<CuePlayer::Sound>();
    sound->sampleRate = rate;
    sound->channels = 1;
    sound->samples = SinkMonitor::ramp(frames, from);
    return sound;
}

int ownSinkInputs()
{
    return SinkMonitor::ownSinkInputs();
}

class PulseCuePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server";
        m_connection = PulseConnection::shared();
        if (!m_connection->ensureConnected())
            GTEST_SKIP() << "the sound server cannot be reached";
        ASSERT_TRUE(m_monitor.prepare());
    }

    void record() { ASSERT_TRUE(m_monitor.record()); }
    void recordUntilQuiet(int quiet) { m_monitor.recordUntilQuiet(quiet); }

    std::shared_ptr<PulseConnection> m_connection;
    SinkMonitor m_monitor;
};

// A cue is heard to its last frame on the sink, and once played no playback stream of the
// process is left on the server. (Its first milliseconds may be missing on the monitor: the
// sink rewinds to mix a new stream in at once, and the monitor has already sent what it
// replaces.)
TEST_F(PulseCuePlayerTest, ACuePlaysToItsEndAndLeavesNoStreamOpen)
{
    ASSERT_EQ(ownSinkInputs(), 0);
    PulseCuePlayer player(m_connection);
    record();
    const int frames = rate / 4;
    const qint16 from = 3000;
    player.play(ramp(frames, from));
    ASSERT_EQ(player.playing(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return player.playing() == 0; }, 10000));
    recordUntilQuiet(rate / 10);
    const std::vector<qint16> heard = m_monitor.loudFrames();
    ASSERT_GE(heard.size(), std::size_t(frames * 9 / 10));
    EXPECT_EQ(heard.back(), qint16(from + frames - 1));
    // Nothing missing between the first frame heard and the last.
    EXPECT_EQ(heard.back() - heard.front() + 1, qint64(heard.size()));
    EXPECT_EQ(ownSinkInputs(), 0);
}

// Cues over each other, one of them started again while it plays: every stream closes once its
// sound has played, on the server too.
TEST_F(PulseCuePlayerTest, CuesOverEachOtherLeaveNoStreamOpen)
{
    PulseCuePlayer player(m_connection);
    const auto first = ramp(rate / 5, 3000);
    const auto second = ramp(rate / 8, -12000);
    player.play(first);
    player.play(second);
    player.play(first);
    EXPECT_EQ(player.playing(), 2);
    ASSERT_TRUE(test::spinUntil([&] { return player.playing() == 0; }, 10000));
    EXPECT_TRUE(test::spinUntil([&] { return ownSinkInputs() == 0; }, 3000));
}

} // namespace
} // namespace lumavert
