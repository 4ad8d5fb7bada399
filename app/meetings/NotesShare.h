#pragma once

#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QFont>
#include <QPageSize>
#include <QString>
#include <QUrl>

#include <tl/expected.hpp>

#include <memory>
#include <optional>
#include <vector>

class QTextDocument;

namespace lumavert {

// Saving and copying one meeting's notes: the export formats, their file contents, the file
// writer and the clipboard's item.
namespace NotesShare {

enum class Format { word, pdf, markdown, text, subtitles };

QString rawValue(Format format);
std::optional<Format> formatFromRaw(const QString& raw);
QString fileExtension(Format format);
QString menuTitle(Format format);

// The formats offered for a record: subtitles only for a video with a transcript.
std::vector<Format> formats(const Meeting& meeting);
// Word and PDF take long enough to be made off the main thread.
bool isSlow(Format format);

// What a PDF export takes from the screen and the locale: read on the main thread, then handed
// to the worker that typesets.
struct PdfSetup
{
    QPageSize paper;
    // Screen units per point: the document is laid out in screen units and printed page to page.
    double scale = 96.0 / 72.0;
    QFont font;
    static PdfSetup current();
};

// The PDF's first line and its document title: an import by its own name.
QString pdfTitle(const Meeting& meeting);
// The notes typeset for print: every text from the record is inserted as plain text.
std::unique_ptr<QTextDocument> pdfText(
    const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup);
// The PDF bytes, 54 pt margins on the setup's paper, as many pages as needed; none when
// printing fails.
std::optional<QByteArray> pdf(const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup);

std::optional<QByteArray> data(
    Format format, const Meeting& meeting, const MyNotes& notes, const PdfSetup& setup);
// With the current PDF setup: on the main thread only.
std::optional<QByteArray> data(Format format, const Meeting& meeting, const MyNotes& notes);
// The save dialog's name: the record's export name, cut to fit a file name, and the extension.
QString suggestedName(const Meeting& meeting, Format format);

// Writes `bytes` to `path` through a new file beside it that then takes its name. A symbolic
// link, or anything but a regular file, at `path` is refused, never written through. Replacing
// a regular file is the save dialog's question, asked before.
tl::expected<void, QString> writeFile(const QString& path, const QByteArray& bytes);
// Copies the regular file `source` to `path` the same way: the target is never removed first,
// so a failed copy leaves it as it was. A target that is the source itself is left alone.
tl::expected<void, QString> copyFile(const QString& source, const QString& path);

// A new e-mail of the notes for the desktop's mail handler: to the attendees, the record's
// title as subject and its notes as body. Every part is percent-encoded, so no address, title
// or note can add a recipient or a field of its own.
QUrl mailURL(const Meeting& meeting, const MyNotes& notes);

inline const QString markdownType = QStringLiteral("text/markdown");
inline const QString htmlType = QStringLiteral("text/html");
// The notes without the transcript as HTML, Markdown and plain text, in one clipboard item.
Pasteboard::Item copyItem(const Meeting& meeting, const MyNotes& notes);

} // namespace NotesShare
} // namespace lumavert
