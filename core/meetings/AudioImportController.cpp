#include "core/meetings/AudioImportController.h"

#include "base/HandOver.h"
#include "base/Log.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/TranscriptImport.h"
#include "platform/MediaReader.h"
#include "platform/MediaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumavert::AudioImportController {
namespace {

// Regular files only, reached through links: a FIFO or a device is never opened for reading.
bool isRegularFile(const QString& path)
{
    struct stat info
    {
    };
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0
        && S_ISREG(info.st_mode);
}

// Opens without waiting on a FIFO and checks the open descriptor itself.
bool openRegular(QFile& file, const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

std::optional<QByteArray> readCapped(const QString& path, qint64 cap)
{
    QFile file;
    if (!openRegular(file, path) || file.size() > cap)
        return std::nullopt;
    QByteArray bytes = file.read(cap + 1);
    if (bytes.size() > cap)
        return std::nullopt;
    return bytes;
}

// A converter's output, run in the media sandbox on the open file, stopped after the limit.
std::optional<QByteArray> convert(
    MediaSandbox& sandbox, const QString& program, QStringList arguments, const QString& path)
{
    if (!QFileInfo(program).isExecutable())
        return std::nullopt;
    QFile file;
    if (!openRegular(file, path))
        return std::nullopt;
    const std::unique_ptr<MediaProcess> process = sandbox.start(
        sandbox.launchCommand(program, arguments), int(file.handle()), MediaOutput::pipe);
    if (!process)
        return std::nullopt;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool stopped = false;
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, converterLimit, [&] { return done; })) {
            stopped = true;
            process->terminate();
        }
    });
    QByteArray output;
    std::array<char, 65536> buffer {};
    bool tooLarge = false;
    for (;;) {
        const qint64 count = process->read(buffer);
        if (count <= 0)
            break;
        output.append(buffer.data(), qsizetype(count));
        if (output.size() > maxDocumentText) {
            tooLarge = true;
            process->terminate();
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_all();
    guard.join();
    const int status = process->wait();
    if (stopped || tooLarge || status != 0) {
        qCWarning(Log::session()).noquote()
            << QStringLiteral("import: %1 gave no text (exit %2%3)")
                   .arg(QFileInfo(program).fileName())
                   .arg(status)
                   .arg(stopped ? QStringLiteral(", stopped after its time") : QString());
        return std::nullopt;
    }
    return output;
}

// unrtf's text output opens with comment lines of its own and a rule under them.
QString withoutUnrtfHeader(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype first = 0;
    while (first < lines.size()
        && (lines.at(first).startsWith(QLatin1String("###"))
            || lines.at(first).trimmed().isEmpty()))
        ++first;
    if (first > 0 && first < lines.size() && lines.at(first).startsWith(QLatin1String("-----")))
        ++first;
    else
        first = 0;
    lines.remove(0, first);
    return lines.join(QLatin1Char('\n'));
}

class SandboxProbe final : public MediaProbe
{
public:
    QCoro::Task<tl::expected<AudioImport::Probe, AudioImport::Failure>> probe(QString path) override
    {
        auto probing
            = runInPool([path]() -> tl::expected<AudioImport::Probe, AudioImport::Failure> {
                  const std::shared_ptr<MediaSandbox> sandbox = MediaSandbox::current();
                  const std::shared_ptr<MediaReader> reader = MediaReader::current();
                  if (!sandbox || !reader)
                      return tl::unexpected(
                          AudioImport::Failure::unreadable(AudioImport::lowerExtension(path)));
                  return AudioImport::probe(path, *sandbox, *reader);
              });
        co_return co_await probing;
    }

    bool hasRoom(const QString& folder, double seconds) override
    {
        return AudioImport::hasRoom(folder, seconds);
    }
};

} // namespace

std::shared_ptr<MediaProbe> sandboxProbe()
{
    return std::make_shared<SandboxProbe>();
}

bool canImport(const QString& path)
{
    if (!isRegularFile(path))
        return false;
    const QString extension = AudioImport::lowerExtension(path);
    if (extension.isEmpty() || AudioImport::audioExtensions().contains(extension)
        || AudioImport::videoExtensions().contains(extension)
        || AudioImport::transcriptExtensions().contains(extension))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFileInfo(path).canonicalFilePath());
    if (!type.isValid())
        return false;
    const QStringList names = QStringList { type.name() } + type.allAncestors();
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
    });
}

QDateTime creationDate(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

QStringList batchOrder(const QStringList& paths)
{
    return batchOrder(paths, [](const QString& path) { return creationDate(path); });
}

QStringList batchOrder(
    const QStringList& paths, const std::function<QDateTime(const QString&)>& dateOf)
{
    std::vector<std::pair<QDateTime, QString>> dated;
    dated.reserve(size_t(paths.size()));
    for (const QString& path : paths)
        dated.emplace_back(dateOf(path), path);
    std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (!a.first.isValid())
            return b.first.isValid();
        return b.first.isValid() && a.first < b.first;
    });
    QStringList ordered;
    for (const auto& [date, path] : dated)
        ordered << path;
    return ordered;
}

