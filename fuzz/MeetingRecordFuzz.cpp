// libFuzzer target: any bytes, read as a meeting's record, a transcribed piece, its cuts or its
// captions, never crash the readers and keep their invariants.
#include "fuzz/MeetingRecordInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations = lumavert::fuzz::meetingRecordViolations(bytes);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
