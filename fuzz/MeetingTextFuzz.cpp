// libFuzzer target: any bytes, read as a decoder's probe output and as a notes-app CSV export,
// never crash the parsers and keep their invariants.
#include "fuzz/MeetingTextInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList violations = lumavert::fuzz::probeViolations(text);
    violations += lumavert::fuzz::csvViolations(text);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
