// Reading model replies the way the agent does: marker, decision, plain fallback and
// references, for a normal reply and for 200 KB degenerate ones.
#include "core/agent/AgentDecision.h"
#include "core/agent/AgentPrompt.h"

#include <benchmark/benchmark.h>

using namespace lumavert;

namespace {

constexpr int kDegenerateSize = 200 * 1024;

void readReply(const QString& reply)
{
    const auto [marker, stripped] = AgentDecision::stripNeedsScreen(reply);
    auto decision = AgentDecision::parse(stripped);
    if (!decision)
        decision = AgentDecision::plainBody(stripped).has_value()
            ? std::optional(AgentDecision::answerHere(*AgentDecision::plainBody(stripped)))
            : std::nullopt;
    auto references = AgentReference::parse(reply);
    benchmark::DoNotOptimize(marker);
    benchmark::DoNotOptimize(decision);
    benchmark::DoNotOptimize(references);
}

QString normalReply()
{
    return QStringLiteral(
        "<answer from=\"screen\">The invoice total is <ref box=\"412,610,430,700\" "
        "screen=\"1\">€ 84,00</ref>, due on <ref>3 May</ref>. **Pay by "
        "transfer.**</answer>");
}

void BM_NormalReply(benchmark::State& state)
{
    const QString reply = normalReply();
    for (auto _ : state)
        readReply(reply);
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_NormalReply)->Unit(benchmark::kMicrosecond);

void BM_DegenerateSpaces(benchmark::State& state)
{
    const QString reply = QString(kDegenerateSize, ' ') + QStringLiteral("<needs_screen/> x");
    for (auto _ : state)
        readReply(reply);
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_DegenerateSpaces)->Unit(benchmark::kMillisecond);

void BM_DegenerateUnclosedRefs(benchmark::State& state)
{
    QString reply = QStringLiteral("<answer from=\"screen\">");
    while (reply.size() < kDegenerateSize)
        reply += QStringLiteral("<ref>word ");
    for (auto _ : state)
        readReply(reply);
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_DegenerateUnclosedRefs)->Unit(benchmark::kMillisecond);

// One short reference repeated: every one after the first is a duplicate, so the search runs
// through the whole reply.
void BM_RepeatedReferences(benchmark::State& state)
{
    QString reply = QStringLiteral("<answer from=\"screen\">");
    while (reply.size() < state.range(0))
        reply += QStringLiteral("<ref>a</ref>");
    reply += QStringLiteral("</answer>");
    for (auto _ : state)
        readReply(reply);
    state.SetComplexityN(reply.size());
    state.SetBytesProcessed(state.iterations() * reply.size() * 2);
}
BENCHMARK(BM_RepeatedReferences)
    ->Arg(100 * 1024)
    ->Arg(kDegenerateSize)
    ->Arg(2 * kDegenerateSize)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The patterns as written, for comparison, at a fifth of the size (they grow quadratically).
void BM_PatternSpaces40K(benchmark::State& state)
{
    const QString reply = QString(40000, ' ') + QStringLiteral("x");
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentPrompt::needsScreenPattern().contains(reply));
}
BENCHMARK(BM_PatternSpaces40K)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PatternUnclosedRefs40K(benchmark::State& state)
{
    QString reply;
    while (reply.size() < 40000)
        reply += QStringLiteral("<ref>word ");
    for (auto _ : state)
        benchmark::DoNotOptimize(AgentPrompt::refPattern().allMatches(reply).size());
}
BENCHMARK(BM_PatternUnclosedRefs40K)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
