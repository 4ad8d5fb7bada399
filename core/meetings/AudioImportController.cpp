#include "core/meetings/AudioImportController.h"

#include "core/base/Log.h"
#include "core/foundation/KeychainStore.h"
#include "core/meetings/TranscriptImport.h"
#include "platform/MediaReader.h"
#include "platform/MediaSandbox.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <zlib.h>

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

// Windows-1252's own characters in 0x80-0x9F; the rest of the range is Latin-1's.
constexpr std::array<char16_t, 32> cp1252High { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026,
    0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018,
    0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D,
    0x017E, 0x0178 };

QString windows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(
            value >= 0x80 && value <= 0x9F ? QChar(cp1252High[value - 0x80]) : QChar(value));
    }
    return text;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Which byte of each pair is NUL throughout the start of the text: 1 little-endian, 0 big.
std::optional<int> alternateNuls(const QByteArray& bytes)
{
    const qsizetype length = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
    if (length < 2)
        return std::nullopt;
    for (const int zero : { 1, 0 }) {
        bool all = true;
        bool other = false;
        for (qsizetype i = 0; i + 1 < length && all; i += 2) {
            all = bytes.at(i + zero) == '\0';
            other = other || bytes.at(i + 1 - zero) != '\0';
        }
        if (all && other)
            return zero;
    }
    return std::nullopt;
}

quint32 le32(const QByteArray& data, qsizetype at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
        | quint32(bytes[3]) << 24;
}

quint16 le16(const QByteArray& data, qsizetype at)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData() + at);
    return quint16(bytes[0] | bytes[1] << 8);
}

std::optional<QByteArray> inflateRaw(const QByteArray& input, qint64 cap)
{
    z_stream stream {};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray output;
    std::array<char, 65536> buffer {};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = uInt(input.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        output.append(buffer.data(), qsizetype(buffer.size() - stream.avail_out));
        if (output.size() > cap) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            break;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

// One member of a zip file, read through its central directory entry.
std::optional<QByteArray> zipMember(const QByteArray& zip, const QString& wanted, qint64 cap)
{
    const qsizetype size = zip.size();
    qsizetype end = -1;
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (le32(zip, at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        return std::nullopt;
    const quint16 entries = le16(zip, end + 10);
    qsizetype at = qsizetype(le32(zip, end + 16));
    for (quint16 i = 0; i < entries; ++i) {
        if (at + 46 > size || le32(zip, at) != 0x02014b50)
            return std::nullopt;
        const quint16 method = le16(zip, at + 10);
        const quint32 packed = le32(zip, at + 20);
        const quint32 unpacked = le32(zip, at + 24);
        const quint16 nameLength = le16(zip, at + 28);
        const quint16 extra = le16(zip, at + 30);
        const quint16 comment = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        if (at + 46 + nameLength > size)
            return std::nullopt;
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
        if (name != wanted)
            continue;
        if (qint64(unpacked) > cap || qsizetype(local) + 30 > size
            || le32(zip, qsizetype(local)) != 0x04034b50)
            return std::nullopt;
        const qsizetype data = qsizetype(local) + 30 + le16(zip, qsizetype(local) + 26)
            + le16(zip, qsizetype(local) + 28);
        if (data + qsizetype(packed) > size)
            return std::nullopt;
        const QByteArray member = zip.mid(data, qsizetype(packed));
        if (method == 0)
            return member;
        if (method == 8)
            return inflateRaw(member, cap);
        return std::nullopt;
    }
    return std::nullopt;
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
            = QtConcurrent::run([path]() -> tl::expected<AudioImport::Probe, AudioImport::Failure> {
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

QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    // NUL is valid UTF-8, but no text has one in every other byte.
    if (const auto zero = alternateNuls(bytes))
        return QStringDecoder(*zero == 1 ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
            .decode(bytes);
    if (auto text = strictUtf8(bytes))
        return *text;
    return windows1252(bytes);
}

std::optional<QString> docxText(const QByteArray& zip)
{
    const std::optional<QByteArray> body
        = zipMember(zip, QStringLiteral("word/document.xml"), maxDocumentText);
    if (!body)
        return std::nullopt;
    QXmlStreamReader xml(*body);
    QString text;
    bool inText = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("t"))
                inText = true;
            else if (xml.name() == QLatin1String("tab"))
                text.append(QLatin1Char('\t'));
            else if (xml.name() == QLatin1String("br") || xml.name() == QLatin1String("cr"))
                text.append(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("t"))
                inText = false;
            else if (xml.name() == QLatin1String("p"))
                text.append(QLatin1Char('\n'));
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                text.append(xml.text());
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return text;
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

QCoro::Task<Made> makeMeeting(QString path, bool asMeeting, MeetingStore store,
    std::shared_ptr<MediaProbe> probe, MediaSandbox* sandbox, QDateTime now)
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
        auto reading = QtConcurrent::run([path, sandbox] { return readText(path, sandbox); });
        const std::optional<QString> text = co_await reading;
        if (!text)
            co_return tl::unexpected(name + QStringLiteral(" couldn't be read as text."));
        const TranscriptImport::Result parsed = TranscriptImport::parse(*text, info.suffix());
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
    auto probing = probe->probe(path);
    const tl::expected<AudioImport::Probe, AudioImport::Failure> probed = co_await probing;
    if (!probed) {
        const AudioImport::Failure& failure = probed.error();
        QString sentence = failure.message();
        if (failure.kind() != AudioImport::Failure::Case::noAudio
            && failure.kind() != AudioImport::Failure::Case::empty)
            sentence += QStringLiteral(" (") + name + QLatin1Char(')');
        co_return tl::unexpected(sentence);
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
