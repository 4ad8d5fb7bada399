#include "core/cloud/FLACEncoder.h"

#include "core/cloud/PcmAudioFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace lumavert::FLACEncoder {

namespace {

constexpr int kReadFrames = 65536;

} // namespace

tl::expected<Output, EncodeError> encode(const QString& cafURL, const QString& flacURL)
{
    QElapsedTimer timer;
    timer.start();
    QFile::remove(flacURL);

    auto input = PcmAudioFile::open(cafURL);
    if (!input)
        return tl::unexpected(EncodeError::readFailed(input.error()));
    const double rate = input->sampleRate();
    if (rate != std::floor(rate) || rate > 1048575)
        return tl::unexpected(EncodeError::writeFailed(
            QStringLiteral("FLAC cannot carry a sample rate of %1 Hz.").arg(rate)));

    QFile output(flacURL);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tl::unexpected(EncodeError::writeFailed(output.errorString()));
    StreamWriter writer(output, int(rate), input->channels());
    if (auto ok = writer.begin(); !ok)
        return tl::unexpected(EncodeError::writeFailed(ok.error()));

    std::vector<qint16> buffer(size_t(kReadFrames) * size_t(input->channels()));
    while (input->position() < input->length()) {
        auto frames = input->read(buffer.data(), kReadFrames);
        if (!frames)
            return tl::unexpected(EncodeError::writeFailed(frames.error()));
        if (*frames == 0)
            break;
        if (auto ok = writer.write(buffer.data(), *frames); !ok)
            return tl::unexpected(EncodeError::writeFailed(ok.error()));
    }
    if (auto ok = writer.finish(); !ok)
        return tl::unexpected(EncodeError::writeFailed(ok.error()));
    output.close();
    if (output.error() != QFileDevice::NoError)
        return tl::unexpected(EncodeError::writeFailed(output.errorString()));

    const QFileInfo info(flacURL);
    return Output { flacURL, info.exists() ? info.size() : 0, timer.nsecsElapsed() / 1e9 };
}

} // namespace lumavert::FLACEncoder
