#include "core/meetings/AudioImport.h"

#include "base/Log.h"
#include "base/Text.h"
#include "core/finishing/OutputLanguage.h"
#include "core/meetings/FFmpeg.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingStream.h"
#include "platform/LanguageIdentifier.h"
#include "platform/MediaReader.h"
#include "platform/MediaSandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>
#include <limits>

namespace lumavert::AudioImport {
namespace {

QSet<QString> setOf(std::initializer_list<const char*> names)
{
    QSet<QString> set;
    for (const char* name : names)
        set.insert(QString::fromLatin1(name));
    return set;
}

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

Failure unreadableFile(const QString& path)
{
    return Failure::unreadable(lowerExtension(path));
}

const Failure* failureOf(const Error& error)
{
    return std::get_if<Failure>(&error);
}

} // namespace

const QSet<QString>& audioExtensions()
{
    static const QSet<QString> set = setOf({ "mp3", "m4a", "aac", "adts", "wav", "aiff", "aif",
        "aifc", "caf", "flac", "ogg", "oga", "opus", "spx", "amr", "3gp", "m4b", "m4r", "wma",
        "xwm", "webm", "weba", "mka", "mp2", "mpga", "ac3", "eac3", "dts", "wv", "ape", "tta",
        "tak", "au", "snd", "w64", "mpc", "ra", "gsm", "voc" });
    return set;
}

const QSet<QString>& videoExtensions()
{
    static const QSet<QString> set = setOf(
        { "mp4", "mov", "qt", "m4v", "avi", "divx", "mkv", "3g2", "3gpp", "wmv", "asf", "flv",
            "f4v", "ts", "mts", "m2ts", "mpg", "mpeg", "vob", "ogv", "rm", "rmvb", "dv", "mxf" });
    return set;
}

const QSet<QString>& transcriptExtensions()
{
    static const QSet<QString> set
        = setOf({ "txt", "srt", "vtt", "md", "markdown", "docx", "rtf", "doc" });
    return set;
}

FileKind fileKind(const QString& path)
{
    const QString extension = lowerExtension(path);
    if (extension.isEmpty())
        return FileKind::unknown;
    if (transcriptExtensions().contains(extension))
        return FileKind::transcript;
    if (videoExtensions().contains(extension))
        return FileKind::video;
    if (audioExtensions().contains(extension))
        return FileKind::audio;
    return FileKind::unknown;
}

tl::expected<void, Failure> preflight(const QString& path)
{
    const QFileInfo info(path);
    // Regular files only: a FIFO or a device is never opened for its contents.
    if (!info.isFile() || !info.isReadable())
        return tl::unexpected(unreadableFile(path));
    if (info.size() == 0)
        return tl::unexpected(Failure::empty());
    return {};
}

tl::expected<Probe, Failure> probe(const QString& path, MediaSandbox& sandbox, MediaReader& reader)
{
    if (auto checked = preflight(path); !checked)
        return tl::unexpected(checked.error());
    const bool decoder = FFmpeg::isAvailable(sandbox);
    const MediaReader::AssetInfo asset = reader.probeAsset(path);
    auto fromFileReader = [&]() -> std::optional<Probe> {
        if (decoder)
            return std::nullopt;
        if (const auto length = reader.fileDuration(path))
            return Probe { *length, false };
        return std::nullopt;
    };
    std::optional<Failure> platformFailure;
    if (asset.outcome == MediaReader::Outcome::protectedContent) {
        return tl::unexpected(Failure::protectedContent());
    } else if (asset.outcome == MediaReader::Outcome::done && asset.audioTracks > 0) {
        const bool usable = std::isfinite(asset.duration) && asset.duration >= 0;
        return Probe { usable ? asset.duration : 0, asset.videoTracks > 0 };
    } else if (auto length = fromFileReader()) {
        return *length;
    } else if (asset.outcome == MediaReader::Outcome::done && asset.videoTracks > 0) {
        platformFailure = Failure::noAudio();
    } else {
        platformFailure = unreadableFile(path);
    }
    if (!decoder)
        return tl::unexpected(*platformFailure);
    const auto info = FFmpeg::probe(sandbox, path);
    if (!info)
        return tl::unexpected(info.error());
    const double duration = info->duration.value_or(0);
    return Probe { std::isfinite(duration) && duration >= 0 ? duration : 0, info->hasVideo };
}

Meeting::Kind meetingKind(FileKind kind, double seconds)
{
    switch (kind) {
    case FileKind::video:
        return Meeting::Kind::recording;
    case FileKind::transcript:
        return Meeting::Kind::transcript;
    case FileKind::audio:
    case FileKind::unknown:
        break;
    }
    // Not a number compares false: a recording.
    return seconds <= voiceMessageMaxSeconds ? Meeting::Kind::voiceMessage
                                             : Meeting::Kind::recording;
}

qint64 roomNeeded(double seconds)
{
    const double bytes = std::isfinite(seconds) && seconds > 0 ? seconds * 36000 * 1.3 : 0;
    // Past any disk: the caller refuses it.
    if (bytes >= double(std::numeric_limits<qint64>::max()) / 2)
        return std::numeric_limits<qint64>::max();
    return qint64(bytes) + 50'000'000;
}

std::vector<qint64> cuts(std::span<const float> levels, qint64 total, const ChunkPolicy& policy)
{
    return cuts(levels, total, policy.minimum, policy.maximum, policy.pause);
}

bool hasRoom(const QString& folder, double seconds)
{
    const qint64 needed = roomNeeded(seconds);
    if (needed == std::numeric_limits<qint64>::max())
        return false;
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo::exists(path) && path.count(QLatin1Char('/')) >= 2)
        path = QFileInfo(path).path();
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady())
        return true;
    return needed < storage.bytesAvailable();
}

