#include "fuzz/MeetingRecordInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the meeting folder readers' invariants in the ordinary
// build too.
TEST(MeetingRecordCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/meeting_record"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(fuzz::meetingRecordViolations(file.readAll()), QStringList())
            << name.toStdString();
    }
}

// The seeds that must read do: a corpus that only fails to parse would test little.
TEST(MeetingRecordCorpus, TheSoundSeedsRead)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/meeting_record"));
    for (const char* name : { "full", "minimal", "failed", "title_controls" }) {
        QFile file(corpus.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(MeetingJson::fromBytes(file.readAll()).has_value()) << name;
    }
}
