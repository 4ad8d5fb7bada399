// libFuzzer target: any bytes, read as a model reply, never crash the reply grammar and keep
// its invariants.
#include "fuzz/AgentReplyInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations
        = lumavert::fuzz::agentReplyViolations(reply, lumavert::fuzz::fuzzPatternCompareLimit);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
