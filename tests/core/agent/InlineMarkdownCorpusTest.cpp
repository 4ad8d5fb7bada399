#include "fuzz/InlineMarkdownInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the renderer's invariants in the ordinary build too.
TEST(InlineMarkdownCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/inline_markdown"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString markdown = QString::fromUtf8(file.readAll());
        EXPECT_EQ(fuzz::inlineMarkdownViolations(markdown), QStringList()) << name.toStdString();
    }
}
