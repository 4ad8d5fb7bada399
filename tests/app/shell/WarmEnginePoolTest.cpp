#include "app/shell/WarmEnginePool.h"

#include "app/dictation/LumavertPause.h"
#include "core/input/EventTapEngine.h"
#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace lumavert {
namespace {

// Engines on a scripted audio system; each background build waits at a gate the test opens, so
// a test decides when a build finishes. The state is shared with the builds, which may outlive
// a test.
class WarmEnginePoolTest : public ::testing::Test
{
protected:
    struct Shared
    {
        std::shared_ptr<FakeAudioSystem> audio = FakeAudioSystem::create();
        FakeClock clock;
        std::atomic<int> made { 0 };
        std::atomic<int> destroyed { 0 };
        std::atomic<bool> authorized { true };
        QSemaphore gate;
    };

    WarmEnginePool::Dependencies dependencies(bool gated = false)
    {
        WarmEnginePool::Dependencies d;
        d.makeEngine = [s = shared, gated] {
            if (gated && QThread::currentThread() != QCoreApplication::instance()->thread())
                s->gate.acquire();
            AudioCaptureEngine::Dependencies engine;
            engine.makeInput = s->audio->factory();
            engine.clock = &s->clock;
            ++s->made;
            return WarmEnginePool::Engine(
                new AudioCaptureEngine(engine), [s](AudioCaptureEngine* e) {
                    delete e;
                    ++s->destroyed;
                });
        };
        d.microphoneAuthorized = [s = shared] { return s->authorized.load(); };
        return d;
    }
    // Lets one build through and waits for its engine to arrive.
    bool finishBuild(WarmEnginePool& pool)
    {
        shared->gate.release();
        return test::spinUntil([&] { return !pool.buildingSpare(); });
    }

    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    std::atomic<int>& made = shared->made;
    std::atomic<int>& destroyed = shared->destroyed;
    std::atomic<bool>& authorized = shared->authorized;
    QSemaphore& gate = shared->gate;
    std::shared_ptr<FakeAudioSystem>& audio = shared->audio;
};

class GatedPool : public WarmEnginePoolTest
{
protected:
    void SetUp() override { pool = std::make_unique<WarmEnginePool>(dependencies(true)); }
    void TearDown() override
    {
        gate.release(100);
        test::spinUntil([&] { return !pool->buildingSpare(); });
    }
    std::unique_ptr<WarmEnginePool> pool;
};

TEST_F(GatedPool, TheFirstTakeIsColdAndTheNextGetsThePreparedSpare)
{
    const auto cold = pool->take();
    ASSERT_TRUE(cold);
    EXPECT_FALSE(cold->isPrewarmed());
    EXPECT_TRUE(pool->buildingSpare());

    ASSERT_TRUE(finishBuild(*pool));
    EXPECT_TRUE(pool->hasSpare());
    const auto warm = pool->take();
    EXPECT_TRUE(warm->isPrewarmed());
    EXPECT_NE(warm, cold);
    // Taking the spare starts the next one at once.
    EXPECT_FALSE(pool->hasSpare());
    EXPECT_TRUE(pool->buildingSpare());
}

TEST_F(GatedPool, TwoQuickDictationsStartOneBuild)
{
    pool->refill();
    ASSERT_TRUE(finishBuild(*pool));
    const auto first = pool->take();
    const auto second = pool->take(); // before the new build has finished
    EXPECT_TRUE(first->isPrewarmed());
    EXPECT_FALSE(second->isPrewarmed());
    pool->refill();
    pool->prewarm();
    ASSERT_TRUE(finishBuild(*pool));
    EXPECT_TRUE(pool->hasSpare());
    // One engine per take and one per build: no second build was started.
    EXPECT_EQ(made.load(), 3);
}

TEST_F(GatedPool, RebuildDuringABuildOnlyDropsTheSpareAndTheRunningBuildSuppliesTheNext)
{
    pool->refill();
    ASSERT_TRUE(finishBuild(*pool));
    pool->rebuild();
    EXPECT_FALSE(pool->hasSpare());
    EXPECT_TRUE(pool->buildingSpare());
    pool->refresh();
    ASSERT_TRUE(finishBuild(*pool));
    EXPECT_TRUE(pool->hasSpare());
    EXPECT_EQ(made.load(), 2);
}

TEST_F(WarmEnginePoolTest, WithoutMicrophoneAccessNothingIsEverPrepared)
{
    authorized = false;
    gate.release(100);
    WarmEnginePool pool(dependencies());
    pool.refill();
    pool.rebuild();
    EXPECT_FALSE(pool.buildingSpare());
    for (int i = 0; i < 3; ++i) {
        const auto engine = pool.take();
        ASSERT_TRUE(engine);
        EXPECT_FALSE(engine->isPrewarmed());
        EXPECT_FALSE(pool.buildingSpare());
    }
    EXPECT_EQ(made.load(), 3);

    authorized = true;
    pool.refill();
    ASSERT_TRUE(test::spinUntil([&] { return pool.hasSpare(); }));
}

TEST_F(WarmEnginePoolTest, AFailedPrewarmStillYieldsAnEngine)
{
    audio->setInputFormat({ 0, 0, AudioFormat::SampleFormat::float32, false });
    WarmEnginePool pool(dependencies());
    pool.refill();
    ASSERT_TRUE(test::spinUntil([&] { return pool.hasSpare(); }));
    const auto engine = pool.take();
    ASSERT_TRUE(engine);
    EXPECT_FALSE(engine->isPrewarmed());
    EXPECT_TRUE(test::spinUntil([&] { return pool.hasSpare(); }));
}

TEST_F(WarmEnginePoolTest, ABuildThatOutlivesThePoolIsDropped)
{
    auto pool = std::make_unique<WarmEnginePool>(dependencies(true));
    pool->refill();
    gate.release();
    pool.reset();
    // The finished engine comes back, finds no pool and is released.
    EXPECT_TRUE(test::spinUntil([&] { return destroyed.load() == 1; }));
    EXPECT_EQ(made.load(), 1);
}

// The talk key through a tap that tells no other key (the desktop portal's on KDE): a press
// begins a dictation only once it outlasts the hold-back, and the pool's microphone listens
// meanwhile. The dictation's part is played as it takes its engine: from the pool at the begin.
class HeldBackPress : public WarmEnginePoolTest
{
protected:
    using K = KeyEvents::Key;