std::vector<qint64> singleCut(qint64 total)
{
    if (total > 0)
        return { total };
    return {};
}

QString playableURL(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("audio.m4a"));
}

std::optional<QString> detectLanguage(const QString& text, const LanguageIdentifier& identifier)
{
    const QString trimmed = text.trimmed();
    if (Text::graphemeCount(trimmed) < 3)
        return std::nullopt;
    if (auto persian = OutputLanguage::persianLettersLanguage(trimmed))
        return persian;
    const auto hypotheses = identifier.hypotheses(trimmed, 1);
    if (hypotheses.empty() || hypotheses.front().probability < 0.5)
        return std::nullopt;
    return hypotheses.front().language.section(QLatin1Char('-'), 0, 0);
}

std::function<std::optional<QString>(const QString&)> languageDetector(
    std::shared_ptr<const LanguageIdentifier> identifier)
{
    return [identifier = std::move(identifier)](const QString& text) -> std::optional<QString> {
        if (!identifier)
            return std::nullopt;
        return detectLanguage(text, *identifier);
    };
}

tl::expected<std::shared_ptr<PlayableCopy>, Error> PlayableCopy::make(
    MediaSandbox& sandbox, const QString& location)
{
    std::shared_ptr<PlayableCopy> copy(new PlayableCopy);
    copy->m_file.setFileName(location);
    if (!copy->m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return tl::unexpected(Failure::diskFull());
    copy->m_file.setPermissions(privateFile);
    copy->m_encoder = FFmpeg::startEncoder(sandbox, int(copy->m_file.handle()));
    // The encoder holds its own descriptor of the file.
    copy->m_file.close();
    if (!copy->m_encoder)
        return tl::unexpected(Failure::diskFull());
    return copy;
}

PlayableCopy::~PlayableCopy()
{
    if (m_encoder) {
        m_encoder->terminate();
        m_encoder->wait();
    }
}

tl::expected<void, Error> PlayableCopy::write(std::span<const float> samples)
{
    if (!m_encoder || samples.empty())
        return {};
    const std::span<const char> bytes(
        reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float));
    if (!m_encoder->write(bytes))
        return tl::unexpected(Failure::diskFull());
    return {};
}

tl::expected<void, Error> PlayableCopy::finish()
{
    if (!m_encoder)
        return {};
    m_encoder->closeInput();
    const int status = m_encoder->wait();
    const QByteArray tail = m_encoder->errorTail();
    m_encoder.reset();
    if (status != 0) {
        qCCritical(Log::session()).noquote()
            << QStringLiteral("ffmpeg: the playable copy failed, exit %1: %2")
                   .arg(status)
                   .arg(QString::fromUtf8(tail));
        return tl::unexpected(Failure::diskFull());
    }
    return {};
}

