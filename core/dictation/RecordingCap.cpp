#include "core/dictation/RecordingCap.h"

#include "core/base/Log.h"
#include "core/dictation/DictationCoordinator.h"

namespace lumavert {

namespace {

QCoro::Task<void> capTimer(QPointer<DictationCoordinator> self, Clock& clock,
    std::shared_ptr<DictationRun> run, std::chrono::milliseconds after,
    std::function<void(DictationCoordinator&)> fire)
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
    const auto cap
        = std::chrono::milliseconds(qint64(DictationCoordinator::recordingCapSeconds * 1000));
    capTimer(&coordinator(), coordinator().clock(), heldRun(), cap - std::chrono::seconds(60),
        [](DictationCoordinator& c) {
            c.setCoachingHint(QStringLiteral("One minute left — 30-minute limit"));
        });
    capTimer(&coordinator(), coordinator().clock(), heldRun(), cap, [](DictationCoordinator& c) {
        qCInfo(Log::session()) << "recording cap reached — finalizing";
        c.finalize();
    });
}

} // namespace lumavert
