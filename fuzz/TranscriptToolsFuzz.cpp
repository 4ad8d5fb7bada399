// libFuzzer target: any bytes, read as an imported transcript, a model's answer, a stored
// meeting file, names and notes, never crash the transcript tools and keep their invariants.
#include "fuzz/TranscriptToolsInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations = lumavert::fuzz::transcriptToolsViolations(text);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
