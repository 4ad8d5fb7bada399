#include "app/pill/EarconPlayer.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioCaptureEngine.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/PulseAudioDevices.h"
#include "platform/linux/PulseAudioInput.h"
#include "platform/linux/PulseCuePlayer.h"
#include "tests/support/TestSupport.h"

#include <QLockFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumavert {
namespace {

// Many short dictations with their cues, as a user who taps the talk key does: a start cue, a
// capture, a stop cue and a success cue over each other, with the settings' preview sounds
// beside them, on the real sound server.
void tapManyTimes(int dictations)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    SettingsStore().setSoundsEnabled(true);
    auto connection = PulseConnection::shared();
    if (!connection->ensureConnected())
        std::exit(3);
    auto player = std::make_shared<PulseCuePlayer>(connection);
    CuePlayer::install(player);
    EarconPlayer cues;
    auto devices = std::make_shared<PulseAudioDevices>(connection);
    QTemporaryDir dir;
    qint64 frames = 0;
    for (int i = 0; i < dictations; ++i) {
        AudioCaptureEngine::Dependencies dependencies;
        dependencies.makeInput
            = [connection] { return std::make_shared<PulseAudioInput>(connection); };
        dependencies.devices = devices;
        auto engine = std::make_shared<AudioCaptureEngine>(std::move(dependencies));
        engine->prewarm();
        cues.play(EarconPlayer::Earcon::start);
        // As the settings' preview plays: a sound of its own each time, dropped while it plays.
        player->play(EarconPlayer::load(EarconPlayer::resource(EarconPlayer::Earcon::lock)));
        if (player->playing() == 0)
            std::exit(7); // the cues reach the server
        if (!engine->start(dir.filePath(QStringLiteral("audio-%1.caf").arg(i))))
            std::exit(4);
        test::spinUntil([] { return false; }, 60);
        cues.play(EarconPlayer::Earcon::stop);
        frames += QCoro::waitFor(engine->stop()).framesWritten;
        cues.play(i % 2 ? EarconPlayer::Earcon::success : EarconPlayer::Earcon::error);
        test::spinUntil([] { return false; }, 20);
    }
    // Every cue's stream ends by itself once played.
    if (!test::spinUntil([&] { return player->playing() == 0; }, 10000))
        std::exit(6);
    // Something was recorded at all: the captures really ran.
    std::exit(frames > 0 ? 0 : 5);
}

// The cues once played through Qt's own sound-server client beside the capture's, and the
// process aborted inside the client library now and then ("Assertion 'pd' failed" in its
// dispatcher).
TEST(CueStressDesktop, ManyShortCapturesWithCuesOnEndWell)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "no sound server";
    // In a process of its own, so that an abort fails this test rather than ending the run; the
    // process that waits for it holds the session's sound server.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QLockFile sessionLock(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/lumavert-pulse-tests.lock");
    if (GTEST_FLAG_GET(internal_run_death_test).empty()) {
        ASSERT_TRUE(sessionLock.tryLock(100000));
    }
    EXPECT_EXIT(tapManyTimes(60), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace lumavert
