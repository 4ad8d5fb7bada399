#include "fuzz/DocxTextInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the Word reader's invariants in the ordinary build too.
TEST(DocxTextCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/docx_text"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(fuzz::docxTextViolations(file.readAll()), QStringList()) << name.toStdString();
    }
}

// The seeds' documents read as their text, and the broken ones as none.
TEST(DocxTextCorpus, TheSeedsReadAsTheirText)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/docx_text"));
    const auto read = [&](const char* name) {
        QFile file(corpus.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? AudioImportController::docxText(file.readAll())
                                              : std::nullopt;
    };
    const QString text = QStringLiteral("Ana: We ship\t on Friday.\nBo: Good\n<ok>\n");
    EXPECT_EQ(read("document_deflated"), std::optional(text));
    EXPECT_EQ(read("document_stored"), std::optional(text));
    // A directory that claims more entries than it holds still finds the body first.
    EXPECT_EQ(read("entries_many"), std::optional(text));
    for (const char* name :
        { "no_body", "method_unknown", "directory_past_end", "body_unclosed", "text_utf16" })
        EXPECT_EQ(read(name), std::nullopt) << name;
    // Four megabytes of body are within the cap.
    EXPECT_EQ(read("inflates_large"), std::optional(QString(4 * 1024 * 1024, u'a') + u'\n'));
}
