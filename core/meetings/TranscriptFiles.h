#pragma once

#include "core/meetings/DocxWriter.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumavert {

// A meeting written out as a file of another program, and the desktop's opener of received
// voice notes.
namespace TranscriptFiles {

inline const QString zipProgram = QStringLiteral("/usr/bin/zip");
// The packer is local and quick; a hung one is stopped after this long.
inline constexpr int zipWaitMs = 30000;

// The Word paragraphs of a meeting: title, date line, the notes, the transcript, the gist and
// the saved translations.
std::vector<DocxWriter::Paragraph> wordParagraphs(const Meeting& meeting, const MyNotes& notes);
// The ".docx" of those paragraphs packed by `zip` (blocks until it ends); none when a part
// cannot be written, the packer fails or its result cannot be read.
std::optional<QByteArray> wordDocument(
    const Meeting& meeting, const MyNotes& notes, const QString& zip = zipProgram);
// A packer still running after `waitMs` is killed, with a "session" line.
std::optional<QByteArray> packDocx(const std::vector<DocxWriter::Paragraph>& paragraphs,
    const QString& zip = zipProgram, int waitMs = zipWaitMs);

// The export formats of a transcription item, in menu order.
enum class Format { text, subtitles, word };

inline constexpr Format allFormats[] = { Format::text, Format::subtitles, Format::word };
QString rawValue(Format format);
std::optional<Format> formatFromRaw(const QString& raw);
QString fileExtension(Format format);
// `startedAt` in the user's locale: abbreviated date, short time.
QString dateText(const Meeting& meeting);
// The file's bytes; none when the Word document could not be packed.
std::optional<QByteArray> data(
    const Meeting& meeting, Format format, const QString& zip = zipProgram);

// Voice notes and the application that opens them. The previous opener is kept by desktop id
// under this key so that it can be given its files back.
inline const QString previousAppKey = QStringLiteral("voiceNoteDefault.previousApp");
// Posted as the setting-changed notification's object after a change of the opener.
inline const QString voiceNoteDefaultObject = QStringLiteral("voiceNoteDefault");

// The MIME types of "opus", "ogg" and "oga" files, then generic Ogg audio, each once; types the
// desktop does not know are left out.
QStringList voiceNoteTypes();
// This application opens files of `type`.
bool isDefaultOpener(const QString& type);
// This application opens every voice-note type (true for no types).
bool isVoiceNoteDefault();
bool canBecomeVoiceNoteDefault();
// Records the offer as made, keeps the current opener, then claims every type; true when every
// claim held and this application now opens them all.
QCoro::Task<bool> makeVoiceNoteDefault();
// Gives every type back to the kept opener while it is still installed.
QCoro::Task<> restoreVoiceNoteDefault();
// The kept opener's display name (its id when it is no longer installed); none when none is
// kept.
std::optional<QString> previousAppName();
// Whether to offer becoming the opener: not offered yet, not the opener, able to become it and
// a Gemini key stored.
bool shouldOfferDefault();

} // namespace TranscriptFiles
} // namespace lumavert
