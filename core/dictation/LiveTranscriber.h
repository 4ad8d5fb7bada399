#pragma once

#include "base/ReplacementEngine.h"
#include "core/cloud/LiveStats.h"
#include "core/cloud/LiveTranscriptionSession.h"
#include "core/dictation/LiveTranscribing.h"

#include <QList>
#include <QMetaObject>

#include <atomic>
#include <functional>
#include <memory>

namespace lumavert {

// Drives one live streaming session for one dictation: opens it with a fixed set-up limit,
// refuses a final text unless the socket carried every recorded byte, and counts every success
// and fallback in the live statistics.
class LiveTranscriber final : public LiveTranscribing
{
public:
    static constexpr double setupTimeoutSeconds = 5.0;

    // `session` lives on the thread that makes the transcriber, normally the main thread.
    LiveTranscriber(std::unique_ptr<LiveTranscriptionSession> session,
        std::function<QList<ReplacementEngine::Rule>()> replacementRules, QString modelID,
        LiveStats stats);
    ~LiveTranscriber() override;

    QCoro::Task<tl::expected<void, QString>> begin(
        QStringList extraVocabulary, SendScope scope) override;
    void enqueue(const QByteArray& chunk) override;
    QCoro::Task<std::optional<TranscriptionResult>> finish(
        double deadlineSeconds, qint64 framesWritten) override;
    QCoro::Task<void> abort() override;
    void setPartialHandler(PartialHandler handler) override;

private:
    std::unique_ptr<LiveTranscriptionSession> m_session;
    std::function<QList<ReplacementEngine::Rule>()> m_replacementRules;
    QString m_modelID;
    LiveStats m_stats;
    QMetaObject::Connection m_partials;
};

} // namespace lumavert
