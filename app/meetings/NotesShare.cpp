#include "app/meetings/NotesShare.h"

#include "app/meetings/MeetingPageTexts.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/TranscriptExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumavert::NotesShare {
namespace {

// A file name's limit on common Linux file systems, less room for the extension.
constexpr qsizetype nameBytes = 240;

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString rawValue(Format format)
{
    switch (format) {
    case Format::markdown:
        return QStringLiteral("markdown");
    case Format::text:
        return QStringLiteral("text");
    case Format::subtitles:
        return QStringLiteral("subtitles");
    }
    return {};
}

std::optional<Format> formatFromRaw(const QString& raw)
{
    for (Format format : { Format::markdown, Format::text, Format::subtitles }) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString fileExtension(Format format)
{
    switch (format) {
    case Format::markdown:
        return QStringLiteral("md");
    case Format::text:
        return QStringLiteral("txt");
    case Format::subtitles:
        return QStringLiteral("srt");
    }
    return {};
}

QString menuTitle(Format format)
{
    switch (format) {
    case Format::markdown:
        return QStringLiteral("Markdown (.md)…");
    case Format::text:
        return QStringLiteral("Plain Text (.txt)…");
    case Format::subtitles:
        return QStringLiteral("Subtitles (.srt)…");
    }
    return {};
}

std::vector<Format> formats(const Meeting& meeting)
{
    std::vector<Format> offered { Format::markdown, Format::text };
    if (meeting.hasVideo.value_or(false) && !meeting.transcript.empty())
        offered.push_back(Format::subtitles);
    return offered;
}

std::optional<QByteArray> data(Format format, const Meeting& meeting, const MyNotes& notes)
{
    switch (format) {
    case Format::markdown:
        return meeting.markdown(notes, true).toUtf8();
    case Format::text:
        return MeetingText::fullText(meeting, notes).toUtf8();
    case Format::subtitles:
        return TranscriptExport::srt(meeting).toUtf8();
    }
    return std::nullopt;
}

QString suggestedName(const Meeting& meeting, Format format)
{
    return MeetingPageTexts::cutToBytes(meeting.exportFileName(), nameBytes) + QLatin1Char('.')
        + fileExtension(format);
}

tl::expected<void, QString> writeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());
    struct stat info
    {
    };
    const int seen = ::lstat(targetName.constData(), &info);
    if (seen == 0 && !S_ISREG(info.st_mode))
        return tl::make_unexpected(QStringLiteral("not a regular file"));
    if (seen != 0 && errno != ENOENT)
        return tl::make_unexpected(lastError());

    const QString folder = target.absolutePath();
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(QDir(folder).filePath(
            QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(::getpid() + attempt)));
        fd = ::open(
            temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return tl::make_unexpected(lastError());
    }
    if (fd < 0)
        return tl::make_unexpected(lastError());
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const QString why = lastError();
            ::close(fd);
            ::unlink(temporary.constData());
            return tl::make_unexpected(why);
        }
        written += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const QString why = lastError();
        ::unlink(temporary.constData());
        return tl::make_unexpected(why);
    }
    // A link put in place since the check is replaced, not followed: rename never follows it.
    if (::rename(temporary.constData(), targetName.constData()) != 0) {
        const QString why = lastError();
        ::unlink(temporary.constData());
        return tl::make_unexpected(why);
    }
    return {};
}

Pasteboard::Item copyItem(const Meeting& meeting, const MyNotes& notes)
{
    return { { htmlType, MeetingText::html(meeting, notes, false).toUtf8() },
        { markdownType, meeting.markdown(notes, false).toUtf8() },
        { Pasteboard::plainTextType, MeetingText::plainText(meeting, notes).toUtf8() } };
}

} // namespace lumavert::NotesShare
