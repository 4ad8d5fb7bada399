#include "app/styles/IntroStage.h"

#include "base/Text.h"
#include "core/history/HistoryStore.h"
#include "platform/LanguageIdentifier.h"

#include <QLocale>

#include <algorithm>

namespace lumavert {

int IntroStage::currentStep(
    int step, int delayCount, int frozenStep, bool reduceMotion, bool snapshotMode)
{
    if (frozenStep >= 0)
        return std::min(frozenStep, delayCount);
    if (reduceMotion || snapshotMode)
        return delayCount;
    return step;
}

QList<double> IntroStage::waits(const QList<double>& delays)
{
    QList<double> result;
    double previous = 0;
    for (double delay : delays) {
        result.append(std::max(0.0, delay - previous));
        previous = delay;
    }
    return result;
}

QString IntroStage::prefix(const QString& text, int count)
{
    return Text::graphemePrefix(text, std::max(0, count));
}

int IntroStage::length(const QString& text)
{
    return Text::graphemeCount(text);
}

double IntroStage::typingInterval(const QString& text, double duration)
{
    return duration / std::max(1, Text::graphemeCount(text));
}

QString IntroStage::exampleLanguage(const QStringList& texts, const LanguageIdentifier& identifier,
    const QStringList& preferredLanguages)
{
    QStringList codes;
    for (const QString& text : texts) {
        const auto hypotheses = identifier.hypotheses(text, 1);
        if (!hypotheses.empty() && !hypotheses.front().language.isEmpty())
            codes.append(hypotheses.front().language);
    }
    return IntroExamples::pickLanguage(codes, preferredLanguages);
}

const IntroExampleSet& IntroStage::examplesFromHistory()
{
    static const IntroExampleSet& examples = []() -> const IntroExampleSet& {
        QStringList texts;
        if (auto store = HistoryStore::makeDefault()) {
            for (const auto& record : (*store)->visibleRecords(std::nullopt, 30))
                texts.append(
                    record.cleanedTranscript.value_or(record.rawTranscript.value_or(QString())));
        }
        const QString language = exampleLanguage(
            texts, *LanguageIdentifier::current(), QLocale::system().uiLanguages());
        return IntroExamples::set(language);
    }();
    return examples;
}

} // namespace lumavert
