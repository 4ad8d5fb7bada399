#include "fuzz/SkillFileInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the skill reader's invariants in the ordinary build too.
TEST(SkillFileCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/skill_file"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(fuzz::skillFileViolations(QString::fromUtf8(file.readAll())), QStringList())
            << name.toStdString();
    }
}
