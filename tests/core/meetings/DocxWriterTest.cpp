#include "core/meetings/DocxWriter.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace lumavert;
using namespace lumavert::DocxWriter;

namespace {

const QString kHead
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
const QString kTail
    = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" "
      "w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr></w:body></w:document>";
const QString kFonts
    = "<w:rFonts w:ascii=\"Helvetica Neue\" w:hAnsi=\"Helvetica Neue\" w:cs=\"Arial\"/>";

bool wellFormed(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace

TEST(DocxWriter, PartsAndParagraphs)
{
    EXPECT_EQ(document({}), kHead + kTail);
    const auto parts = files({});
    EXPECT_EQ(
        parts.keys(), (QStringList { "[Content_Types].xml", "_rels/.rels", "word/document.xml" }));
    for (const QString& part : parts)
        EXPECT_TRUE(wellFormed(part));
    EXPECT_TRUE(
        parts.value("_rels/.rels").endsWith("Target=\"word/document.xml\"/></Relationships>"));

    EXPECT_EQ(paragraphXML({ { "Hi", false } }, false, 11, 4),
        "<w:p><w:pPr><w:spacing w:after=\"80\"/></w:pPr><w:r><w:rPr>" + kFonts
            + "<w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr><w:t "
              "xml:space=\"preserve\">Hi</w:t></w:r></w:p>");
    EXPECT_TRUE(paragraphXML({}, false, 10.25, 0.3).contains("<w:spacing w:after=\"6\"/>"));
    EXPECT_TRUE(paragraphXML({ { "x", false } }, false, 10.25, 0).contains("<w:sz w:val=\"21\"/>"));
    EXPECT_EQ(
        paragraphXML({}, false, 11, 0), "<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr></w:p>");

    const QString gray = paragraphXML({ { "Ann: ", true }, { "hello", false } }, true, 11, 0);
    EXPECT_EQ(gray.count("<w:b/><w:bCs/><w:color w:val=\"666666\"/>"), 1);
    EXPECT_EQ(gray.count("<w:color w:val=\"666666\"/>"), 2);
    EXPECT_TRUE(gray.contains(">Ann: </w:t>")); // the space survives

    const QString arabic = paragraphXML({ { "Hi", false }, { u"\u0645"_qs, false } }, false, 11, 0);
    EXPECT_EQ(arabic.count("<w:bidi/>"), 1);
    EXPECT_EQ(arabic.count("<w:rtl/>"), 2);
    EXPECT_FALSE(
        paragraphXML({ { u"\u05e9\u05dc\u05d5\u05dd"_qs, false } }, false, 11, 0).contains("bidi"));
    EXPECT_TRUE(isRightToLeft({ { u"\uFEFC"_qs, false } }));
    EXPECT_FALSE(isRightToLeft({ { u"\uFF01"_qs, false } }));
}

TEST(DocxWriter, EscapeKeepsTheDocumentReadable)
{
    const std::vector<std::pair<QString, QString>> cases = {
        { "\"&<>'", "&quot;&amp;&lt;&gt;'" },
        { QString("a\fb") + QChar(0) + "c", "abc" },
        { "tab\tline\nreturn\r", "tab\tline\nreturn\r" },
        { "", "" },
        { u"\U0001F600 ok"_qs, u"\U0001F600 ok"_qs },
        // Not XML characters: Word would refuse the whole file.
        { u"a\uFFFEb\uFFFFc"_qs, "abc" },
        { QString("x") + QChar(0xD800) + "y" + QChar(0xDC00), "xy" },
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(escape(text), escaped) << text.toStdString();

    QString hostile = QString("A") + QChar(0xFFFE) + QChar(0xDFFF) + QChar(0x1) + "<b>";
    EXPECT_TRUE(wellFormed(document({ { { { hostile, true } }, 11, 4, true } })));
}
