#pragma once

#include <QMap>
#include <QString>

#include <utility>
#include <vector>

namespace lumavert {

// The three XML parts of a minimal Word document; packing them into a ".docx" is the caller's.
namespace DocxWriter {

struct Run
{
    QString text;
    bool bold = false;
    bool operator==(const Run&) const = default;
};

struct Paragraph
{
    std::vector<Run> runs;
    double size = 11;
    double spaceAfter = 0;
    bool gray = false;
    bool operator==(const Paragraph&) const = default;
};

// "[Content_Types].xml", "_rels/.rels" and "word/document.xml".
QMap<QString, QString> files(const std::vector<Paragraph>& paragraphs);
QString document(const std::vector<Paragraph>& paragraphs);
QString paragraphXML(const std::vector<Run>& runs, bool gray, double size, double spaceAfter);
// XML character data: the five marks escaped, and what XML 1.0 cannot hold dropped (controls
// but tab, line feed and carriage return; U+FFFE, U+FFFF; lone surrogates).
QString escape(const QString& text);
// True when the joined runs hold an Arabic-block scalar.
bool isRightToLeft(const std::vector<Run>& runs);

} // namespace DocxWriter
} // namespace lumavert
