// Learning from a correction of a long dictation: the inserted text of N words and the field's
// text after the user fixed a handful of them. The alignment keeps two rows of distances and two
// bits per cell, so "cell_bytes" grows as N² / 4 rather than 8 N² for a matrix of doubles.

#include "core/finishing/CorrectionLearner.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace lumavert;

std::pair<QString, QString> dictation(int words)
{
    static const char* vocabulary[] = { "the", "meeting", "with", "snoh", "about", "kubernetis",
        "tomorrow", "and", "we", "should", "review", "figma", "designs", "before", "lunch" };
    std::mt19937 random(7);
    QStringList said;
    for (int i = 0; i < words; ++i)
        said.append(QString::fromLatin1(vocabulary[random() % std::size(vocabulary)]));
    QStringList edited = said;
    for (int i = 0; i < edited.size(); ++i) {
        if (edited[i] == QLatin1String("kubernetis") && i % 7 == 0)
            edited[i] = QStringLiteral("Kubernetes");
    }
    return { said.join(QLatin1Char(' ')), edited.join(QLatin1Char(' ')) };
}

void BM_Candidates(benchmark::State& state)
{
    const int words = int(state.range(0));
    const auto [said, edited] = dictation(words);
    for (auto _ : state) {
        auto result = CorrectionLearner::candidates(said, edited, {});
        benchmark::DoNotOptimize(result);
    }
    state.counters["words"] = words;
    state.counters["cell_bytes"] = double(words + 1) * double(words + 1) / 4.0;
}
BENCHMARK(BM_Candidates)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
