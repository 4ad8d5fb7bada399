// Whether a dictionary term occurs as a whole word in a text, for a term found inside many words
// (every hit but none a whole word) and for an ordinary dictation.
#include "core/foundation/DictionaryStore.h"

#include <benchmark/benchmark.h>

using namespace lumavert;

namespace {

void BM_TermInsideEveryWord(benchmark::State& state)
{
    const QString text = QStringLiteral("banana ").repeated(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DictionaryStore::occurs(QStringLiteral("nan"), text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TermInsideEveryWord)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_OrdinaryDictation(benchmark::State& state)
{
    const QString text = QStringLiteral(
        "Send the Kubernetes notes to Priya before the stand-up and ask whether Lumavert ships "
        "on Friday.");
    for (auto _ : state)
        benchmark::DoNotOptimize(DictionaryStore::occurs(QStringLiteral("Lumavert"), text));
}
BENCHMARK(BM_OrdinaryDictation)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
