#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class TranscribeWholeTest : public WholeAppTest
{
protected:
    void SetUp() override
    {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        WholeAppTest::SetUp();
    }
    void TearDown() override
    {
        WholeAppTest::TearDown();
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }
    static bool hasNode(AppAccessibleTree& tree, const QString& name, int timeoutMs)
    {
        return node(tree, name, timeoutMs).has_value();
    }
    static std::optional<AccessibleNode> node(
        AppAccessibleTree& tree, const QString& name, int timeoutMs)
    {
        std::optional<AccessibleNode> found;
        spinUntil(
            [&] {
                for (const AccessibleNode& each : tree.walk())
                    if (each.name == name && each.has(AppAccessibleTree::stateShowing))
                        found = each;
                return found.has_value();
            },
            timeoutMs);
        return found;
    }
};

// A recording opened with the application: decoded by the sandboxed ffmpeg, transcribed by the fake
// Gemini server and listed, ready, on the Transcribe page that the "transcribe" command opens;
// opened from its row, it plays.
TEST_F(TranscribeWholeTest, AnOpenedFileIsListedReadyOnTheTranscribePageAndPlays)
{
    const QByteArray piece = generateAnswer(QStringLiteral(
        R"({"segments":[{"speaker":"Ana","text":"Every word arrives.","start":"00:00"}]})"));
    for (int i = 0; i < 3; ++i)
        m_server->enqueue("/v1beta/models/gemini-3.8-flash:generateContent",
            FakeGeminiServer::Answer::json(200, piece));
    auto app = launch({ m_speech });
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    std::optional<Meeting> imported;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const Meeting& meeting : store.loadAll())
                if (meeting.sourceName == QFileInfo(m_speech).fileName())
                    imported = meeting;
            return imported && imported->status.value != Meeting::Status::Case::processing;
        },
        60000))
        << (imported ? "still processing" : "no record") << app->log().toStdString();
    ASSERT_EQ(imported->status, Meeting::Status::ready()) << imported->status.reason.toStdString();

    {
        LumavertProcess link(*m_home, { QStringLiteral("lumavertmac://transcribe") });
        ASSERT_TRUE(spinUntil([&] { return !link.isRunning(); }, 20000));
    }
    const auto row = node(tree, QStringLiteral("Voice message, Every word arrives."), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
    const auto play = node(tree, QStringLiteral("Play"), 20000);
    ASSERT_TRUE(play) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*play)) << play->describe().toStdString();
    EXPECT_TRUE(hasNode(tree, QStringLiteral("Pause"), 10000)) << app->log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

} // namespace
} // namespace lumavert::test
