#include "core/meetings/TranscriptFiles.h"

#include "base/Log.h"
#include "base/TranslateLanguages.h"
#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/NotesHeadings.h"
#include "core/meetings/TranscriptExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

namespace lumavert::TranscriptFiles {
namespace {

using DocxWriter::Paragraph;
using DocxWriter::Run;

Paragraph plain(const QString& text, double size, double after, bool bold = false)
{
    return { { Run { text, bold } }, size, after, false };
}

void appendList(std::vector<Paragraph>& out, const QString& heading, const QStringList& items,
    const QString& mark)
{
    if (items.isEmpty())
        return;
    out.push_back(plain(heading, 14, 6, true));
    for (qsizetype i = 0; i < items.size(); ++i)
        out.push_back(plain(mark + items.at(i), 12, i + 1 == items.size() ? 14 : 4));
}

} // namespace

std::vector<Paragraph> wordParagraphs(const Meeting& meeting, const MyNotes& notes)
{
    const QString date = dateText(meeting);
    std::vector<Paragraph> out { plain(meeting.displayTitle(), 20, 4, true),
        { { Run { date + QStringLiteral(" \u00b7 ") + meeting.durationText(), false } }, 10, 16,
            true } };

    const NotesHeadings headings = NotesHeadings::forMeeting(meeting);
    const qsizetype before = qsizetype(out.size());
    if (!meeting.summary.isEmpty()) {
        out.push_back(plain(headings.summary, 14, 6, true));
        out.push_back(plain(meeting.summary, 12, 14));
    }
    const QString bullet = QStringLiteral("\u2022 ");
    appendList(out, headings.keyPoints, meeting.keyPoints.value_or(QStringList {}), bullet);
    appendList(out, headings.myNotes, notes.timedLines(), bullet);
    appendList(out, headings.decisions, meeting.decisions.value_or(QStringList {}), bullet);
    appendList(out, headings.openQuestions, meeting.openQuestions.value_or(QStringList {}), bullet);
    appendList(out, headings.nextSteps, meeting.actionItems, QStringLiteral("\u2610 "));
    const std::vector<Meeting::Topic> topics
        = meeting.topics.value_or(std::vector<Meeting::Topic> {});
    if (!topics.empty()) {
        out.push_back(plain(headings.discussion, 14, 6, true));
        for (const Meeting::Topic& topic : topics) {
            QString title = topic.title;
            if (topic.start)
                title += QStringLiteral(" (") + MeetingTranscript::timeLabel(*topic.start)
                    + QLatin1Char(')');
            out.push_back(plain(title, 12, 4, true));
            for (qsizetype i = 0; i < topic.points.size(); ++i)
                out.push_back(
                    plain(bullet + topic.points.at(i), 12, i + 1 == topic.points.size() ? 12 : 4));
        }
    }
    const bool hasNotes = qsizetype(out.size()) > before;

    const auto lines = TranscriptExport::lines(meeting);
    if (hasNotes && !lines.empty())
        out.push_back(plain(headings.transcript, 14, 6, true));
    for (const auto& [speaker, text] : lines) {
        if (speaker)
            out.push_back({ { Run { *speaker + QStringLiteral(": "), true }, Run { text, false } },
                12, 8, false });
        else
            out.push_back(plain(text, 12, 8));
    }
    if (meeting.gist && !meeting.gist->isEmpty()) {
        out.push_back(plain(QStringLiteral("Summary"), 14, 4, true));
        out.push_back(plain(*meeting.gist, 12, 8));
    }
    for (const Meeting::SavedTranslation& translation :
        meeting.translations.value_or(std::vector<Meeting::SavedTranslation> {})) {
        out.push_back(plain(QStringLiteral("Translation (")
                + TranslateLanguages::displayName(translation.language) + QLatin1Char(')'),
            14, 4, true));
        out.push_back(plain(translation.text, 12, 8));
    }
    return out;
}

std::optional<QByteArray> packDocx(
    const std::vector<Paragraph>& paragraphs, const QString& zip, int waitMs)
{
    // A private folder (mode 0700) of its own, removed with everything in it on return.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("docx-XXXXXX")));
    if (!folder.isValid())
        return std::nullopt;
    const QDir root(folder.path());
    if (!root.mkpath(QStringLiteral("_rels")) || !root.mkpath(QStringLiteral("word")))
        return std::nullopt;
    const auto parts = DocxWriter::files(paragraphs);
    // The content types first: readers look for them at the start of the package.
    const QStringList names { QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
        QStringLiteral("word/document.xml") };
    for (const QString& name : names) {
        QFile file(root.filePath(name));
        const QByteArray bytes = parts.value(name).toUtf8();
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || file.write(bytes) != bytes.size() || !file.flush())
            return std::nullopt;
    }

    QProcess packer;
    packer.setProgram(zip);
    // No environment: ZIPOPT and the like must not change what is packed.
    packer.setProcessEnvironment(QProcessEnvironment());
    packer.setWorkingDirectory(folder.path());
    packer.setStandardInputFile(QProcess::nullDevice());
    packer.setProcessChannelMode(QProcess::MergedChannels);
    // No wildcards: "[Content_Types]" is a file name, not a character class.
    packer.setArguments(
        QStringList { QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-D"),
            QStringLiteral("-r"), QStringLiteral("-nw"), QStringLiteral("out.docx") }
        + names);
    packer.start(QIODevice::ReadOnly);
    if (!packer.waitForStarted())
        return std::nullopt;
    if (!packer.waitForFinished(waitMs)) {
        qCWarning(
            Log::session(), "docx: the packer did not finish within %d ms and was stopped", waitMs);
        packer.kill();
        packer.waitForFinished();
        return std::nullopt;
    }
    if (packer.exitStatus() != QProcess::NormalExit || packer.exitCode() != 0)
        return std::nullopt;
    QFile packed(root.filePath(QStringLiteral("out.docx")));
    if (!packed.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = packed.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

QString dateText(const Meeting& meeting)
{
    return MeetingText::dateText(meeting.startedAt);
}

QString rawValue(Format format)
{
    switch (format) {
    case Format::text:
        return QStringLiteral("text");
    case Format::subtitles:
        return QStringLiteral("subtitles");
    case Format::word:
        return QStringLiteral("word");
    }
    return {};
}

std::optional<Format> formatFromRaw(const QString& raw)
{
    for (const Format format : allFormats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString fileExtension(Format format)
{
    switch (format) {
    case Format::text:
        return QStringLiteral("txt");
    case Format::subtitles:
        return QStringLiteral("srt");
    case Format::word:
        return QStringLiteral("docx");
    }
    return {};
}

std::optional<QByteArray> data(const Meeting& meeting, Format format, const QString& zip)
{
    switch (format) {
    case Format::text:
        return TranscriptExport::text(meeting, dateText(meeting)).toUtf8();
    case Format::subtitles:
        return TranscriptExport::srt(meeting).toUtf8();
    case Format::word:
        return wordDocument(meeting, MyNotes {}, zip);
    }
    return std::nullopt;
}

std::optional<QByteArray> wordDocument(
    const Meeting& meeting, const MyNotes& notes, const QString& zip)
{
    return packDocx(wordParagraphs(meeting, notes), zip);
}

} // namespace lumavert::TranscriptFiles