    void SetUp() override
    {
        keyboard.setOtherKeysUnseen();
        tap = std::make_unique<EventTapEngine>(HotkeyKey::rightControl, keyboard, shared->clock);
        pool = std::make_unique<WarmEnginePool>(dependencies());
        pool->followPresses(*tap);
        QObject::connect(tap.get(), &EventTapEngine::intentDetected, &dictationSide,
            [this](HotkeyIntent intent) {
                if (intent != HotkeyIntent::begin)
                    return;
                dictation = pool->take();
                ASSERT_TRUE(dictation->start(recording(), [this](const QByteArray& chunk) {
                    std::lock_guard lock(mutex);
                    heard += chunk;
                }));
            });
        ASSERT_TRUE(tap->start());
        pool->refill();
        ASSERT_TRUE(test::spinUntil([&] { return pool->hasSpare(); }));
    }
    void TearDown() override
    {
        tap->stop();
        pool.reset();
    }

    QString recording() const { return folder.filePath(QStringLiteral("audio.caf")); }

    // The hold-back's timer is armed on the tap's timer queue before time moves.
    void advance(std::chrono::milliseconds by)
    {
        tap->drainTimerQueue();
        shared->clock.advance(by);
        tap->drainTimerQueue();
    }

    // 20 ms buffers of speech, fed to the stream as the microphone's thread would.
    static std::vector<qint16> speak(FakeAudioInput& stream, int buffers, int start)
    {
        std::vector<qint16> samples;
        for (int i = 0; i < buffers * 320; ++i)
            samples.push_back(qint16((start + i) % 30000 + 1));
        const AudioFormat format { 16000, 1, AudioFormat::SampleFormat::int16, true };
        for (int i = 0; i < buffers; ++i)
            EXPECT_TRUE(stream.deliver({ format, samples.data() + i * 320, 320, std::nullopt }));
        return samples;
    }

