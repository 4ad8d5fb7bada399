#include "core/cloud/LongDictation.h"

#include "base/AudioImport.h"
#include "base/Text.h"
#include "core/cloud/PcmAudioFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace lumavert::LongDictation {

namespace {

Error failure(Error::Kind kind, QString description)
{
    return Error { kind, std::move(description), std::nullopt };
}

// One RMS level per window of the recording, the last window possibly shorter.
std::vector<float> levelsOf(const std::vector<qint16>& samples, qint64 frames, qint64 window)
{
    std::vector<float> levels;
    levels.reserve(size_t(frames / window + 1));
    for (qint64 start = 0; start < frames; start += window) {
        const qint64 end = std::min(frames, start + window);
        double sum = 0;
        for (qint64 i = start; i < end; ++i) {
            const double v = samples[size_t(i)] / levelScale;
            sum += v * v;
        }
        levels.push_back(float(std::sqrt(sum / double(end - start))));
    }
    return levels;
}

// The temporary folder and everything in it go when this is destroyed.
struct ScratchFolder
{
    QString path;
    ~ScratchFolder()
    {
        if (!path.isEmpty())
            removeQuietly(path);
    }
};

} // namespace

tl::expected<std::vector<Piece>, Error> pieces(const QString& cafURL)
{
    auto file = PcmAudioFile::open(cafURL);
    if (!file)
        return tl::unexpected(failure(Error::Kind::audio, file.error()));
    // Cutting one channel out of several would send only part of what was said.
    if (file->channels() != 1)
        return tl::unexpected(failure(Error::Kind::notMono,
            QStringLiteral("The recording has %1 channels; only mono can be cut.")
                .arg(file->channels())));
    const double rate = file->sampleRate();
    const qint64 length = file->length();
    if (length < 1)
        return std::vector<Piece> {};
    if (length > qint64(std::numeric_limits<quint32>::max()))
        return tl::unexpected(
            failure(Error::Kind::audio, QStringLiteral("The recording is too long to cut.")));

    std::vector<qint16> samples(static_cast<size_t>(length));
    qint64 read = 0;
    while (read < length) {
        auto got = file->read(samples.data() + read, std::min(readBlockFrames, length - read));
        if (!got)
            return tl::unexpected(failure(Error::Kind::audio, got.error()));
        if (*got == 0)
            break;
        read += *got;
    }

    const qint64 window = std::max<qint64>(1, qint64(levelWindowSeconds * rate));
    const std::vector<float> levels = levelsOf(samples, read, window);
    const double scale = double(AudioImport::plannerSampleRate) / rate;
    const auto total = qint64(double(read) * scale);
    const std::vector<qint64> ends
        = AudioImport::cuts(levels, total, minimumPieceSeconds, maximumPieceSeconds, pauseSeconds);

    ScratchFolder folder;
    // The pieces are the user's speech: a folder only its owner can enter (mkdtemp's 0700), in a
    // shared temporary folder where a name could otherwise be guessed or taken first.
    QTemporaryDir made(QDir::tempPath() + QStringLiteral("/lumavert-long-XXXXXX"));
    if (!made.isValid())
        return tl::unexpected(failure(
            Error::Kind::folder, QStringLiteral("The folder for the pieces could not be made.")));
    made.setAutoRemove(false);
    const QString path = made.path();
    folder.path = path;

    std::vector<Piece> result;
    qint64 start = 0;
    for (size_t index = 0; index < ends.size(); ++index) {
        const qint64 end = std::min(qint64(double(ends[index]) / scale), read);
        if (start >= end)
            continue; // the index is not reused
        const QString base = path + QStringLiteral("/piece-") + QString::number(index);
        const QString caf = base + QStringLiteral(".caf");
        const QString flac = base + QStringLiteral(".flac");
        if (auto written = writePiece(caf, rate, end - start, samples, start); !written)
            return tl::unexpected(failure(Error::Kind::piece, written.error()));
        if (auto encoded = FLACEncoder::encode(caf, flac); !encoded)
            return tl::unexpected(
                Error { Error::Kind::encode, encoded.error().description, encoded.error() });
        QFile bytes(flac);
        if (!bytes.open(QIODevice::ReadOnly))
            return tl::unexpected(failure(Error::Kind::piece, bytes.errorString()));
        result.push_back(Piece { bytes.readAll(), double(end - start) / rate });
        start = end;
    }
    return result;
}

QString join(const QStringList& texts)
{
    static const IcuRegex label(
        QStringLiteral("^\\s*(?:current\\s+)?text\\s+(?:box|field)\\s*:\\s*"),
        IcuRegex::CaseInsensitive);
    QString result;
    for (const QString& raw : texts) {
        QString text = raw;
        if (const auto match = label.firstMatch(text); match && match->start() == 0)
            text.remove(0, match->end());
        if (text.isEmpty())
            continue;
        if (!result.isEmpty() && !result.endsWith(QLatin1Char('\n')))
            result += QLatin1Char(' ');
        result += text;
    }
    return result.trimmed();
}

tl::expected<void, QString> writePiece(const QString& url, double sampleRate, qint64 frameCount,
    const std::vector<qint16>& samples, qint64 firstFrame)
{
    if (frameCount < 0 || frameCount > qint64(std::numeric_limits<quint32>::max()) || firstFrame < 0
        || firstFrame + frameCount > qint64(samples.size()))
        return tl::unexpected(QStringLiteral("The piece lies outside the recording."));
    return PcmAudioFile::writeCaf(url, sampleRate, 1,
        std::span<const qint16>(samples.data() + firstFrame, size_t(frameCount)));
}

void removeQuietly(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace lumavert::LongDictation
