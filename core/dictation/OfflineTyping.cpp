// Typing a dictation recognised on this computer when the network is gone, and the local style
// touches that dictations get before they are typed.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/base/ReplacementEngine.h"
#include "core/finishing/LocalStyle.h"
#include "core/finishing/TranscriptSanity.h"
#include "core/foundation/SnippetEngine.h"

#include <QDir>

namespace lumavert {

QString DictationCoordinator::localTouches(const QString& text, const DictationContext& context)
{
    QString touched = text;
    if (context.category && context.style)
        touched = LocalStyle::apply(touched, *context.category, *context.style);
    if (context.terminal && !touched.contains(QLatin1Char('\n')))
        touched = LocalStyle::dropFinalPeriod(touched);
    return touched;
}

QCoro::Task<bool> DictationCoordinator::typeOffline(QUuid sessionID)
{
    QPointer<DictationCoordinator> self(this);
    if (!m_services.transcription || !m_run || m_run->record.id != sessionID)
        co_return false;
    const DictationContext& context = m_run->record.context;
    if (isRequest(context.purpose))
        co_return false;
    if (!context.selectedText.value_or(QString()).trimmed().isEmpty())
        co_return false;

    const std::optional<CancelToken> token = m_run->inFlight;
    const QString audioPath = QDir(m_run->record.folder).filePath(QStringLiteral("audio.caf"));
    auto transcription = m_services.transcription;
    auto transcribing = transcription->transcribeOnDevice(audioPath);
    const std::optional<OnDeviceTranscript> heard = co_await transcribing;
    if (!self || !self->isCurrent(sessionID) || (token && token->isCancelled()))
        co_return true;
    if (!heard)
        co_return false;

    const QString raw = heard->text.trimmed();
    const double speechSeconds = m_run->record.speechSeconds.value_or(
        m_run->record.meta.audioDurationSeconds.value_or(0.0));
    if (raw.isEmpty() || TranscriptSanity::isRepetitive(raw)
        || TranscriptSanity::syllableEstimate(raw) > speechSeconds * 4.5 + 4) {
        qCInfo(Log::transcription())
            << "on-device result empty or implausible — saved for later instead";
        co_return false;
    }

    resetLastResult();
    QString typed;
    const QList<Snippet> snippets
        = m_services.snippets ? m_services.snippets->snippets() : QList<Snippet> {};
    if (const std::optional<QString> expansion = SnippetEngine::expansion(raw, snippets)) {
        typed = *expansion;
        m_lastRoute = SnippetText {};
    } else {
        const QList<ReplacementEngine::Rule> rules = settings().replacementRules();
        const QList<ReplacementEngine::Rule> fired = ReplacementEngine::fired(rules, raw);
        if (!fired.isEmpty()) {
            QStringList applied;
            for (const ReplacementEngine::Rule& rule : fired)
                applied << rule.wrong + QStringLiteral(" → ") + rule.right;
            updateRecord([&applied](SessionMeta& meta) { meta.appliedRules = applied; });
        }
        typed = localTouches(ReplacementEngine::apply(rules, raw), m_run->record.context);
    }

    m_lastInsertNote = QStringLiteral("No internet — typed on your computer");
    const QString engine = heard->engine;
    updateRecord([&](SessionMeta& meta) {
        meta.rawTranscript = raw;
        meta.cleanedTranscript = typed;
        meta.modelID = engine;
        meta.onDeviceModel = engine;
        meta.errorCode.reset();
        meta.status = SessionMeta::Status::transcribing;
        DictationReceipt receipt = meta.sent.value_or(DictationReceipt({}, false));
        receipt.onDevice = engine;
        meta.sent = receipt;
    });
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("offline: typed on the computer (%1)").arg(engine);

    const QDateTime pipelineStart = m_run->record.finalizeStartedAt.value_or(now());
    auto inserting = insertResult(typed, pipelineStart, false);
    co_await inserting;
    co_return true;
}

} // namespace lumavert
