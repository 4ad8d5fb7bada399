#pragma once

#include "base/AudioImport.h"
#include "base/CancelToken.h"
#include "core/meetings/AudioImportFailure.h"
#include "core/meetings/Meeting.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumavert {

struct ChunkPolicy;
class LanguageIdentifier;
class MediaProcess;
class MediaReader;
class MediaSandbox;

// Importing an audio or video file: which files are accepted and as what, the checks before a
// file is accepted, and its decode into "mic.raw" and levels in a meeting folder.
namespace AudioImport {

inline constexpr double maxSeconds = 14400.0;
inline constexpr double voiceMessageMaxSeconds = 600.0;
inline constexpr int samplesPerLevel = 480;

enum class FileKind { audio, video, transcript, unknown };

const QSet<QString>& audioExtensions();
const QSet<QString>& videoExtensions();
const QSet<QString>& transcriptExtensions();
FileKind fileKind(const QString& path);
// A video is a recording; any other file a voice message up to `voiceMessageMaxSeconds`, a
// recording beyond (and when the length is not a number).
Meeting::Kind meetingKind(FileKind kind, double seconds);

struct Probe
{
    double duration = 0;
    bool hasVideo = false;
    bool operator==(const Probe&) const = default;
};

struct Decoded
{
    qint64 samples = 0;
    std::vector<float> levels;
    bool usedFFmpeg = false;
    bool playable = false;
    double seconds() const { return double(samples) / 16000.0; }
    bool operator==(const Decoded&) const = default;
};

// Regular, readable, not empty. Files are never in a cloud here, so `notDownloaded` is not
// raised.
tl::expected<void, Failure> preflight(const QString& path);
tl::expected<Probe, Failure> probe(const QString& path, MediaSandbox& sandbox, MediaReader& reader);
// Bytes a decode of `seconds` may take on disk: 30% above the decoded data, plus 50 MB.
qint64 roomNeeded(double seconds);
// Whether the volume of `folder` (or of its nearest existing parent) has `roomNeeded`; true when
// its free space cannot be read.
bool hasRoom(const QString& folder, double seconds);
// The planner's cut points under a policy; only its minimum, maximum and pause are read.
std::vector<qint64> cuts(std::span<const float> levels, qint64 total, const ChunkPolicy& policy);
std::vector<qint64> singleCut(qint64 total);
QString playableURL(const QString& folder);
// The language of a text (a code without region, "zh" for "zh-Hans"); nothing for fewer than
// three characters or an unsure guess.
std::optional<QString> detectLanguage(const QString& text, const LanguageIdentifier& identifier);
// `detectLanguage` over `identifier`, as the meeting notes' headings install it.
std::function<std::optional<QString>(const QString&)> languageDetector(
    std::shared_ptr<const LanguageIdentifier> identifier);

// The playable copy "audio.m4a" while it is written, encoded by the sandboxed decoder.
class PlayableCopy
{
public:
    // Fails with `diskFull` when the file cannot be made or the encoder cannot start.
    static tl::expected<std::shared_ptr<PlayableCopy>, Error> make(
        MediaSandbox& sandbox, const QString& location);
    ~PlayableCopy();

    tl::expected<void, Error> write(std::span<const float> samples);
    // Ends the encoder, which completes the file.
    tl::expected<void, Error> finish();

private:
    PlayableCopy() = default;

    QFile m_file;
    std::unique_ptr<MediaProcess> m_encoder;
};

// Receives decoded samples into "mic.raw.partial" (16-bit PCM) and keeps their levels.
class Writer
{
public:
    // 14,460 s: a minute more than the longest accepted recording.
    static constexpr qint64 limit = 231'360'000;
    static constexpr qsizetype pendingLimit = 160'000;

    // With `makePlayable`, a playable copy is made at `copyLocation` too.
    static tl::expected<Writer, Error> make(QFile& handle, bool makePlayable = false,
        const QString& copyLocation = {}, MediaSandbox* sandbox = nullptr);

    tl::expected<void, Error> append(std::span<const float> batch);
    tl::expected<void, Error> flush();
    tl::expected<void, Error> finish();

    qint64 samples() const { return m_samples; }
    bool hasCopy() const { return m_copy != nullptr; }
    // Stops the copy's encoder, when there is one, before its file is discarded.
    void dropCopy() { m_copy.reset(); }
    std::vector<float> takeLevels() { return std::move(m_levels); }

private:
    explicit Writer(QFile& handle);

    QFile* m_handle;
    std::shared_ptr<PlayableCopy> m_copy;
    qint64 m_samples = 0;
    std::vector<float> m_levels;
    float m_sum = 0;
    int m_count = 0;
    std::vector<float> m_pending;
    QByteArray m_bytes;
};

// Closes the handle and deletes both partial files; never fails.
void discardPartials(QFile& handle, const QString& rawPartial, const QString& playablePartial);

// Decodes `source` into "mic.raw" in `folder`, through the platform's readers first and the
// sandboxed decoder last. A failed or cancelled decode leaves no partial files and an earlier
// "mic.raw" as it was. Blocks: run it off the main thread.
tl::expected<Decoded, Error> decode(const QString& source, const QString& folder, bool makePlayable,
    MediaSandbox& sandbox, MediaReader& reader, const CancelToken& cancel);

} // namespace AudioImport
} // namespace lumavert
