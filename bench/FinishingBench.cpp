// The local cost of finishing one long dictation: a 5,000-word transcript (about 33 minutes of
// speech) and its cleaned text. Figures per step — the plan, the clean-up prompt, tidying the
// reply, the validation gate, the replacement rules, the sanity checks against the levels, the
// transcript diff — and for the whole local road around one model call.

#include "base/ReplacementEngine.h"
#include "base/TranscriptDiff.h"
#include "core/finishing/CleanupPrompt.h"
#include "core/finishing/FinishingPlan.h"
#include "core/finishing/TranscriptSanity.h"
#include "core/finishing/ValidationGate.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace lumavert;

constexpr int kWords = 5000;

struct Corpus
{
    QString spoken;
    QString cleaned;
    QList<ReplacementEngine::Rule> rules;
    QStringList vocabulary;
    QList<PromptV1::SpellingPair> spellings;
    std::vector<float> levels;
    double durationSeconds = 0;
    DictationContext context;
};

const Corpus& corpus()
{
    static const Corpus made = [] {
        Corpus c;
        std::mt19937 random(7);
        const QStringList words = QStringLiteral(
            "the meeting moved to thursday please send notes about budget review and new design "
            "for our team call tomorrow morning with clients project update ready soon thanks "
            "jira github kubernetes two three ten twenty deploy release customer")
                                      .split(u' ');
        const QStringList fillers { "um", "uh", "like", "you know" };
        std::uniform_int_distribution<int> pick(0, int(words.size()) - 1);
        std::uniform_int_distribution<int> roll(0, 99);
        QStringList spoken, cleaned;
        for (int i = 0; i < kWords; ++i) {
            if (roll(random) < 6) {
                spoken << fillers[roll(random) % fillers.size()];
                continue;
            }
            const QString word = words[pick(random)];
            spoken << word;
            cleaned << (i % 12 == 0 ? word.left(1).toUpper() + word.mid(1) : word);
            if (i % 12 == 11)
                cleaned.last() += u'.';
        }
        c.spoken = spoken.join(u' ');
        c.cleaned = cleaned.join(u' ');
        for (int i = 0; i < 50; ++i)
            c.rules << ReplacementEngine::Rule { QStringLiteral("term%1").arg(i),
                QStringLiteral("Term%1").arg(i) };
        c.rules << ReplacementEngine::Rule { "jira", "Jira" }
                << ReplacementEngine::Rule { "github", "GitHub" };
        for (int i = 0; i < 100; ++i)
            c.vocabulary << QStringLiteral("Vocabulary%1").arg(i);
        for (int i = 0; i < 10; ++i)
            c.spellings.append(
                { QStringLiteral("wrong%1").arg(i), QStringLiteral("right%1").arg(i) });
        // One level per 100 ms buffer over 33 minutes.
        c.durationSeconds = 2000;
        std::uniform_real_distribution<float> quiet(0.02f, 0.05f), loud(0.2f, 0.8f);
        for (int i = 0; i < 20000; ++i)
            c.levels.push_back(roll(random) < 70 ? loud(random) : quiet(random));
        c.context.writingMode = WritingMode::polished;
        c.context.category = PromptV1::ToneCategory::email;
        c.context.outputLanguage = QStringLiteral("en");
        for (int i = 0; i < 12; ++i)
            c.context.styleSample << QStringLiteral("An earlier message number %1.").arg(i);
        return c;
    }();
    return made;
}

void BM_Plan(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(FinishingPlan::make(c.spoken, c.context));
}
BENCHMARK(BM_Plan)->Unit(benchmark::kMillisecond);

void BM_CleanupPrompt(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(PromptV1::cleanupPrompt(c.spoken, PromptV1::ToneCategory::email,
            WritingStyle::casual, c.vocabulary, c.spellings));
}
BENCHMARK(BM_CleanupPrompt)->Unit(benchmark::kMillisecond);

void BM_StripArtifacts(benchmark::State& state)
{
    const QString reply
        = QStringLiteral("```text\nCLEAN: ") + corpus().cleaned + QStringLiteral("\n```");
    for (auto _ : state)
        benchmark::DoNotOptimize(ValidationGate::stripArtifacts(reply));
}
BENCHMARK(BM_StripArtifacts)->Unit(benchmark::kMillisecond);

void BM_ValidationGate(benchmark::State& state)
{
    const Corpus& c = corpus();
    bool accepted = false;
    for (auto _ : state)
        accepted = ValidationGate::validate(c.spoken, c.cleaned).accepted;
    state.counters["accepted"] = accepted;
}
BENCHMARK(BM_ValidationGate)->Unit(benchmark::kMillisecond);

void BM_ReplacementRules(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplacementEngine::apply(c.rules, c.cleaned));
    state.counters["rules"] = double(c.rules.size());
}
BENCHMARK(BM_ReplacementRules)->Unit(benchmark::kMillisecond);

void BM_SanityChecks(benchmark::State& state)
{
    const Corpus& c = corpus();
    for (auto _ : state) {
        const double speech = TranscriptSanity::speechSeconds(c.levels, c.durationSeconds);
        benchmark::DoNotOptimize(TranscriptSanity::plausible(c.spoken, speech));
        benchmark::DoNotOptimize(
            TranscriptSanity::droppedSpeech(c.spoken, c.levels, c.durationSeconds));
    }
}
BENCHMARK(BM_SanityChecks)->Unit(benchmark::kMillisecond);

void BM_TranscriptDiff(benchmark::State& state)
{
    const Corpus& c = corpus();
    qsizetype segments = 0;
    for (auto _ : state)
        segments = TranscriptDiff::segments(c.spoken, c.cleaned).size();
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_TranscriptDiff)->Unit(benchmark::kMillisecond);

// Everything the finishing step does on this computer around one model call, the model's reply
// being the cleaned text.
void BM_WholeLocalStep(benchmark::State& state)
{
    const Corpus& c = corpus();
    const QString reply = QStringLiteral("CLEAN: ") + c.cleaned;
    for (auto _ : state) {
        const auto plan = FinishingPlan::make(c.spoken, c.context);
        benchmark::DoNotOptimize(PromptV1::cleanupPrompt(c.spoken, PromptV1::ToneCategory::email,
            WritingStyle::casual, c.vocabulary, c.spellings));
        const QString text = ValidationGate::stripArtifacts(reply);
        if (ValidationGate::validate(c.spoken, text).accepted)
            benchmark::DoNotOptimize(ReplacementEngine::apply(c.rules, text));
        benchmark::DoNotOptimize(TranscriptDiff::segments(c.spoken, text));
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_WholeLocalStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
