#include "core/dictation/RecordingCap.h"

#include "base/Log.h"

namespace lumavert {

namespace {

QCoro::Task<void> capTimer(DictationStageHost::Ref self, Clock& clock,
    std::shared_ptr<DictationRun> run, std::chrono::milliseconds after,
    std::function<void(DictationStageHost&)> fire)
{
    const CancelToken cap = run->capture.cap;
    co_await clock.sleep(after, cap);
    if (cap.isCancelled() || run->ended() || !self
        || self->state().kind() != DictationState::Kind::recording)
        co_return;
    fire(*self);
}

} // namespace

void RecordingCap::arm()
{
    run().capture.cap = CancelToken();
    const auto cap = std::chrono::milliseconds(qint64(capSeconds * 1000));
    capTimer(hostRef(), host().clock(), heldRun(), cap - std::chrono::seconds(60),
        [](DictationStageHost& c) {
            c.setCoachingHint(QStringLiteral("One minute left — 30-minute limit"));
        });
    capTimer(hostRef(), host().clock(), heldRun(), cap, [](DictationStageHost& c) {
        qCInfo(Log::session()) << "recording cap reached — finalizing";
        c.finalize();
    });
}

} // namespace lumavert
