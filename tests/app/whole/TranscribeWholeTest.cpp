#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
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
    static void screenshot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        runProgram(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"), shots + QLatin1Char('/') + name });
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

// A transcribed recording's own copy of its audio, deleted from its page: asked first, then the
// copy goes, the record keeps its text and says its audio was removed, the user's file stays.
TEST_F(TranscribeWholeTest, ARecordingsKeptAudioIsDeletedFromItsPageAfterAsking)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting recording(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-3600), true);
    recording.setKind(Meeting::Kind::recording);
    recording.title = QStringLiteral("Planning call");
    recording.titleIsUser = true;
    recording.duration = 900;
    recording.status = Meeting::Status::ready();
    recording.sourcePath = m_speech;
    recording.sourceName = QFileInfo(m_speech).fileName();
    recording.transcript = { { QStringLiteral("Ana"), QStringLiteral("We ship on Friday."), 0.0 } };
    ASSERT_TRUE(store.save(recording).has_value());
    const QString kept = store.audioURL(recording.id);
    ASSERT_TRUE(QFile::copy(m_speech, kept));

    auto app = launch();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    {
        LumavertProcess link(*m_home, { QStringLiteral("lumavertmac://transcribe") });
        ASSERT_TRUE(spinUntil([&] { return !link.isRunning(); }, 20000));
    }
    const auto row = node(tree, QStringLiteral("Recording, Planning call"), 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row));
    const auto more = node(tree, QStringLiteral("More"), 20000);
    ASSERT_TRUE(more) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*more));
    const auto item = node(tree, QStringLiteral("Delete Audio…"), 10000);
    ASSERT_TRUE(item) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*item)) << item->describe().toStdString();
    const auto answer = node(tree, QStringLiteral("Delete Audio"), 10000);
    screenshot(QStringLiteral("transcribe-delete-audio.png"));
    ASSERT_TRUE(answer) << app->log().toStdString();
    // Nothing goes before the answer.
    EXPECT_TRUE(QFileInfo::exists(kept));
    // Clicked as the user does.
    const auto box = tree.extents(*answer);
    ASSERT_TRUE(box && !box->isEmpty()) << answer->describe().toStdString();
    const QPoint centre = box->center().toPoint();
    ASSERT_TRUE(runProgram(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
            QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto stored = store.load(recording.id);
            return stored && stored->audioRemoved.value_or(false);
        },
        10000));
    EXPECT_FALSE(QFileInfo::exists(kept));
    EXPECT_EQ(store.load(recording.id)->transcript.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(m_speech));
    EXPECT_TRUE(app->quit());
}

// A voice message opens in its own page, in both appearances: its transcript, summary,
// translation and reply, with the page's actions.
TEST_F(TranscribeWholeTest, AVoiceMessageOpensInItsOwnPageInBothAppearances)
{
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-600), true);
    note.setKind(Meeting::Kind::voiceMessage);
    note.duration = 75;
    note.status = Meeting::Status::ready();
    note.sourcePath = m_speech;
    note.sourceName = QStringLiteral("note.ogg");
    note.spokenLanguage = QStringLiteral("de-DE");
    note.transcript = {
        { QStringLiteral("Lena"), QStringLiteral("Kommst du heute Abend? Wir essen um acht."),
            0.0 },
        { QStringLiteral("Tom"), QStringLiteral("Ich bringe den Wein mit."), 40.0 },
    };
    note.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("en-US"),
        QStringLiteral("Are you coming tonight? We eat at eight. I'll bring the wine.") } };
    note.gist = QStringLiteral("Dinner at eight tonight; Tom brings wine.");
    note.gistLanguage = QStringLiteral("en-US");
    note.replies = std::vector<Meeting::SavedReply> { { QStringLiteral("Ja, bis später!"),
        QStringLiteral("de-DE"), QStringLiteral("say yes"), QDateTime::currentDateTimeUtc() } };
    ASSERT_TRUE(store.save(note).has_value());

    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        {
            LumavertProcess link(*m_home, { QStringLiteral("lumavertmac://transcribe") });
            ASSERT_TRUE(spinUntil([&] { return !link.isRunning(); }, 20000));
        }
        const auto row = node(tree, QStringLiteral("Voice message, ") + note.displayTitle(), 20000);
        ASSERT_TRUE(row) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*row));
        for (const QString& name : { QStringLiteral("Export"), QStringLiteral("Translate"),
                 QStringLiteral("Summarize again") })
            EXPECT_TRUE(hasNode(tree, name, 20000)) << name.toStdString();
        screenshot(QStringLiteral("voice-message-page-") + mode + QStringLiteral(".png"));
        EXPECT_TRUE(app->quit());
    }
}

} // namespace
} // namespace lumavert::test
