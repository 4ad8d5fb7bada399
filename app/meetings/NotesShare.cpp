#include "app/meetings/NotesShare.h"

#include "app/meetings/MeetingPageTexts.h"
#include "core/agent/MixedDirection.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/NotesHeadings.h"
#include "core/meetings/TranscriptExport.h"
#include "core/meetings/TranscriptFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

constexpr double pdfMargin = 54;
constexpr double bulletIndent = 14;
const Format allFormats[]
    = { Format::word, Format::pdf, Format::markdown, Format::text, Format::subtitles };

struct PdfRun
{
    QString text;
    double size = 11;
    bool bold = false;
    bool gray = false;
};

// Appends paragraphs to a document. Qt lets a block's top margin and the previous block's bottom
// margin overlap, so the whole gap goes into the top margin.
class PdfTypesetter
{
public:
    PdfTypesetter(QTextDocument& document, const PdfSetup& setup)
        : m_cursor(&document)
        , m_setup(setup)
    {
    }

    void paragraph(const std::vector<PdfRun>& runs, bool bullet, double before, double after)
    {
        const double s = m_setup.scale;
        QString joined;
        for (const PdfRun& run : runs)
            joined += run.text;
        const bool rtl = MixedDirection::isRightToLeft(joined.left(80));
        QTextBlockFormat block;
        block.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        block.setAlignment(Qt::AlignLeading);
        block.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        block.setTopMargin((m_after + before) * s);
        block.setBottomMargin(0);
        if (bullet) {
            // A wrapped line of an item starts where the text after the mark's tab does.
            if (rtl)
                block.setRightMargin(bulletIndent * s);
            else
                block.setLeftMargin(bulletIndent * s);
            block.setTextIndent(-bulletIndent * s);
            block.setTabPositions({ QTextOption::Tab(
                bulletIndent * s, rtl ? QTextOption::RightTab : QTextOption::LeftTab) });
        }
        if (m_first)
            m_cursor.setBlockFormat(block);
        else
            m_cursor.insertBlock(block);
        m_first = false;
        m_after = after;
        for (const PdfRun& run : runs) {
            QFont font = m_setup.font;
            font.setPointSizeF(run.size);
            font.setBold(run.bold);
            QTextCharFormat format;
            format.setFont(font);
            format.setForeground(
                run.gray ? QColor::fromRgbF(0.42f, 0.42f, 0.42f) : QColor(Qt::black));
            m_cursor.insertText(run.text, format);
        }
    }

    void list(const QString& heading, const QStringList& items, const QString& mark)
    {
        if (items.isEmpty())
            return;
        paragraph({ { heading, 13.5, true } }, false, 14, 6);
        for (const QString& item : items)
            bulletItem(mark, item);
    }

    void bulletItem(const QString& mark, const QString& item)
    {
        QString flat = item;
        flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        flat.replace(u'\n', u' ');
        flat.replace(u'\r', u' ');
        paragraph({ { mark + u'\t' + flat } }, true, 0, 3);
    }

private:
    QTextCursor m_cursor;
    const PdfSetup& m_setup;
    double m_after = 0;
    bool m_first = true;
};

} // namespace

