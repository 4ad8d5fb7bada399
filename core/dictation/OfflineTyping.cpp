#include "core/dictation/OfflineTyping.h"

#include "core/dictation/ResultInsertion.h"
#include "core/dictation/TranscriptFinishing.h"

#include "base/Log.h"
#include "base/ReplacementEngine.h"
#include "core/finishing/TranscriptSanity.h"
#include "core/foundation/SnippetEngine.h"

#include <QDir>

namespace lumavert {

QCoro::Task<bool> OfflineTyping::type()
{
    DictationRun& run = this->run();
    auto transcription = host().services().transcription;
    if (!transcription || ended())
        co_return false;
    const DictationContext& context = run.record.context;
    if (isRequest(context.purpose))
        co_return false;
    if (!context.selectedText.value_or(QString()).trimmed().isEmpty())
        co_return false;

    const QString audioPath = QDir(run.record.folder).filePath(QStringLiteral("audio.caf"));
    auto transcribing = transcription->transcribeOnDevice(audioPath);
    const std::optional<OnDeviceTranscript> heard = co_await transcribing;
    if (ended())
        co_return true;
    if (!heard)
        co_return false;

    DictationStageHost& c = host();
    const QString raw = heard->text.trimmed();
    const double speechSeconds
        = run.record.speechSeconds.value_or(run.record.meta.audioDurationSeconds.value_or(0.0));
    if (raw.isEmpty() || TranscriptSanity::isRepetitive(raw)
        || TranscriptSanity::syllableEstimate(raw) > speechSeconds * 4.5 + 4) {
        qCInfo(Log::transcription())
            << "on-device result empty or implausible — saved for later instead";
        co_return false;
    }

    QString typed;
    const QList<Snippet> snippets
        = c.services().snippets ? c.services().snippets->snippets() : QList<Snippet> {};
    if (const std::optional<QString> expansion = SnippetEngine::expansion(raw, snippets)) {
        typed = *expansion;
        run.landing.route = SnippetText {};
    } else {
        const QList<ReplacementEngine::Rule> rules = c.settings().replacementRules();
        const QList<ReplacementEngine::Rule> fired = ReplacementEngine::fired(rules, raw);
        if (!fired.isEmpty()) {
            QStringList applied;
            for (const ReplacementEngine::Rule& rule : fired)
                applied << rule.wrong + QStringLiteral(" → ") + rule.right;
            c.updateRecord(run, [&applied](SessionMeta& meta) { meta.appliedRules = applied; });
        }
        typed = TranscriptFinishing::localTouches(
            ReplacementEngine::apply(rules, raw), run.record.context);
    }

    run.landing.note = QStringLiteral("No internet — typed on your computer");
    const QString engine = heard->engine;
    c.updateRecord(run, [&](SessionMeta& meta) {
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

    ResultInsertion inserting(c, heldRun());
    co_await inserting.insertText(typed, false);
    co_return true;
}

} // namespace lumavert
