// libFuzzer target: any bytes, read as an answer's inline Markdown, never crash the renderer and
// keep its invariants. The shapes that matter here are long runs of unclosed or nested markup;
// scripts/fuzz keeps them to 1 KB for speed, and a run by hand may take longer ones
// (-max_len=200000).
#include "fuzz/InlineMarkdownInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString markdown
        = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations = lumavert::fuzz::inlineMarkdownViolations(markdown);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