QString rawValue(Format format)
{
    switch (format) {
    case Format::word:
        return QStringLiteral("word");
    case Format::pdf:
        return QStringLiteral("pdf");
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
    for (Format format : allFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString fileExtension(Format format)
{
    switch (format) {
    case Format::word:
        return QStringLiteral("docx");
    case Format::pdf:
        return QStringLiteral("pdf");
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
    case Format::word:
        return QStringLiteral("Word Document (.docx)…");
    case Format::pdf:
        return QStringLiteral("PDF…");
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
    std::vector<Format> offered { Format::word, Format::pdf, Format::markdown, Format::text };
    if (meeting.hasVideo.value_or(false) && !meeting.transcript.empty())
        offered.push_back(Format::subtitles);
    return offered;
}

bool isSlow(Format format)
{
    return format == Format::word || format == Format::pdf;
}

PdfSetup PdfSetup::current()
{
    PdfSetup setup;
    setup.paper
        = QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                               : QPageSize::A4);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setup.scale = screen->logicalDotsPerInchY() / 72.0;
    setup.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return setup;
}

QString pdfTitle(const Meeting& meeting)
{
    return meeting.isTranscription() ? meeting.displayTitle() : meeting.defaultTitle();
}

std::unique_ptr<QTextDocument> pdfText(
    const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentMargin(0);
    document->setDefaultFont(setup.font);
    PdfTypesetter out(*document, setup);
    const QString bullet = QString::fromUtf8("\u2022");
    out.paragraph({ { pdfTitle(meeting), 20, true } }, false, 0, 4);
    out.paragraph({ { MeetingText::dateText(meeting.startedAt) + QString::fromUtf8(" \u00b7 ")
                          + meeting.durationText(),
                      10, false, true } },
        false, 0, 6);
    const NotesHeadings headings = NotesHeadings::forMeeting(meeting);
    if (!meeting.summary.isEmpty()) {
        out.paragraph({ { headings.summary, 13.5, true } }, false, 14, 6);
        out.paragraph({ { meeting.summary } }, false, 0, 4);
    }
    out.list(headings.keyPoints, meeting.keyPoints.value_or(QStringList {}), bullet);
    out.list(headings.myNotes, notes.timedLines(), bullet);
    out.list(headings.decisions, meeting.decisions.value_or(QStringList {}), bullet);
    out.list(headings.openQuestions, meeting.openQuestions.value_or(QStringList {}), bullet);
    out.list(headings.nextSteps, meeting.actionItems, QString::fromUtf8("\u2610"));
    const auto topics = meeting.topics.value_or(std::vector<Meeting::Topic> {});
    if (!topics.empty()) {
        out.paragraph({ { headings.discussion, 13.5, true } }, false, 14, 6);
        for (const Meeting::Topic& topic : topics) {
            out.paragraph({ { topic.title, 11, true },
                              { topic.start ? QStringLiteral("  ")
                                          + MeetingTranscript::timeLabel(*topic.start)
                                            : QString(),
                                  10, false, true } },
                false, 6, 3);
            for (const QString& point : topic.points)
                out.bulletItem(bullet, point);
        }
    }
    if (!meeting.transcript.empty()) {
        out.paragraph({ { headings.transcript, 13.5, true } }, false, 14, 6);
        for (const Meeting::Segment& line : meeting.transcript) {
            out.paragraph(
                { { line.start ? MeetingTranscript::timeLabel(*line.start) + QStringLiteral("  ")
                               : QString(),
                      9.5, false, true },
                    { line.speaker + QStringLiteral(": "), 11, true }, { line.text } },
                false, 0, 5);
        }
    }
    return document;
}

std::optional<QByteArray> pdf(const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Lumavert"));
        // Viewers show this in their title bar and file lists; without it they show nothing.
        writer.setTitle(pdfTitle(meeting));
        const QPageLayout layout(setup.paper, QPageLayout::Portrait,
            QMarginsF(pdfMargin, pdfMargin, pdfMargin, pdfMargin), QPageLayout::Point);
        if (!writer.setPageLayout(layout))
            return std::nullopt;
        const auto document = pdfText(meeting, notes, setup);
        // A page size makes the document paginated: printing then maps page to page.
        document->setPageSize(layout.paintRect(QPageLayout::Point).size() * setup.scale);
        document->print(&writer);
    }
    buffer.close();
    if (!bytes.startsWith("%PDF-"))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> data(Format format, const Meeting& meeting, const MyNotes& notes)
{
    return data(format, meeting, notes, format == Format::pdf ? PdfSetup::current() : PdfSetup {});
}

std::optional<QByteArray> data(
    Format format, const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup)
{
    switch (format) {
    case Format::word:
        return TranscriptFiles::wordDocument(meeting, notes);
    case Format::pdf:
        return pdf(meeting, notes, setup);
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

namespace {

// Runs `fill` on a new file beside `path` that then takes its name; a symbolic link, or
// anything but a regular file, at `path` is refused, never written through. `same` tells
// whether an existing target is the file being copied.
template<typename Fill, typename Same>
tl::expected<void, QString> replaceWith(const QString& path, Fill fill, Same same)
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
    if (seen == 0 && same(info))
        return tl::make_unexpected(QStringLiteral("the target is the source"));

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
    if (!fill(fd)) {
        const QString why = lastError();
        ::close(fd);
        ::unlink(temporary.constData());
        return tl::make_unexpected(why);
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

bool writeAll(int fd, const char* data, qsizetype size)
{
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size_t(size - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

tl::expected<void, QString> writeFile(const QString& path, const QByteArray& bytes)
{
    return replaceWith(
        path, [&](int fd) { return writeAll(fd, bytes.constData(), bytes.size()); },
        [](const struct stat&) { return false; });
}

tl::expected<void, QString> copyFile(const QString& source, const QString& path)
{
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return tl::make_unexpected(lastError());
    struct stat from
    {
    };
    if (::fstat(in, &from) != 0 || !S_ISREG(from.st_mode)) {
        ::close(in);
        return tl::make_unexpected(QStringLiteral("the source is not a regular file"));
    }
    const auto copied = replaceWith(
        path,
        [&](int fd) {
            char buffer[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(in, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return false;
                if (n == 0)
                    return true;
                if (!writeAll(fd, buffer, n))
                    return false;
            }
        },
        [&](const struct stat& to) {
            return to.st_dev == from.st_dev && to.st_ino == from.st_ino;
        });
    ::close(in);
    return copied;
}

QUrl mailURL(const Meeting& meeting, const MyNotes& notes)
{
    QByteArray to;
    for (const QString& address : meeting.attendeeEmails.value_or(QStringList {})) {
        const QString trimmed = address.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!to.isEmpty())
            to += ',';
        to += QUrl::toPercentEncoding(trimmed, "@");
    }
    QString body = MeetingText::plainText(meeting, notes);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Mail wants its line breaks as CR LF.
    body.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray encoded = "mailto:" + to
        + "?subject=" + QUrl::toPercentEncoding(meeting.defaultTitle())
        + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

Pasteboard::Item copyItem(const Meeting& meeting, const MyNotes& notes)
{
    return { { htmlType, MeetingText::html(meeting, notes, false).toUtf8() },
        { markdownType, meeting.markdown(notes, false).toUtf8() },
        { Pasteboard::plainTextType, MeetingText::plainText(meeting, notes).toUtf8() } };
}

} // namespace lumavert::NotesShare
