// libFuzzer target: any bytes, read as a model's answer about a meeting (its notes, a
// recording's notes and transcript, split halves, a piece's transcript), never crash the
// readers and keep their invariants.
#include "fuzz/ModelNotesInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations = lumavert::fuzz::modelNotesViolations(text);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
