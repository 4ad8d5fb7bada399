#include "core/dictation/TranscriptFinishing.h"

#include "base/Log.h"
#include "base/Text.h"
#include "core/dictation/OutputLanguageDecision.h"
#include "core/finishing/LocalStyle.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FlowTrace.h"
#include "core/history/ChatStyleInference.h"

#include <algorithm>

namespace lumavert {

QCoro::Task<std::optional<FinishedText>> TranscriptFinishing::finish(
    TranscriptionResult& result, TranscriptRoute route)
{
    if (!std::holds_alternative<PlainDictation>(route))
        co_return FinishedText::asSpoken(result.cleanedTranscript);
    const bool dictation = run().record.context.purpose == SessionPurpose::dictation;

    if (dictation && !co_await fixWords(result))
        co_return std::nullopt;
    if (dictation && run().styleSample && !co_await sampleStyle())
        co_return std::nullopt;
    if (dictation && !run().record.context.outputLanguage
        && host().settings().matchChatLanguage()) {
        OutputLanguageDecision deciding(host(), heldRun());
        co_await deciding.decide(result.cleanedTranscript);
        if (ended())
            co_return std::nullopt;
    }

    std::optional<FinishedText> finished
        = co_await finishUnderDeadline(result, run().record.context);
    if (!finished || ended())
        co_return std::nullopt;
    finished->text = localTouches(finished->text, run().record.context);
    co_return finished;
}

QString TranscriptFinishing::localTouches(const QString& text, const DictationContext& context)
{
    QString touched = text;
    if (context.category && context.style)
        touched = LocalStyle::apply(touched, *context.category, *context.style);
    if (context.terminal && !touched.contains(QLatin1Char('\n')))
        touched = LocalStyle::dropFinalPeriod(touched);
    return touched;
}

QCoro::Task<bool> TranscriptFinishing::fixWords(TranscriptionResult& result)
{
    const auto fix = host().services().finishing;
    if (!fix || !fix->wordFixNeeded(result.cleanedTranscript))
        co_return true;
    FlowTrace::shared().mark(QStringLiteral("wordFixStart"), FlowTrace::uptimeNanoseconds());
    const QString text = result.cleanedTranscript;
    auto fixing = valueWithin<std::optional<QString>>(
        host().clock(), 3.5, [fix, text] { return fix->wordFix(text); }, run().token);
    auto fixed = co_await fixing;
    if (fixed && *fixed)
        result.cleanedTranscript = **fixed;
    FlowTrace::shared().mark(QStringLiteral("wordFixEnd"), FlowTrace::uptimeNanoseconds());
    co_return !ended();
}

// Samples of the user's writing in the target.
QCoro::Task<bool> TranscriptFinishing::sampleStyle()
{
    const SharedTask<QStringList> sampleTask = *run().styleSample;
    auto sampling = valueWithin<QStringList>(
        host().clock(), 0.3, [sampleTask] { return sampleTask.get(); }, run().token);
    auto samples = co_await sampling;
    if (ended())
        co_return false;
    DictationContext& context = run().record.context;
    context.styleSample = samples.value_or(QStringList {});
    if (const auto style = ConversationStyle::inferredStyle(context.styleSample)) {
        context.style = *style;
        const QString name = rawValue(*style);
        host().updateRecord(run(), [&name](SessionMeta& meta) { meta.matchedStyle = name; });
    }
    co_return true;
}

QCoro::Task<std::optional<FinishedText>> TranscriptFinishing::finishUnderDeadline(
    TranscriptionResult result, DictationContext context)
{
    DictationStageHost& c = host();
    DictationRun& run = this->run();
    const CancelToken token = run.token;
    const std::optional<FinishingPlan> plan
        = FinishingPlan::make(result.cleanedTranscript, context);
    if (!plan) {
        if (context.outputLanguage)
            c.updateRecord(
                run, [](SessionMeta& meta) { meta.translation = QStringLiteral("kept"); });
        co_return FinishedText::asSpoken(result.cleanedTranscript);
    }
    const QString kinds = plan->kinds();
    const bool translates = plan->translateTo.has_value();

    c.updateRecord(run, [&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.spokenTranscript = result.cleanedTranscript;
        meta.translatedTo = plan->translateTo;
        meta.modelID = result.modelID;
    });

    context.hints.clear();
    const std::shared_ptr<SendLedger> ledger = run.ledger;
    if (run.hints) {
        auto hintsTask = *run.hints;
        auto gathering = valueWithin<QStringList>(
            c.clock(), 0.2, [hintsTask] { return hintsTask.get(); }, token);
        auto hints = co_await gathering;
        // Nothing is sent for a dictation that ended while its hints came in.
        if (ended())
            co_return std::nullopt;
        context.hints = hints.value_or(QStringList {});
    }

    DictationStageHost& owner = host();
    owner.setFinishingLabel(plan->label());

    const QString text = result.cleanedTranscript;
    SendContext sending(kinds);
    sending.textWords = int(Text::whitespaceWordCount(text));
    sending.vocabularyTerms = owner.settings().vocabularyTermCount(owner.now());
    sending.windowNames = int(context.hints.size());
    sending.spellingPairs = owner.settings().recentCorrectionCount();
    int screenChars = 0;
    for (const QString& line : plan->voice)
        screenChars += Text::graphemeCount(line);
    sending.screenChars = screenChars;
    const SendScope scope(ledger, sending);

    const int characters = Text::graphemeCount(text);
    const double seconds = owner.services().finishing
        ? owner.services().finishing->finishingDeadline(characters)
        : std::min(characters / 150.0 + 4.0, 20.0);
    std::optional<FinishResult> answer;
    if (auto finisher = owner.services().finishing) {
        const FinishingPlan planCopy = *plan;
        auto finishing = valueWithin<FinishResult>(
            owner.clock(), seconds,
            [finisher, text, planCopy, context, scope] {
                return finisher->finish(text, planCopy, context, scope);
            },
            token);
        answer = co_await finishing;
    } else {
        answer = FinishResult::failed(QStringLiteral("no finisher"));
    }
    if (hostGone())
        co_return std::nullopt;

    DictationStageHost& after = host();
    after.setFinishingLabel(std::nullopt);
    after.attachSent(run);

    if (ended() || after.state() != DictationState::transcribing())
        co_return std::nullopt;

    if (answer && answer->isFinished()) {
        const FinishedText finished { answer->text, kinds, result.cleanedTranscript,
            plan->translateTo, std::nullopt };
        after.updateRecord(run, [&](SessionMeta& meta) {
            meta.finishing = kinds;
            if (translates)
                meta.translation = QStringLiteral("done");
        });
        if (!after.correctedTranscript().isEmpty()) {
            after.setCorrectionSegments({});
            after.setPartialTranscript(answer->text);
            after.setCorrectedTranscript(answer->text);
        }
        co_return finished;
    }

    if (!answer) {
        qCInfo(Log::transcription()).noquote()
            << QStringLiteral("finishing (%1) missed its deadline — inserting as spoken")
                   .arg(kinds);
        FinishedText asSpoken = FinishedText::asSpoken(result.cleanedTranscript);
        if (translates)
            asSpoken.note = QStringLiteral("Inserted as you said it — translation took too long");
        after.updateRecord(run, [&](SessionMeta& meta) {
            meta.finishing = QStringLiteral("timeout");
            if (translates)
                meta.translation = QStringLiteral("timeout");
        });
        co_return asSpoken;
    }

    // Model errors may quote the text they were given.
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("finishing (%1) failed (%2) — inserting as spoken")
               .arg(kinds, Log::priv(answer->text));
    FinishedText asSpoken = FinishedText::asSpoken(result.cleanedTranscript);
    if (translates)
        asSpoken.note = QStringLiteral("Inserted as you said it — couldn't translate");
    after.updateRecord(run, [&](SessionMeta& meta) {
        meta.finishing = QStringLiteral("failed");
        if (translates)
            meta.translation = QStringLiteral("failed");
    });
    co_return asSpoken;
}

} // namespace lumavert
