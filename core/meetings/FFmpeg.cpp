#include "core/meetings/FFmpeg.h"

#include "base/Log.h"
#include "platform/MediaSandbox.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>

namespace lumavert::FFmpeg {
namespace {

static_assert(std::endian::native == std::endian::little, "samples arrive as little-endian floats");

constexpr qsizetype readChunk = 65536;

// An open descriptor, closed when it goes.
class OpenFile
{
public:
    explicit OpenFile(int fd)
        : m_fd(fd)
    {
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Regular files only: a FIFO, a device or a folder never reaches the decoder, and opening does
// not wait for a FIFO's writer.
std::unique_ptr<OpenFile> openMedia(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    auto file = std::make_unique<OpenFile>(
        ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file->fd() < 0)
        return nullptr;
    struct stat status
    {
    };
    if (::fstat(file->fd(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    const int flags = ::fcntl(file->fd(), F_GETFL);
    if (flags == -1 || ::fcntl(file->fd(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return nullptr;
    return file;
}

struct Started
{
    std::unique_ptr<OpenFile> input;
    std::unique_ptr<MediaProcess> process;
};

tl::expected<Started, AudioImport::Failure> makeProcess(
    MediaSandbox& sandbox, const QString& path, const QStringList& arguments, MediaOutput output)
{
    const auto unreadable = AudioImport::Failure::unreadable(AudioImport::lowerExtension(path));
    const auto decoder = executableURL(sandbox);
    if (!decoder)
        return tl::unexpected(unreadable);
    auto input = openMedia(path);
    if (!input)
        return tl::unexpected(unreadable);
    auto process = sandbox.start(sandbox.launchCommand(*decoder, arguments), input->fd(), output);
    if (!process)
        return tl::unexpected(unreadable);
    return Started { std::move(input), std::move(process) };
}

bool startsWith(const QString& line, const char* prefix)
{
    return line.startsWith(QLatin1String(prefix));
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

std::optional<double> readDuration(const QString& line)
{
    const QStringList commas = line.mid(9).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (commas.isEmpty())
        return std::nullopt;
    const QStringList parts = commas.first().trimmed().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        // Qt reads "inf", "nan" and signs too; a duration is a finite count of time.
        if (!ok || !std::isfinite(values[i]) || values[i] < 0)
            return std::nullopt;
    }
    // Each part may be finite while the sum overflows.
    const double seconds = values[0] * 3600 + values[1] * 60 + values[2];
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

std::optional<QString> streamIdentifier(const QString& line)
{
    const QString rest = line.mid(8);
    qsizetype end = 0;
    while (end < rest.size()
        && ((rest[end] >= QLatin1Char('0') && rest[end] <= QLatin1Char('9'))
            || rest[end] == QLatin1Char(':')))
        ++end;
    QString id = rest.left(end);
    if (id.endsWith(QLatin1Char(':')))
        id.chop(1);
    if (!id.contains(QLatin1Char(':')) || !id.front().isDigit() || !id.back().isDigit())
        return std::nullopt;
    return id;
}

std::optional<QString> streamLanguage(const QString& head)
{
    if (!head.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const qsizetype open = head.indexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    const QString language = head.mid(open + 1, head.size() - 1 - (open + 1)).toLower();
    if (language.isEmpty() || language == QLatin1String("und"))
        return std::nullopt;
    return language;
}

} // namespace

std::optional<QString> executableURL(MediaSandbox& sandbox)
{
    return sandbox.decoderPath();
}

bool isAvailable(MediaSandbox& sandbox)
{
    return executableURL(sandbox).has_value();
}

QStringList probeArguments()
{
    return { QStringLiteral("-hide_banner"), QStringLiteral("-protocol_whitelist"),
        QStringLiteral("file,pipe"), QStringLiteral("-i"), QLatin1String(inputURL) };
}

tl::expected<Info, AudioImport::Failure> probe(MediaSandbox& sandbox, const QString& path)
{
    const auto unreadable = AudioImport::Failure::unreadable(AudioImport::lowerExtension(path));
    auto started = makeProcess(sandbox, path, probeArguments(), MediaOutput::discard);
    if (!started)
        return tl::unexpected(started.error());
    const auto error = started->process->readErrorToEnd(probeLimit);
    started->process->wait();
    if (!error) {
        qCCritical(Log::session()).noquote()
            << QStringLiteral("ffmpeg: the probe gave no answer in %1 s; stopped")
                   .arg(probeLimit.count());
        return tl::unexpected(unreadable);
    }
    Info info = parseProbe(QString::fromUtf8(*error));
    if (!info.audio.empty())
        return info;
    if (info.hasVideo)
        return tl::unexpected(AudioImport::Failure::noAudio());
    return tl::unexpected(unreadable);
}

Info parseProbe(const QString& text)
{
    Info info;
    bool begun = false;
    std::optional<qsizetype> metadataIndent;
    std::set<QString> seen;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        const QString raw = text.mid(start, end - start);
        start = end + 1;
        if (raw.isEmpty())
            continue;
        qsizetype indent = 0;
        while (indent < raw.size() && raw[indent] == QLatin1Char(' '))
            ++indent;
        const QString line = raw.trimmed();
        if (metadataIndent) {
            if (indent > *metadataIndent)
                continue;
            metadataIndent.reset();
        }
        if (startsWith(line, "Output #"))
            break;
        if (startsWith(line, "Input #"))
            begun = true;
        if (!begun)
            continue;
        if (startsWith(line, "Metadata:")) {
            metadataIndent = indent;
            continue;
        }
        if (!info.duration && startsWith(line, "Duration:")) {
            info.duration = readDuration(line);
            continue;
        }
        if (!startsWith(line, "Stream #"))
            continue;
        const auto id = streamIdentifier(line);
        if (!id || !seen.insert(*id).second)
            continue;
        const qsizetype audio = line.indexOf(QLatin1String(": Audio:"));
        if (audio >= 0) {
            info.audio.push_back(
                { streamLanguage(line.left(audio)), line.contains(QLatin1String("(default)")) });
        } else if (line.contains(QLatin1String(": Video:"))
            && !line.contains(QLatin1String("(attached pic)"))) {
            info.hasVideo = true;
        }
    }
    return info;
}

std::vector<int> tracksToMix(const std::vector<AudioStream>& audio)
{
    if (audio.empty())
        return {};
    std::set<QString> languages;
    for (const auto& stream : audio)
        if (stream.language)
            languages.insert(*stream.language);
    if (languages.size() < 2) {
        std::vector<int> all;
        for (int i = 0; i < std::min<int>(int(audio.size()), 8); ++i)
            all.push_back(i);
        return all;
    }
    for (size_t i = 0; i < audio.size(); ++i)
        if (audio[i].isDefault)
            return { int(i) };
    return { 0 };
}

QStringList decodeArguments(const std::vector<int>& positions)
{
    QStringList arguments { QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-protocol_whitelist"),
        QStringLiteral("file,pipe"), QStringLiteral("-i"), QLatin1String(inputURL) };
    if (positions.size() < 2) {
        arguments << QStringLiteral("-map")
                  << QStringLiteral("0:a:%1").arg(positions.empty() ? 0 : positions.front());
    } else {
        QString filter;
        for (const int position : positions)
            filter += QStringLiteral("[0:a:%1]").arg(position);
        filter += QStringLiteral("amix=inputs=%1:duration=longest[mix]").arg(positions.size());
        arguments << QStringLiteral("-filter_complex") << filter << QStringLiteral("-map")
                  << QStringLiteral("[mix]");
    }
    arguments << QStringLiteral("-vn") << QStringLiteral("-sn") << QStringLiteral("-dn")
              << QStringLiteral("-ac") << QStringLiteral("1") << QStringLiteral("-ar")
              << QStringLiteral("16000") << QStringLiteral("-f") << QStringLiteral("f32le")
              << QStringLiteral("pipe:1");
    return arguments;
}

QStringList encodeArguments()
{
    return { QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
        QStringLiteral("f32le"), QStringLiteral("-ar"), QStringLiteral("16000"),
        QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-i"), QStringLiteral("pipe:0"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-aac_coder"),
        QStringLiteral("fast"), QStringLiteral("-b:a"), QStringLiteral("32k"), QStringLiteral("-f"),
        QStringLiteral("ipod"), QStringLiteral("file:/dev/stdout") };
}

std::unique_ptr<MediaProcess> startEncoder(MediaSandbox& sandbox, int output)
{
    const auto decoder = executableURL(sandbox);
    if (!decoder)
        return nullptr;
    return sandbox.startEncoder(sandbox.launchCommand(*decoder, encodeArguments()), output);
}

tl::expected<void, AudioImport::Error> decode(MediaSandbox& sandbox, const QString& path,
    const std::vector<int>& positions, const Sink& sink, const CancelToken& cancel)
{
    auto started = makeProcess(sandbox, path, decodeArguments(positions), MediaOutput::pipe);
    if (!started)
        return tl::unexpected(started.error());
    MediaProcess& process = *started->process;
    // A decoder blocked in a long read still stops at once when cancelled.
    const int watch = cancel.onCancel([&process] { process.terminate(); });
    auto stop = [&](AudioImport::Error error) -> tl::expected<void, AudioImport::Error> {
        process.terminate();
        process.wait();
        cancel.removeCallback(watch);
        return tl::unexpected(std::move(error));
    };

    std::vector<char> buffer(readChunk);
    std::vector<char> pending;
    pending.reserve(readChunk + 4);
    std::vector<float> samples;
    samples.reserve(readChunk / 4 + 1);
    for (;;) {
        const qint64 count = process.read(buffer);
        if (count < 0)
            return stop(AudioImport::FileError { QStringLiteral("reading the decoder's output") });
        if (count == 0)
            break;
        if (cancel.isCancelled())
            return stop(AudioImport::Cancelled {});
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + count);
        if (pending.size() <= 3)
            continue;
        const size_t usable = pending.size() & ~size_t(3);
        samples.resize(usable / 4);
        std::memcpy(samples.data(), pending.data(), usable);
        if (auto appended = sink(samples); !appended)
            return stop(appended.error());
        pending.erase(pending.begin(), pending.begin() + qsizetype(usable));
    }
    const int status = process.wait();
    cancel.removeCallback(watch);
    if (cancel.isCancelled())
        return tl::unexpected(AudioImport::Cancelled {});
    if (status != 0) {
        qCCritical(Log::session()).noquote() << QStringLiteral("ffmpeg exited %1: %2")
                                                    .arg(status)
                                                    .arg(QString::fromUtf8(process.errorTail()));
        return tl::unexpected(AudioImport::Failure::unreadable(AudioImport::lowerExtension(path)));
    }
    return {};
}

} // namespace lumavert::FFmpeg
