#include "core/meetings/DocxWriter.h"

#include <cmath>

namespace lumavert::DocxWriter {
namespace {

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Half-points and twentieths of a point; a value that is not finite is written as 0.
QString whole(double value)
{
    const double rounded = std::round(value);
    return std::isfinite(rounded) && std::fabs(rounded) < 1e15 ? QString::number(qint64(rounded))
                                                               : QStringLiteral("0");
}

} // namespace

QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
            continue;
        }
        // Lone surrogates and the two non-characters are not XML characters: Word refuses
        // the whole document over one of them.
        if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("&quot;");
            continue;
        case u'&':
            out += QStringLiteral("&amp;");
            continue;
        case u'<':
            out += QStringLiteral("&lt;");
            continue;
        case u'>':
            out += QStringLiteral("&gt;");
            continue;
        case u'\t':
        case u'\n':
        case u'\r':
            out += c;
            continue;
        default:
            if (c.unicode() >= 0x20)
                out += c;
        }
    }
    return out;
}

bool isRightToLeft(const std::vector<Run>& runs)
{
    QString joined;
    for (const Run& run : runs)
        joined += run.text;
    for (char32_t c : joined.toUcs4()) {
        if ((c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF)
            || (c >= 0xFE70 && c <= 0xFEFF))
            return true;
    }
    return false;
}

QString paragraphXML(const std::vector<Run>& runs, bool gray, double size, double spaceAfter)
{
    const bool rtl = isRightToLeft(runs);
    const QString z = whole(size * 2);
    QString xml = QStringLiteral("<w:p><w:pPr>");
    if (rtl)
        xml += QStringLiteral("<w:bidi/>");
    xml += QStringLiteral("<w:spacing w:after=\"") + whole(spaceAfter * 20)
        + QStringLiteral("\"/></w:pPr>");
    for (const Run& run : runs) {
        xml += QStringLiteral("<w:r><w:rPr><w:rFonts w:ascii=\"Helvetica Neue\" "
                              "w:hAnsi=\"Helvetica Neue\" w:cs=\"Arial\"/>");
        if (run.bold)
            xml += QStringLiteral("<w:b/><w:bCs/>");
        if (gray)
            xml += QStringLiteral("<w:color w:val=\"666666\"/>");
        xml += QStringLiteral("<w:sz w:val=\"") + z + QStringLiteral("\"/><w:szCs w:val=\"") + z
            + QStringLiteral("\"/>");
        if (rtl)
            xml += QStringLiteral("<w:rtl/>");
        xml += QStringLiteral("</w:rPr><w:t xml:space=\"preserve\">") + escape(run.text)
            + QStringLiteral("</w:t></w:r>");
    }
    return xml + QStringLiteral("</w:p>");
}

QString document(const std::vector<Paragraph>& paragraphs)
{
    QString xml = QString::fromLatin1(kDeclaration)
        + QStringLiteral(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:body>");
    for (const Paragraph& p : paragraphs)
        xml += paragraphXML(p.runs, p.gray, p.size, p.spaceAfter);
    return xml
        + QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                         "w:right=\"1440\" w:bottom=\"1440\" "
                         "w:left=\"1440\"/></w:sectPr></w:body></w:document>");
}

QMap<QString, QString> files(const std::vector<Paragraph>& paragraphs)
{
    return {
        { QStringLiteral("[Content_Types].xml"),
            QString::fromLatin1(kDeclaration)
                + QStringLiteral(
                    "<Types "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                    "content-types\"><Default "
                    "Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
                    "PartName=\"/word/document.xml\" "
                    "ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
                    "Types>") },
        { QStringLiteral("_rels/.rels"),
            QString::fromLatin1(kDeclaration)
                + QStringLiteral(
                    "<Relationships "
                    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" "
                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                    "officeDocument\" "
                    "Target=\"word/document.xml\"/></Relationships>") },
        { QStringLiteral("word/document.xml"), document(paragraphs) },
    };
}

} // namespace lumavert::DocxWriter
