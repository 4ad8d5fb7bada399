// libFuzzer target: any bytes, read as a Word document and as the body inside one, never crash
// the zip and XML readers and keep their invariants.
#include "fuzz/DocxTextInvariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList violations = lumavert::fuzz::docxTextViolations(bytes);
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
