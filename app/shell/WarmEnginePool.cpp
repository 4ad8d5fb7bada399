#include "app/shell/WarmEnginePool.h"
#include "core/base/HandOver.h"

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

WarmEnginePool::Engine WarmEnginePool::take()
{
    Engine engine = std::exchange(m_spare, nullptr);
    if (!engine)
        engine = makeEngine();
    buildSpare();
    return engine;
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

void WarmEnginePool::buildSpare()
{
    if (m_spare || m_buildingSpare)
        return;
    if (m_dependencies.microphoneAuthorized && !m_dependencies.microphoneAuthorized())
        return;
    m_buildingSpare = true;
    auto make = m_dependencies.makeEngine;
    buildPool().start([this, make] {
        Engine engine = make ? make() : std::make_shared<AudioCaptureEngine>();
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
