#include "core/foundation/KeychainStore.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class ImportWholeTest : public WholeAppTest
{
protected:
    void answerOnePiece()
    {
        const QByteArray piece = generateAnswer(QStringLiteral(
            R"({"segments":[{"speaker":"Ana","text":"Every word arrives.","start":"00:00"}]})"));
        for (int i = 0; i < 3; ++i)
            m_server->enqueue("/v1beta/models/gemini-3.8-flash:generateContent",
                FakeGeminiServer::Answer::json(200, piece));
    }

    // The record of the speech file once it has left processing.
    std::optional<Meeting> waitForImport(LumavertProcess& app)
    {
        const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
        std::optional<Meeting> imported;
        spinUntil(
            [&] {
                app.log();
                for (const Meeting& meeting : store.loadAll())
                    if (meeting.sourceName == QStringLiteral("speech.wav"))
                        imported = meeting;
                return imported && imported->status.value != Meeting::Status::Case::processing;
            },
            60000);
        return imported;
    }

    void expectTranscribed(const std::optional<Meeting>& imported)
    {
        EXPECT_EQ(imported->status, Meeting::Status::ready())
            << imported->status.reason.toStdString();
        EXPECT_EQ(imported->kind(), Meeting::Kind::voiceMessage);
        ASSERT_FALSE(imported->transcript.empty());
        EXPECT_EQ(imported->transcript.front().text, QStringLiteral("Every word arrives."));
        // The user's own file is never removed.
        EXPECT_TRUE(QFileInfo::exists(m_speech));
    }
};

// The road of a file opened with the application: probed and decoded by the sandboxed ffmpeg,
// its one part transcribed by the fake Gemini server, the record ready in the meeting store.
TEST_F(ImportWholeTest, AWavOpenedWithTheApplicationEndsReady)
{
    answerOnePiece();
    auto app = launch({ m_speech });
    ASSERT_TRUE(app->waitUntilReady());
    const std::optional<Meeting> imported = waitForImport(*app);
    ASSERT_TRUE(imported && imported->status.value != Meeting::Status::Case::processing)
        << app->log().toStdString();
    expectTranscribed(imported);
    EXPECT_TRUE(app->quit());
}

// A file opened with the application while it runs: the second launch hands the file over and
// goes; the running application imports it.
TEST_F(ImportWholeTest, AWavOpenedWhileTheApplicationRunsIsImportedByIt)
{
    answerOnePiece();
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    LumavertProcess second(*m_home, { m_speech });
    ASSERT_TRUE(spinUntil([&] { return !second.isRunning(); }, 20000));
    EXPECT_TRUE(second.exitedCleanly()) << second.log().toStdString();
    const std::optional<Meeting> imported = waitForImport(*app);
    ASSERT_TRUE(imported && imported->status.value != Meeting::Status::Case::processing)
        << app->log().toStdString() << "\n---\n"
        << second.log().toStdString();
    expectTranscribed(imported);
    EXPECT_TRUE(app->quit());
}

// Without a Gemini key nothing is made of the file and the pill says what to do.
TEST_F(ImportWholeTest, AWavOpenedWithoutAKeyIsToldWhatToDo)
{
    ASSERT_TRUE(KeychainStore::deleteKey(false));
    m_keySaved = false;
    auto app = launch({ m_speech });
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const QString told = QStringLiteral("Add your Gemini API key in Settings to transcribe files.");
    EXPECT_TRUE(spinUntil(
        [&] {
            for (const AccessibleNode& node : tree.walk())
                if (node.name.contains(told))
                    return true;
            return false;
        },
        30000))
        << app->log().toStdString();
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    EXPECT_TRUE(store.loadAll().empty());
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
