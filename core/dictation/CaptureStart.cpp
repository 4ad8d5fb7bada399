// Capture start: the optional live session, its partial pump and opening, and the engine start.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FileLayout.h"
#include "core/foundation/FlowTrace.h"

#include <QThreadPool>

namespace lumavert {

namespace {

DictationFailure failureOfStart(const CaptureStartError& error)
{
    if (const auto* capture = std::get_if<CaptureError>(&error)) {
        if (capture->kind == CaptureError::Kind::noInputDevice)
            return DictationFailure::noMicrophone;
    }
    return DictationFailure::audio;
}

} // namespace

void DictationCoordinator::startCapture(
    const std::shared_ptr<AudioCapturing>& engine, const QUuid& sessionID, const QString& folder)
{
    if (!isCurrent(sessionID) || !engine || m_capture != engine
        || m_state.kind() != DictationState::Kind::warming) {
        qCInfo(Log::audio()) << "engine start skipped — session moved on before the mic came up";
        return;
    }

    m_run->live = m_services.transcription ? m_services.transcription->makeLiveSession() : nullptr;
    m_run->liveActive = m_run->live != nullptr;

    AudioCapturing::PcmSink sink;
    if (auto live = m_run->live) {
        std::weak_ptr<LiveTranscribing> weakLive = live;
        sink = [weakLive](const QByteArray& chunk) {
            if (auto held = weakLive.lock())
                held->enqueue(chunk);
        };

        // Partial texts are taken only while their dictation runs.
        QPointer<DictationCoordinator> self(this);
        std::weak_ptr<DictationRun> weakRun = m_run;
        live->setPartialHandler([self, weakRun](const QString& text) {
            const std::shared_ptr<DictationRun> run = weakRun.lock();
            if (!self || !run)
                return;
            run->lastInterim = text;
            self->setPartialTranscript(text);
        });

        openLiveSession(live, sessionID, m_run->hints, m_run->ledger);
    }

    const std::optional<QString> hint
        = m_services.capture ? m_services.capture->beforeCapture() : std::nullopt;

    FlowTrace::shared().markSession(
        QStringLiteral("micStarting"), sessionID, FlowTrace::uptimeNanoseconds());
    const auto started = engine->start(FileLayout::audioCAF(folder), sink);
    if (!started) {
        qCCritical(Log::audio()).noquote()
            << QStringLiteral("audio engine failed to start: %1").arg(describe(started.error()));
        apply(DictationEvent::engineFailed(failureOfStart(started.error())));
        if (auto held = std::exchange(m_capture, nullptr)) {
            auto stopInBackground
                = [](std::shared_ptr<AudioCapturing> failed) -> QCoro::Task<void> {
                co_await failed->stop();
            };
            stopInBackground(held);
        }
        discardSession();
        setSession(std::nullopt);
        return;
    }

    FlowTrace::shared().markSession(
        QStringLiteral("micStarted"), sessionID, FlowTrace::uptimeNanoseconds());
    apply(DictationEvent(DictationEvent::Kind::engineStarted));
    if (hint)
        setCoachingHint(hint);
    if (m_pendingLockIn) {
        m_pendingLockIn = false;
        apply(DictationEvent(DictationEvent::Kind::lockIn));
    }
    armRecordingCap();
}

QCoro::Task<void> DictationCoordinator::openLiveSession(std::shared_ptr<LiveTranscribing> live,
    QUuid sessionID, std::optional<SharedTask<QStringList>> hints,
    std::shared_ptr<SendLedger> ledger)
{
    QPointer<DictationCoordinator> self(this);
    Clock& clock = this->clock();
    QStringList words;
    if (hints) {
        auto waiting = valueWithin<QStringList>(clock, 0.2, [hints] { return hints->get(); });
        auto hinted = co_await waiting;
        words = hinted.value_or(QStringList {});
    }
    auto opening = live->begin(words, SendScope(ledger));
    const auto opened = co_await opening;
    if (!opened) {
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("live session did not open (%1) — this dictation uploads instead")
                   .arg(opened.error());
        // Only the session that made this live session loses its live result.
        if (self && self->isCurrent(sessionID) && self->m_run->live == live)
            self->m_run->liveActive = false;
    }
    if (self)
        self->attachSentLater(sessionID);
}

void DictationCoordinator::attachSentLater(const QUuid& sessionID)
{
    post([sessionID](DictationCoordinator& self) { self.attachSent(sessionID); });
}

void DictationCoordinator::attachSent(const QUuid& sessionID)
{
    if (!isCurrent(sessionID))
        return;
    const std::vector<SentItem> taken = m_run->ledger->drain();
    if (taken.empty())
        return;
    updateRecord([&taken](SessionMeta& meta) {
        DictationReceipt receipt = meta.sent.value_or(DictationReceipt({}, false));
        receipt.append(taken);
        meta.sent = receipt;
    });
}

} // namespace lumavert
