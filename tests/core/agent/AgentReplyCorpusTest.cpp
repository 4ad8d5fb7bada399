#include "fuzz/AgentReplyInvariants.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace lumavert;

// Every seed of the fuzz target keeps the grammar's invariants in the ordinary build too.
TEST(AgentReplyCorpus, EverySeedKeepsTheInvariants)
{
    const QDir corpus(QStringLiteral(LUMAVERT_SOURCE_DIR "/fuzz/corpus/agent_reply"));
    const QStringList names = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString reply = QString::fromUtf8(file.readAll());
        EXPECT_EQ(fuzz::agentReplyViolations(reply), QStringList()) << name.toStdString();
    }
}

// Degenerate replies the seeds only hint at, at sizes where the patterns are still quick.
TEST(AgentReplyCorpus, DegenerateRepliesKeepTheInvariants)
{
    const QStringList replies {
        QString(4000, ' ') + QStringLiteral("x"),
        QStringLiteral("<ref>").repeated(800),
        QStringLiteral("<ref>a</ref>").repeated(300) + QStringLiteral("<ref>"),
        QStringLiteral("<needs_screen").repeated(300) + QStringLiteral("/>"),
        QStringLiteral("<answer from=\"screen\">")
            + QStringLiteral("<ref box=\"1,2,3,4\">w</ref> ").repeated(100),
        QStringLiteral("\u2028\u00A0<needs_screen/>\u3000").repeated(200),
    };
    for (const QString& reply : replies)
        EXPECT_EQ(fuzz::agentReplyViolations(reply), QStringList()) << reply.left(60).toStdString();
}
