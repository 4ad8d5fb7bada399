#include "app/library/HistoryPageModel.h"
#include "core/cloud/PcmAudioFile.h"
#include "platform/Clock.h"
#include "platform/linux/PulseAudioPlayer.h"
#include "tests/support/SinkMonitor.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

namespace lumavert {
namespace {

using test::SinkMonitor;

// The History page's player over the sound server, as the application installs it: a kept
// recording is heard on the default sink.
class HistoryPlaybackDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server";
        if (!PulseConnection::shared()->ensureConnected())
            GTEST_SKIP() << "the sound server cannot be reached";
        ASSERT_TRUE(m_monitor.prepare());
        ASSERT_TRUE(m_folder.isValid());
    }

    // Keeps `samples` as the dictation's "audio.caf".
    void keep(const QByteArray& samples)
    {
        const std::span<const qint16> frames(
            reinterpret_cast<const qint16*>(samples.constData()), size_t(samples.size() / 2));
        ASSERT_TRUE(
            PcmAudioFile::writeCaf(QDir(m_folder.path()).filePath(QStringLiteral("audio.caf")),
                SinkMonitor::rate, 1, frames));
    }

    SinkMonitor m_monitor;
    QTemporaryDir m_folder;
    std::shared_ptr<PulseAudioPlayer> m_output = std::make_shared<PulseAudioPlayer>();
    HistoryAudioPlayer m_player { m_output, Clock::system() };
};

// Played to its last frame, its position moving on the way, and ended by itself with no
// playback stream of the process left on the server.
TEST_F(HistoryPlaybackDesktopTest, aKeptRecordingIsHeardToItsEndAndLeavesNoStream)
{
    const int frames = SinkMonitor::rate / 4;
    const qint16 from = 3000;
    keep(SinkMonitor::ramp(frames, from));
    ASSERT_EQ(SinkMonitor::ownSinkInputs(), 0);
    ASSERT_TRUE(m_monitor.record());
    double furthest = 0;
    QObject::connect(&m_player, &HistoryAudioPlayer::tick,
        [&] { furthest = std::max(furthest, m_player.elapsed()); });

    m_player.toggle(QStringLiteral("A"), m_folder.path());
    ASSERT_EQ(m_player.playingId(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(m_player.length(), 0.25);
    ASSERT_TRUE(test::spinUntil([&] { return m_player.playingId().isEmpty(); }, 10000));
    m_monitor.recordUntilQuiet(SinkMonitor::rate / 10);

    const std::vector<qint16> heard = m_monitor.loudFrames();
    ASSERT_GE(heard.size(), std::size_t(frames * 9 / 10));
    EXPECT_EQ(heard.back(), qint16(from + frames - 1));
    EXPECT_EQ(heard.back() - heard.front() + 1, qint64(heard.size()));
    EXPECT_GT(furthest, 0.0);
    EXPECT_LE(furthest, 0.25);
    EXPECT_TRUE(test::spinUntil([] { return SinkMonitor::ownSinkInputs() == 0; }, 3000));
}

// Stopped half-way by the row's button: silent at once, and its stream closed on the server.
TEST_F(HistoryPlaybackDesktopTest, stoppingARecordingClosesItsStream)
{
    keep(QByteArray(qsizetype(SinkMonitor::rate) * 2 * 2, char(0x40)));
    m_player.toggle(QStringLiteral("A"), m_folder.path());
    ASSERT_EQ(m_player.playingId(), QStringLiteral("A"));
    ASSERT_TRUE(test::spinUntil([&] { return SinkMonitor::ownSinkInputs() == 1; }, 5000));
    ASSERT_TRUE(test::spinUntil([&] { return m_output->position() > 0; }, 5000));
    m_player.toggle(QStringLiteral("A"), m_folder.path());
    EXPECT_TRUE(m_player.playingId().isEmpty());
    EXPECT_FALSE(m_output->isPlaying());
    EXPECT_TRUE(test::spinUntil([] { return SinkMonitor::ownSinkInputs() == 0; }, 3000));
}

} // namespace
} // namespace lumavert
