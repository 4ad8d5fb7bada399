// Rendering inline Markdown for the shapes that used to grow quadratically: unclosed or
// mismatched emphasis, strong and strikethrough runs, unclosed code spans and nested links. Each
// shape runs at doubling sizes; the fitted complexity printed last should read N, not N^2.
// "allocations" counts the heap blocks one rendering takes: one per token made a sanitized build
// (the fuzzer's) spend most of its time in the allocator.
#include "core/agent/InlineMarkdown.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <functional>

using namespace lumavert;

namespace {

std::atomic<long> allocations { 0 };

} // namespace

// Qt's strings and lists take their blocks from malloc: counted where it is, beside glibc's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);

void* malloc(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
}

namespace {

QString repeatedTo(const QString& unit, qsizetype size)
{
    return unit.repeated(qMax<qsizetype>(1, size / unit.size()));
}

// Openers that all wait for closers far to the right: every closer used to walk back over the
// pairs already made.
QString nestedEmphasis(qsizetype size)
{
    const qsizetype half = size / 2;
    return repeatedTo(QStringLiteral(" *b"), half) + repeatedTo(QStringLiteral("b* "), half);
}

// Links inside links: every level used to render its whole content again.
QString nestedLinks(qsizetype size)
{
    const qsizetype depth = size / 6;
    return QStringLiteral("[").repeated(depth) + QStringLiteral("x")
        + QStringLiteral("](u)y").repeated(depth);
}

void renderShape(benchmark::State& state, const std::function<QString(qsizetype)>& shape)
{
    const QString text = shape(state.range(0));
    const long before = allocations.load(std::memory_order_relaxed);
    for (auto _ : state)
        benchmark::DoNotOptimize(InlineMarkdown::render(text));
    state.counters["allocations"]
        = double(allocations.load(std::memory_order_relaxed) - before) / double(state.iterations());
    state.SetComplexityN(text.size());
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_UnclosedEmphasis(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) { return repeatedTo(QStringLiteral("a*"), n); });
}

void BM_UnclosedStrong(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) { return repeatedTo(QStringLiteral("**a"), n); });
}

void BM_UnclosedStrikethrough(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) { return repeatedTo(QStringLiteral("~~a"), n); });
}

void BM_UnderscoreRuns(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) { return repeatedTo(QStringLiteral("_a"), n); });
}

void BM_UnclosedCodeSpans(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) { return repeatedTo(QStringLiteral("`a``b"), n); });
}

void BM_NestedEmphasis(benchmark::State& state)
{
    renderShape(state, nestedEmphasis);
}

void BM_NestedLinks(benchmark::State& state)
{
    renderShape(state, nestedLinks);
}

void BM_OrdinaryAnswer(benchmark::State& state)
{
    renderShape(state, [](qsizetype n) {
        return repeatedTo(QStringLiteral("**Pricing** see [the deck](https://example.com) and "
                                         "`code`, *then* ~~not~~ this.\n"),
            n);
    });
}

// 20 KB to 640 KB, doubling.
void sizes(benchmark::internal::Benchmark* bench)
{
    for (int64_t size = 20 << 10; size <= 640 << 10; size *= 2)
        bench->Arg(size);
}

#define SHAPE(name)                                                                                \
    BENCHMARK(name)->Apply(sizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)

SHAPE(BM_UnclosedEmphasis);
SHAPE(BM_UnclosedStrong);
SHAPE(BM_UnclosedStrikethrough);
SHAPE(BM_UnderscoreRuns);
SHAPE(BM_UnclosedCodeSpans);
SHAPE(BM_NestedEmphasis);
SHAPE(BM_NestedLinks);
SHAPE(BM_OrdinaryAnswer);

} // namespace

BENCHMARK_MAIN();
