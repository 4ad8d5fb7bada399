#include "core/dictation/LiveTranscriber.h"

#include "base/Log.h"

#include <QPointer>
#include <QThread>

namespace lumavert {

namespace {

QString startErrorText(const LiveTranscriptionSession::StartError& error)
{
    if (const auto* live = std::get_if<LiveError>(&error))
        return live->description();
    return std::get<QString>(error);
}

} // namespace

LiveTranscriber::LiveTranscriber(std::unique_ptr<LiveTranscriptionSession> session,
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
    QObject::disconnect(m_partials);
    // The capture's thread may hold the last reference; the session and its transport belong to
    // their own thread and must close and go there.
    if (m_session->thread() != QThread::currentThread()) {
        m_session.release()->deleteLater();
        return;
    }
    m_session->abort();
}

QCoro::Task<tl::expected<void, QString>> LiveTranscriber::begin(
    QStringList extraVocabulary, SendScope scope)
{
    auto opening = m_session->start(setupTimeoutSeconds, std::move(extraVocabulary), scope);
    auto opened = co_await std::move(opening);
    if (!opened) {
        m_stats.recordFallback(LiveStats::Fallback::neverOpened);
        co_return tl::make_unexpected(startErrorText(opened.error()));
    }
    co_return tl::expected<void, QString> {};
}

void LiveTranscriber::enqueue(const QByteArray& chunk)
{
    m_session->enqueue(chunk);
}

QCoro::Task<std::optional<TranscriptionResult>> LiveTranscriber::finish(
    double deadlineSeconds, qint64 framesWritten)
{
    auto finishing = m_session->finish(deadlineSeconds);
    const LiveOutcome outcome = co_await std::move(finishing);
    if (outcome.kind == LiveOutcome::Case::unusable) {
        qCInfo(Log::transcription()).noquote()
            << "live session unusable, falling back to upload:" << outcome.text;
        m_stats.recordFallback(LiveStats::classify(outcome.text));
        co_return std::nullopt;
    }
    const qint64 taken = m_session->acceptedBytes();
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
    m_session->abort();
    co_return;
}

void LiveTranscriber::setPartialHandler(PartialHandler handler)
{
    QObject::disconnect(m_partials);
    if (!handler)
        return;
    m_partials = QObject::connect(m_session.get(), &LiveTranscriptionSession::partialTranscript,
        m_session.get(), [handler = std::move(handler)](const QString& text) { handler(text); });
}

} // namespace lumavert
