#pragma once

// What must hold for any bytes read as a recording: shared by the fuzz target and the corpus
// replay test. A file is either refused or read to its end within what its header promised.

#include "core/cloud/FLACEncoder.h"
#include "core/cloud/PcmAudioFile.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumavert::fuzz {

// The violated invariants for the file at `path`, empty when all hold. `flacPath` is
// overwritten.
inline QStringList audioReaderViolations(const QString& path, const QString& flacPath)
{
    QStringList violations;
    auto check = [&](bool holds, const char* what) {
        if (!holds)
            violations.append(QString::fromLatin1(what));
    };
    auto file = PcmAudioFile::open(path);
    if (file) {
        check(file->channels() >= 1, "an opened file has a channel");
        check(file->sampleRate() > 0, "an opened file has a sample rate");
        check(file->length() >= 0 && file->length() <= QFile(path).size(),
            "the length fits in the file");
        // Reading is bounded by the channels the encoder accepts; a wider file is still opened.
        if (file->channels() <= FLACEncoder::StreamWriter::maxChannels) {
            constexpr qint64 block = 512;
            std::vector<qint16> buffer(size_t(block) * size_t(file->channels()));
            qint64 total = 0;
            for (;;) {
                auto read = file->read(buffer.data(), block);
                if (!read || *read == 0)
                    break;
                check(*read <= block, "a read stays within its request");
                total += *read;
            }
            check(total <= file->length(), "no more frames are read than the file holds");
        }
    }
    // The encoder opens the same reader and answers with an error rather than ending.
    const auto encoded = FLACEncoder::encode(path, flacPath);
    check(!encoded || file, "the encoder refuses what the reader refuses");
    return violations;
}

} // namespace lumavert::fuzz