Writer::Writer(QFile& handle)
    : m_handle(&handle)
{
    m_pending.reserve(size_t(pendingLimit) + 65536);
}

tl::expected<Writer, Error> Writer::make(
    QFile& handle, bool makePlayable, const QString& copyLocation, MediaSandbox* sandbox)
{
    if (!handle.resize(0) || !handle.seek(0))
        return tl::unexpected(FileError { QStringLiteral("emptying the partial track") });
    Writer writer(handle);
    if (!copyLocation.isEmpty())
        QFile::remove(copyLocation);
    if (makePlayable && sandbox) {
        auto copy = PlayableCopy::make(*sandbox, copyLocation);
        if (!copy)
            return tl::unexpected(copy.error());
        writer.m_copy = std::move(*copy);
    }
    return writer;
}

tl::expected<void, Error> Writer::append(std::span<const float> batch)
{
    const qint64 total = m_samples + qint64(batch.size());
    if (total > limit)
        return tl::unexpected(Failure::tooLong(double(total) / 16000.0));
    for (const float x : batch) {
        m_sum += x * x;
        if (++m_count == samplesPerLevel) {
            m_levels.push_back(std::sqrt(m_sum / float(samplesPerLevel)));
            m_sum = 0;
            m_count = 0;
        }
    }
    m_pending.insert(m_pending.end(), batch.begin(), batch.end());
    m_samples = total;
    if (qsizetype(m_pending.size()) >= pendingLimit)
        return flush();
    return {};
}

tl::expected<void, Error> Writer::flush()
{
    if (m_pending.empty())
        return {};
    m_bytes.clear();
    MeetingStream::appendPcm16(m_pending, m_bytes);
    if (m_handle->write(m_bytes) != m_bytes.size())
        return tl::unexpected(Failure::diskFull());
    if (m_copy)
        if (auto written = m_copy->write(m_pending); !written)
            return written;
    m_pending.clear();
    return {};
}

tl::expected<void, Error> Writer::finish()
{
    if (m_count > 0) {
        m_levels.push_back(std::sqrt(m_sum / float(m_count)));
        m_sum = 0;
        m_count = 0;
    }
    if (auto flushed = flush(); !flushed)
        return flushed;
    if (!m_handle->flush())
        return tl::unexpected(Failure::diskFull());
    if (m_copy) {
        auto finished = m_copy->finish();
        m_copy.reset();
        if (!finished)
            return finished;
    }
    return {};
}

void discardPartials(QFile& handle, const QString& rawPartial, const QString& playablePartial)
{
    handle.close();
    QFile::remove(rawPartial);
    QFile::remove(playablePartial);
}

