#pragma once

#include "core/meetings/DocxWriter.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MyNotes.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace lumavert {

// A meeting written out as a file of another program.
namespace TranscriptFiles {

inline const QString zipProgram = QStringLiteral("/usr/bin/zip");

// The Word paragraphs of a meeting: title, date line, the notes, the transcript, the gist and
// the saved translations.
std::vector<DocxWriter::Paragraph> wordParagraphs(const Meeting& meeting, const MyNotes& notes);
// The ".docx" of those paragraphs packed by `zip` (blocks until it ends); none when a part
// cannot be written, the packer fails or its result cannot be read.
std::optional<QByteArray> wordDocument(
    const Meeting& meeting, const MyNotes& notes, const QString& zip = zipProgram);
std::optional<QByteArray> packDocx(
    const std::vector<DocxWriter::Paragraph>& paragraphs, const QString& zip = zipProgram);

} // namespace TranscriptFiles
} // namespace lumavert
