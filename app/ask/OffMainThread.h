#pragma once

#include "base/HandOver.h"
#include "base/ResumeOnce.h"
#include "core/foundation/Deadline.h"

#include <qcoro/qcorotask.h>

#include <concepts>
#include <memory>
#include <optional>

namespace lumavert {

// Runs `work` on a pool thread and hands its value back on the awaiting thread, so that reads
// of other applications, which may wait on a slow one, never hold up the main thread. `work`
// must own what it uses: it runs on when its awaiter is gone.
template<typename T, std::invocable Work> QCoro::Task<T> offMainThread(Work work)
{
    auto box = std::make_shared<ResumeOnce<std::optional<T>>>();
    const QFuture<void> running = runInPool(
        [box, work = std::move(work)]() mutable { box->resume(std::optional<T>(work())); });
    // Awaited as a named object: GCC 12 destroys some temporaries of a co_await twice.
    deadline_internal::InstallAwaiter<T> installing(box);
    std::optional<T> done = co_await installing;
    co_return std::move(*done);
}

} // namespace lumavert