    qsizetype heardBytes()
    {
        std::lock_guard lock(mutex);
        return heard.size();
    }

    static QByteArray bytes(const std::vector<qint16>& samples)
    {
        return QByteArray(
            reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * 2));
    }

    FakeKeyEvents keyboard;
    std::unique_ptr<EventTapEngine> tap;
    std::unique_ptr<WarmEnginePool> pool;
    QObject dictationSide;
    QTemporaryDir folder;
    WarmEnginePool::Engine dictation;
    std::mutex mutex;
    QByteArray heard;
};

TEST_F(HeldBackPress, WhatIsSaidDuringTheHoldBackStartsTheRecording)
{
    keyboard.pressModifier(K::rightControl);
    ASSERT_TRUE(pool->isHoldingPress());
    const auto listening = audio->newestGraph();
    ASSERT_TRUE(listening->isRunning());
    const auto said = speak(*listening, 30, 1);
    advance(std::chrono::milliseconds(799));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dictation);

    advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(test::spinUntil([&] { return dictation != nullptr; }));
    EXPECT_FALSE(pool->isHoldingPress());
    // The stream that heard the press records on.
    ASSERT_TRUE(listening->isRunning());
    const auto after = speak(*listening, 10, 20000);
    ASSERT_TRUE(test::spinUntil([&] { return heardBytes() == 2 * 40 * 320; }));
    keyboard.releaseModifier(K::rightControl);

    auto stopped = dictation->stop();
    ASSERT_TRUE(test::spinUntil([&] {
        if (shared->clock.pendingSleepers() > 0)
            shared->clock.advance(AudioCaptureEngine::tailTimeout);
        return stopped.isReady();
    }));
    EXPECT_EQ(QCoro::waitFor(std::move(stopped)).framesWritten, 40 * 320);
    QFile file(recording());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().mid(68), bytes(said) + bytes(after));
    EXPECT_EQ(heard, bytes(said) + bytes(after));
}

TEST_F(HeldBackPress, AShortcutsPressClosesTheMicrophoneAndWritesNothing)
{
    keyboard.pressModifier(K::rightControl);
    const auto listening = audio->newestGraph();
    ASSERT_TRUE(listening->isRunning());
    speak(*listening, 15, 1);
    advance(std::chrono::milliseconds(300));
    keyboard.releaseModifier(K::rightControl);

    EXPECT_FALSE(pool->isHoldingPress());
    EXPECT_FALSE(listening->isOpen());
    advance(std::chrono::milliseconds(2000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(dictation);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    // The engine is made ready again for the next press, without a second engine.
    ASSERT_TRUE(test::spinUntil([&] { return pool->hasSpare(); }));
    EXPECT_EQ(made.load(), 1);
}

TEST_F(HeldBackPress, WhilePausedAPressOpensNoMicrophone)
{
    LumavertPause::shared().setPausedUntil(LumavertPause::distantFuture());
    keyboard.pressModifier(K::rightControl);
    const bool holding = pool->isHoldingPress();
    const bool listening = audio->newestGraph()->isRunning();
    LumavertPause::shared().setPausedUntil(std::nullopt);
    EXPECT_FALSE(holding);
    EXPECT_FALSE(listening);
    keyboard.releaseModifier(K::rightControl);
}

} // namespace
} // namespace lumavert
