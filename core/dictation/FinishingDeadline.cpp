// Finishing a dictation for its target under a deadline that grows with the text.

#include "core/dictation/DictationCoordinator.h"

#include "core/base/Log.h"
#include "core/base/Text.h"
#include "core/foundation/Deadline.h"

#include <algorithm>

namespace lumavert {

QCoro::Task<std::optional<FinishedText>> DictationCoordinator::finishTranscript(
    TranscriptionResult result, DictationContext context, QUuid sessionID, CancelToken token)
{
    QPointer<DictationCoordinator> self(this);
    const std::optional<FinishingPlan> plan
        = FinishingPlan::make(result.cleanedTranscript, context);
    if (!plan) {
        if (context.outputLanguage)
            updateRecord([](SessionMeta& meta) { meta.translation = QStringLiteral("kept"); });
        co_return FinishedText::asSpoken(result.cleanedTranscript);
    }
    const QString kinds = plan->kinds();
    const bool translates = plan->translateTo.has_value();

    updateRecord([&](SessionMeta& meta) {
        meta.rawTranscript = result.rawTranscript;
        meta.cleanedTranscript = result.cleanedTranscript;
        meta.spokenTranscript = result.cleanedTranscript;
        meta.translatedTo = plan->translateTo;
        meta.modelID = result.modelID;
    });

    context.hints.clear();
    const std::shared_ptr<SendLedger> ledger = m_run->ledger;
    if (m_run->hints) {
        auto hintsTask = *m_run->hints;
        auto gathering = valueWithin<QStringList>(
            clock(), 0.2, [hintsTask] { return hintsTask.get(); }, token);
        auto hints = co_await gathering;
        // Nothing is sent for a dictation that ended while its hints came in.
        if (!self || !isCurrent(sessionID) || token.isCancelled())
            co_return std::nullopt;
        context.hints = hints.value_or(QStringList {});
    }

    m_finishingLabel = plan->label();
    emit finishingLabelChanged();

    const QString text = result.cleanedTranscript;
    SendContext sending(kinds);
    sending.textWords = int(Text::whitespaceWordCount(text));
    sending.vocabularyTerms = settings().vocabularyTermCount(now());
    sending.windowNames = int(context.hints.size());
    sending.spellingPairs = settings().recentCorrectionCount();
    int screenChars = 0;
    for (const QString& line : plan->voice)
        screenChars += Text::graphemeCount(line);
    sending.screenChars = screenChars;
    const SendScope scope(ledger, sending);

    const int characters = Text::graphemeCount(text);
    const double seconds = m_services.finishing
        ? m_services.finishing->finishingDeadline(characters)
        : std::min(characters / 150.0 + 4.0, 20.0);
    std::optional<FinishResult> answer;
    if (auto finisher = m_services.finishing) {
        const FinishingPlan planCopy = *plan;
        auto finishing = valueWithin<FinishResult>(
            clock(), seconds,
            [finisher, text, planCopy, context, scope] {
                return finisher->finish(text, planCopy, context, scope);
            },
            token);
        answer = co_await finishing;
    } else {
        answer = FinishResult::failed(QStringLiteral("no finisher"));
    }
    if (!self)
        co_return std::nullopt;

    m_finishingLabel.reset();
    emit finishingLabelChanged();
    attachSent(sessionID);

    if (!isCurrent(sessionID) || m_state != DictationState::transcribing() || token.isCancelled())
        co_return std::nullopt;

    if (answer && answer->isFinished()) {
        const FinishedText finished { answer->text, kinds, result.cleanedTranscript,
            plan->translateTo, std::nullopt };
        updateRecord([&](SessionMeta& meta) {
            meta.finishing = kinds;
            if (translates)
                meta.translation = QStringLiteral("done");
        });
        if (!m_correctedTranscript.isEmpty()) {
            setCorrectionSegments({});
            setPartialTranscript(answer->text);
            setCorrectedTranscript(answer->text);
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
        updateRecord([&](SessionMeta& meta) {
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
    updateRecord([&](SessionMeta& meta) {
        meta.finishing = QStringLiteral("failed");
        if (translates)
            meta.translation = QStringLiteral("failed");
    });
    co_return asSpoken;
}

} // namespace lumavert
