#include "app/shell/WarmEnginePool.h"

#include "platform/fake/FakeAudioInput.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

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

} // namespace
} // namespace lumavert
