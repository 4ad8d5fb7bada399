#include "fuzz/TranscriptToolsInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the transcript tools' invariants in the ordinary build too.
TEST(TranscriptToolsCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/transcript_tools"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_EQ(fuzz::transcriptToolsViolations(text), QStringList()) << name.toStdString();
    }
}

// Degenerate inputs the seeds only hint at, at sizes that stay quick.
TEST(TranscriptToolsCorpus, DegenerateInputsKeepTheInvariants)
{
    const QStringList inputs {
        QString(),
        QStringLiteral("\n").repeated(500),
        QStringLiteral("00:01.000 --> 00:02.000\n").repeated(300),
        QStringLiteral("A: b\n").repeated(400),
        QStringLiteral("<").repeated(3000),
        QStringLiteral("Speaker 1 0:00\n").repeated(200),
        QStringLiteral("{\"clues\":[") + QStringLiteral("{},").repeated(200)
            + QStringLiteral("{}]}"),
        QStringLiteral("a.|b|").repeated(300),
    };
    for (const QString& input : inputs)
        EXPECT_EQ(fuzz::transcriptToolsViolations(input), QStringList())
            << input.left(60).toStdString();
}