tl::expected<Decoded, Error> decode(const QString& source, const QString& folder, bool makePlayable,
    MediaSandbox& sandbox, MediaReader& reader, const CancelToken& cancel)
{
    if (auto checked = preflight(source); !checked)
        return tl::unexpected(checked.error());
    if (!QDir().mkpath(folder))
        return tl::unexpected(FileError { QStringLiteral("creating the meeting folder") });
    const QDir dir(folder);
    const QString rawPartial = dir.filePath(QStringLiteral("mic.raw.partial"));
    const QString playablePartial = dir.filePath(QStringLiteral("audio.partial.m4a"));
    QFile::remove(rawPartial);
    QFile handle(rawPartial);
    if (!handle.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return tl::unexpected(Failure::diskFull());
    handle.setPermissions(privateFile);
    const bool decoder = FFmpeg::isAvailable(sandbox);
    // The copy is the decoder's work here: without one there is no copy, and no refusal either.
    auto makeWriter = [&](bool playable) {
        return Writer::make(handle, playable && decoder, playablePartial, &sandbox);
    };
    std::optional<Writer> current;
    auto fail = [&](Error error) -> tl::expected<Decoded, Error> {
        if (current)
            current->dropCopy();
        discardPartials(handle, rawPartial, playablePartial);
        return tl::unexpected(std::move(error));
    };

    auto made = makeWriter(makePlayable);
    if (!made)
        return fail(made.error());
    current.emplace(std::move(*made));
    Writer& writer = *current;
    std::optional<Error> sinkError;
    const MediaReader::Sink sink = [&](std::span<const float> batch) {
        auto appended = writer.append(batch);
        if (!appended)
            sinkError = appended.error();
        return bool(appended);
    };
    auto freshWriter = [&]() -> tl::expected<void, Error> {
        sinkError.reset();
        writer.dropCopy();
        auto again = makeWriter(true);
        if (!again)
            return tl::unexpected(again.error());
        writer = std::move(*again);
        return {};
    };
    using Outcome = MediaReader::Outcome;
    bool passC = false;

    const Outcome assetOutcome = reader.readAsset(source, sink, cancel);
    if (assetOutcome == Outcome::protectedContent)
        return fail(Failure::protectedContent());
    if (assetOutcome == Outcome::cancelled)
        return fail(Cancelled {});
    if (assetOutcome == Outcome::done) {
        passC = writer.samples() == 0 && decoder;
    } else {
        if (auto again = freshWriter(); !again)
            return fail(again.error());
        const Outcome fileOutcome = reader.readAudioFile(source, sink, cancel);
        std::optional<Error> failure;
        switch (fileOutcome) {
        case Outcome::done:
            passC = writer.samples() == 0 && decoder;
            break;
        case Outcome::cancelled:
            return fail(Cancelled {});
        case Outcome::protectedContent:
            return fail(Failure::protectedContent());
        case Outcome::empty:
            return fail(Failure::empty());
        case Outcome::sinkFailed:
            failure = sinkError.value_or(Error(unreadableFile(source)));
            if (const Failure* refusal = failureOf(*failure); refusal
                && refusal->kind() != Failure::Case::unreadable
                && refusal->kind() != Failure::Case::noAudio)
                return fail(*failure);
            break;
        case Outcome::noAudio:
            failure = Failure::noAudio();
            break;
        case Outcome::unreadable:
            failure = unreadableFile(source);
            break;
        }
        if (failure) {
            if (!decoder)
                return fail(*failure);
            passC = true;
        }
    }

    if (passC) {
        const auto info = FFmpeg::probe(sandbox, source);
        if (!info)
            return fail(info.error());
        const std::vector<int> positions = FFmpeg::tracksToMix(info->audio);
        if (auto again = freshWriter(); !again)
            return fail(again.error());
        const FFmpeg::Sink ffmpegSink
            = [&](std::span<const float> batch) { return writer.append(batch); };
        auto decoded = FFmpeg::decode(sandbox, source, positions, ffmpegSink, cancel);
        if (!decoded && positions.size() >= 2 && failureOf(decoded.error())
            && failureOf(decoded.error())->kind() == Failure::Case::unreadable) {
            qCInfo(Log::session()).noquote()
                << QStringLiteral("ffmpeg: mixing %1 tracks failed (.%2); trying the first")
                       .arg(positions.size())
                       .arg(failureOf(decoded.error())->extension());
            if (auto again = freshWriter(); !again)
                return fail(again.error());
            decoded = FFmpeg::decode(sandbox, source, { positions.front() }, ffmpegSink, cancel);
        }
        if (!decoded)
            return fail(decoded.error());
    }

    const bool copying = writer.hasCopy();
    if (auto finished = writer.finish(); !finished)
        return fail(finished.error());
    handle.close();
    if (handle.error() != QFileDevice::NoError)
        return fail(FileError { QStringLiteral("closing the partial track") });
    if (writer.samples() < 1)
        return fail(Failure::noAudio());
    const QString raw = dir.filePath(QStringLiteral("mic.raw"));
    QFile::remove(raw);
    if (!QFile::rename(rawPartial, raw))
        return tl::unexpected(FileError { QStringLiteral("moving the track into place") });
    Decoded result;
    if (copying) {
        const QString playable = playableURL(folder);
        QFile::remove(playable);
        result.playable = QFile::rename(playablePartial, playable);
        if (!result.playable)
            QFile::remove(playablePartial);
    }
    result.samples = writer.samples();
    result.levels = writer.takeLevels();
    result.usedFFmpeg = passC;
    return result;
}

} // namespace lumavert::AudioImport
