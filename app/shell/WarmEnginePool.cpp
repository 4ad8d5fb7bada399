#include "app/shell/WarmEnginePool.h"

#include "app/dictation/LumavertPause.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/input/EventTapEngine.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace lumavert {
namespace {

// Engine building must not compete with the user's work.
QThreadPool& buildPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}

} // namespace

WarmEnginePool::WarmEnginePool(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_dependencies(std::move(dependencies))
{
}

WarmEnginePool::~WarmEnginePool()
{
    // A build in flight finishes first: its engine must not be torn down with the process.
    buildPool().waitForDone();
}

WarmEnginePool::Engine WarmEnginePool::makeEngine() const
{
    return m_dependencies.makeEngine ? m_dependencies.makeEngine()
                                     : std::make_shared<AudioCaptureEngine>();
}

bool WarmEnginePool::microphoneAuthorized() const
{
    return !m_dependencies.microphoneAuthorized || m_dependencies.microphoneAuthorized();
}

WarmEnginePool::Engine WarmEnginePool::take()
{
    if (Engine held = std::exchange(m_preroll, nullptr)) {
        buildSpare();
        return held;
    }
    Engine engine = std::exchange(m_spare, nullptr);
    if (!engine)
        engine = makeEngine();
    buildSpare();
    return engine;
}

void WarmEnginePool::holdPress()
{
    // Paused, the press begins nothing, and the microphone stays shut.
    if (m_preroll || !microphoneAuthorized() || LumavertPause::shared().isPaused())
        return;
    Engine engine = std::exchange(m_spare, nullptr);
    if (!engine)
        engine = makeEngine();
    auto opened = engine->preroll();
    if (!opened) {
        // The dictation, if one begins, tries the microphone again and says what failed.
        qCInfo(Log::audio(), "pre-roll failed: %s", qUtf8Printable(opened.error().description()));
        buildSpare();
        return;
    }
    m_preroll = std::move(engine);
}

void WarmEnginePool::releasePress()
{
    Engine engine = std::exchange(m_preroll, nullptr);
    if (!engine)
        return;
    engine->dropPreroll();
    buildSpare(std::move(engine));
}

void WarmEnginePool::followPresses(EventTapEngine& tap)
{
    // Told on the tap's threads, heard here in the order the press gave them.
    connect(&tap, &EventTapEngine::pressHeldBack, this, &WarmEnginePool::holdPress);
    connect(&tap, &EventTapEngine::heldBackPressEnded, this, &WarmEnginePool::releasePress);
}

void WarmEnginePool::refill()
{
    buildSpare();
}

void WarmEnginePool::rebuild()
{
    m_spare.reset();
    buildSpare();
}

void WarmEnginePool::buildSpare(Engine reuse)
{
    if (m_spare || m_buildingSpare)
        return;
    if (!microphoneAuthorized())
        return;
    m_buildingSpare = true;
    auto make = m_dependencies.makeEngine;
    buildPool().start([this, make, reuse = std::move(reuse)]() mutable {
        Engine engine = reuse ? std::move(reuse)
            : make            ? make()
                              : std::make_shared<AudioCaptureEngine>();
        // A failed prewarm is logged by the engine and still leaves a usable cold engine.
        engine->prewarm();
        // The destructor waits for this job, so the pool still exists here; when it goes before
        // the delivery runs, the delivery and its engine go with it.
        postTo(this, [this, engine = std::move(engine)]() mutable {
            m_buildingSpare = false;
            m_spare = std::move(engine);
            emit spareReady();
        });
    });
}

} // namespace lumavert
