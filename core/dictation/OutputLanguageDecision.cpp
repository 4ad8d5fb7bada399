#include "core/dictation/OutputLanguageDecision.h"

#include "base/Log.h"
#include "core/finishing/OutputLanguage.h"
#include "core/finishing/SpokenTargetLanguage.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FlowTrace.h"

#include <algorithm>

namespace lumavert {

namespace {

QString describe(const QHash<QString, QString>& record)
{
    QStringList keys = record.keys();
    std::sort(keys.begin(), keys.end());
    QStringList pairs;
    for (const QString& key : keys)
        pairs << key + QLatin1Char('=') + record.value(key);
    return pairs.join(QLatin1Char(' '));
}

} // namespace

QCoro::Task<void> OutputLanguageDecision::decide(QString& text)
{
    // Durations come from the host's clock, so they follow a test's clock as well.
    Clock& clock = host().clock();
    const qint64 t0 = clock.monotonicMs();
    FlowTrace::shared().mark(QStringLiteral("languageStart"), FlowTrace::uptimeNanoseconds());
    QHash<QString, QString> record;
    std::optional<QString> target;
    QStringList examples;

    if (const std::optional<SpokenTarget::Match> match = SpokenTarget::parse(text)) {
        record.insert(QStringLiteral("spoken"), match->tag);
        if (OutputLanguage::decide(match->rest, match->tag)
            == OutputLanguage::Decision::translate) {
            text = match->rest;
            record.insert(QStringLiteral("source"), QStringLiteral("spoken"));
            target = match->tag;
        } else {
            record.insert(QStringLiteral("source"), QStringLiteral("spoken, already in it"));
        }
    }

    const auto chatLanguage = run().chatLanguage;
    if (!record.contains(QStringLiteral("source")) && chatLanguage) {
        const qint64 tw = clock.monotonicMs();
        auto reading = *chatLanguage;
        auto waiting
            = valueWithin<ChatLanguage::Verdict>(clock, 0.3, [reading] { return reading.get(); });
        const std::optional<ChatLanguage::Verdict> verdict = co_await waiting;
        if (hostGone())
            co_return;
        if (verdict) {
            record.insert(QStringLiteral("source"), QStringLiteral("chat"));
            record.insert(QStringLiteral("reason"), verdict->reason);
            record.insert(QStringLiteral("readMs"), QString::number(verdict->readMilliseconds));
            record.insert(QStringLiteral("decideMs"), QString::number(verdict->decideMilliseconds));
            target = verdict->tag;
            examples = verdict->examples;
        } else {
            record.insert(QStringLiteral("source"), QStringLiteral("chat, not back in time"));
        }
        record.insert(QStringLiteral("waitMs"), QString::number(clock.monotonicMs() - tw));
    }

    if (target) {
        record.insert(QStringLiteral("target"), *target);
        record.insert(QStringLiteral("decision"),
            OutputLanguage::rawValue(OutputLanguage::decide(text, *target)));
    }

    record.insert(QStringLiteral("ms"), QString::number(clock.monotonicMs() - t0));
    // The decision belongs to the dictation it was made for; a later session makes its own.
    if (!ended()) {
        run().record.context.outputLanguage = target;
        run().record.context.languageExamples
            = target == ChatLanguage::finglish ? examples : QStringList {};
        run().landing.language = record;
    }
    FlowTrace::shared().mark(QStringLiteral("languageEnd"), FlowTrace::uptimeNanoseconds());
    qCInfo(Log::transcription()).noquote()
        << QStringLiteral("chat language: %1").arg(describe(record));
}

} // namespace lumavert
