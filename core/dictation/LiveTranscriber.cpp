#include "core/dictation/LiveTranscriber.h"

#include "core/foundation/Log.h"

namespace lumavert {

LiveTranscriber::LiveTranscriber(std::unique_ptr<LiveStreamingSession> session,
    std::function<QList<ReplacementEngine::Rule>()> replacementRules, QString modelID,
    LiveStats stats)
    : m_session(std::move(session))
    , m_replacementRules(std::move(replacementRules))
    , m_modelID(std::move(modelID))
    , m_stats(std::move(stats))
{
}

LiveTranscriber::~LiveTranscriber()
{
    if (!m_closed.exchange(true))
        m_session->close();
}

QCoro::Task<tl::expected<void, QString>> LiveTranscriber::begin(
    QStringList extraVocabulary, SendScope scope)
{
    auto opened = co_await m_session->open(
        std::move(extraVocabulary), setupTimeoutSeconds, std::move(scope));
    if (!opened)
        m_stats.recordFallback(LiveStats::Fallback::neverOpened);
    co_return opened;
}

void LiveTranscriber::enqueue(const QByteArray& chunk)
{
    m_session->ring().append(chunk);
    m_session->pcmAvailable();
}

QCoro::Task<std::optional<TranscriptionResult>> LiveTranscriber::finish(
    double deadlineSeconds, qint64 framesWritten)
{
    const LiveOutcome outcome = co_await m_session->finish(deadlineSeconds);
    if (outcome.kind == LiveOutcome::Kind::unusable) {
        qCInfo(Log::transcription()).noquote()
            << "live session unusable, falling back to upload:" << outcome.text;
        m_stats.recordFallback(LiveStats::classify(outcome.text));
        co_return std::nullopt;
    }
    const qint64 taken = m_session->ring().acceptedBytes();
    const qint64 expected = framesWritten * 2;
    if (taken != expected) {
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("live byte mismatch: socket took %1 of %2 — treating as truncated, "
                              "uploading instead")
                   .arg(taken)
                   .arg(expected);
        m_stats.recordFallback(LiveStats::Fallback::truncated);
        co_return std::nullopt;
    }
    m_stats.recordSuccess();
    const QList<ReplacementEngine::Rule> rules
        = m_replacementRules ? m_replacementRules() : QList<ReplacementEngine::Rule> {};
    co_return TranscriptionResult { outcome.text, ReplacementEngine::apply(rules, outcome.text),
        m_modelID, std::nullopt };
}

QCoro::Task<void> LiveTranscriber::abort()
{
    if (!m_closed.exchange(true))
        m_session->close();
    co_return;
}

void LiveTranscriber::setPartialHandler(PartialHandler handler)
{
    m_session->setPartialHandler(std::move(handler));
}

} // namespace lumavert