std::optional<QString> readText(const QString& path, MediaSandbox* sandbox)
{
    const QString extension = AudioImport::lowerExtension(path);
    if (extension == QLatin1String("docx")) {
        const auto zip = readCapped(path, maxTranscriptBytes);
        return zip ? docxText(*zip) : std::nullopt;
    }
    if (extension == QLatin1String("rtf") || extension == QLatin1String("doc")) {
        if (!sandbox)
            return std::nullopt;
        const bool rtf = extension == QLatin1String("rtf");
        const auto output = rtf
            ? convert(*sandbox, QStringLiteral("/usr/bin/unrtf"),
                { QStringLiteral("--text"), QStringLiteral("/dev/stdin") }, path)
            : convert(*sandbox, QStringLiteral("/usr/bin/antiword"),
                { QStringLiteral("-m"), QStringLiteral("UTF-8.txt"), QStringLiteral("/dev/stdin") },
                path);
        if (!output)
            return std::nullopt;
        const QString text = decodeText(*output);
        return rtf ? withoutUnrtfHeader(text) : text;
    }
    const auto bytes = readCapped(path, maxTranscriptBytes);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes);
}

QString linesCutNotice(const QString& name, qsizetype lines)
{
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 has %2 lines; only the first %3 were imported.")
        .arg(name, english.toString(lines), english.toString(maxTranscriptLines));
}

QCoro::Task<Made> makeMeeting(QString path, bool asMeeting, MeetingStore store,
    std::shared_ptr<MediaProbe> probe, MediaSandbox* sandbox, QDateTime now,
    std::shared_ptr<QString> notice)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const auto saved = [&](const Meeting& meeting) -> Made {
        if (!store.save(meeting))
            return tl::unexpected(name + QStringLiteral(" couldn't be saved on this computer."));
        return meeting;
    };

    if (AudioImport::fileKind(path) == AudioImport::FileKind::transcript) {
        // Refused unread: the reader never holds more than the cap.
        if (info.size() > maxTranscriptBytes)
            co_return tl::unexpected(
                name + QStringLiteral(" is larger than 50 MB, too large for a transcript."));
        auto reading = runInPool([path, sandbox] { return readText(path, sandbox); });
        const std::optional<QString> text = co_await reading;
        if (!text)
            co_return tl::unexpected(name + QStringLiteral(" couldn't be read as text."));
        TranscriptImport::Result parsed = TranscriptImport::parse(*text, info.suffix());
        if (qsizetype(parsed.segments.size()) > maxTranscriptLines) {
            if (notice)
                *notice = linesCutNotice(name, qsizetype(parsed.segments.size()));
            parsed.segments.resize(std::size_t(maxTranscriptLines));
        }
        if (parsed.segments.empty())
            co_return tl::unexpected(
                QStringLiteral("There's no transcript in ") + name + QLatin1Char('.'));
        Meeting meeting(QUuid::createUuid(), now, false);
        meeting.setKind(asMeeting ? Meeting::Kind::meeting : Meeting::Kind::transcript);
        meeting.sourceName = name;
        meeting.transcript = parsed.segments;
        meeting.duration = parsed.duration;
        meeting.status = Meeting::Status::processing();
        co_return saved(meeting);
    }

    if (!KeychainStore::apiKey())
        co_return tl::unexpected(
            QStringLiteral("Add your Gemini API key in Settings to transcribe files."));
    // On a full disk the decoder fails as it does on a damaged file: say what is really wrong.
    if (!probe->hasRoom(store.root(), 0))
        co_return tl::unexpected(AudioImport::Failure::diskFull().message());
    auto probing = probe->probe(path);
    const tl::expected<AudioImport::Probe, AudioImport::Failure> probed = co_await probing;
    if (!probed) {
        const AudioImport::Failure& failure = probed.error();
        // Every sentence names its file: failures of several files show one after another.
        co_return tl::unexpected(
            failure.message() + QStringLiteral(" (") + name + QLatin1Char(')'));
    }
    if (probed->duration > AudioImport::maxSeconds)
        co_return tl::unexpected(AudioImport::Failure::tooLong(probed->duration).message());
    if (!probe->hasRoom(store.root(), probed->duration))
        co_return tl::unexpected(AudioImport::Failure::diskFull().message());
    Meeting meeting(QUuid::createUuid(), now, false);
    meeting.setKind(probed->hasVideo || probed->duration > AudioImport::voiceMessageMaxSeconds
            ? Meeting::Kind::recording
            : Meeting::Kind::voiceMessage);
    meeting.sourceName = name;
    meeting.sourcePath = info.absoluteFilePath();
    meeting.hasVideo = probed->hasVideo;
    meeting.duration = probed->duration;
    meeting.status = Meeting::Status::processing();
    co_return saved(meeting);
}

} // namespace lumavert::AudioImportController
