#pragma once

#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace lumavert::test {

// Fresh in-memory defaults for one test; returns the new backend.
inline std::shared_ptr<InMemoryUserDefaultsBackend> freshDefaults()
{
    auto backend = std::make_shared<InMemoryUserDefaultsBackend>();
    UserDefaultsBackend::install(backend);
    return backend;
}

// Spins the event loop until `done` holds or `timeoutMs` passes; returns `done()`.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace lumavert::test
