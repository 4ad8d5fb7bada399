#include "fuzz/AudioReaderInvariants.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the audio reader's fuzz target, damaged headers included, keeps the reader's
// invariants in the ordinary build too.
TEST(AudioReaderCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/audio_reader"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(fuzz::audioReaderViolations(
                      corpus.filePath(name), scratch.filePath(QStringLiteral("out.flac"))),
            QStringList());
    }
}
