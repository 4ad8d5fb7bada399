// libFuzzer target: any bytes, read as a CAF or WAV recording, never crash the reader or the
// FLAC encoder behind it and keep their invariants.
#include "fuzz/AudioReaderInvariants.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder
        = QDir::tempPath() + QStringLiteral("/lumavert-audio-fuzz-") + QString::number(::getpid());
    static const bool made = QDir().mkpath(folder);
    if (!made)
        std::abort();
    const QString input = folder + QStringLiteral("/input.caf");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QStringList violations
        = lumavert::fuzz::audioReaderViolations(input, folder + QStringLiteral("/output.flac"));
    if (!violations.isEmpty()) {
        std::fprintf(stderr, "invariant broken: %s\n", qPrintable(violations.join("; ")));
        std::abort();
    }
    return 0;
}
