#include "core/history/SessionMeta.h"
#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeMeetingModel.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace lumavert::test {
namespace {

// The running application's disk fills: from now on every write that grows a file fails, as
// on a full disk. The size limit's signal is ignored in the application (it inherits that from
// this process), so the write reports the error as a full disk's does.
bool fillDisk(const LumavertProcess& app)
{
    const rlimit none { 0, RLIM_INFINITY };
    return ::prlimit(pid_t(app.pid()), RLIMIT_FSIZE, &none, nullptr) == 0;
}

class FullDiskWholeTest : public AccessibleWholeAppTest
{
protected:
    void SetUp() override
    {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        AccessibleWholeAppTest::SetUp();
    }
    void TearDown() override
    {
        AccessibleWholeAppTest::TearDown();
        std::signal(SIGXFSZ, m_signal);
    }

private:
    void (*m_signal)(int) = nullptr;
};

// The disk fills while a meeting records: the card and the pill say so, the stop says the notes
// could not be kept, the recorded audio stays, and the next launch, with room again, ends the
// meeting ready with its notes.
TEST_F(FullDiskWholeTest, AMeetingWhoseDiskFillsKeepsItsAudioAndSaysSo)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    auto model = std::make_shared<FakeMeetingModel>();
    m_server->setResponder([model](const auto& request) { return model->answer(request); });
    const QString speech = m_home->root() + QStringLiteral("/meeting.wav");
    ASSERT_TRUE(runProgram(
        QStringLiteral("espeak-ng"), { QStringLiteral("-w"), speech, FakeMeetingModel::heard(1) }));

    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
    QString folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            if (!meeting || meeting->status != Meeting::Status::recording())
                return false;
            folder = meetingStore().folderURL(meeting->id);
            return QFileInfo(folder + QStringLiteral("/mic.raw")).size() > 16000;
        },
        20000))
        << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), speech }));
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();

    const qsizetype filledAt = app->log().size();
    ASSERT_TRUE(fillDisk(*app));
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("There isn't enough free space on this computer "
                                                 "to keep recording this meeting."),
                        20000)
                    .has_value())
        << app->log().mid(filledAt).toStdString();
    ASSERT_TRUE(app->isRunning()) << app->log().mid(filledAt).toStdString();
    const qint64 kept = QFileInfo(folder + QStringLiteral("/mic.raw")).size();
    ASSERT_GT(kept, 16000);

    ASSERT_TRUE(spinUntil(
        [&] {
            const auto labels = watcher.menuLabels(item);
            return labels && labels->contains(QStringLiteral("Stop meeting notes"));
        },
        10000));
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("There isn't enough free space on this computer "
                                                 "to finish this meeting. The recording is saved."),
                        30000)
                    .has_value())
        << app->log().mid(filledAt).toStdString();
    EXPECT_EQ(tree.waitForShown(QStringLiteral("Meeting notes ready"), 3000), std::nullopt);
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/mic.raw")).size(), kept)
        << "the recorded audio went";
    const auto stored = onlyMeeting();
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->status, Meeting::Status::ready());
    app->killHard();
    app.reset();

    // Room again: the next launch finishes the meeting from the audio it kept.
    auto again = launch();
    std::optional<Meeting> meeting;
    ASSERT_TRUE(spinUntil(
        [&] {
            meeting = onlyMeeting();
            return meeting
                && (meeting->status == Meeting::Status::ready() || meeting->status.isFailed());
        },
        90000))
        << again->log().toStdString();
    EXPECT_EQ(meeting->status, Meeting::Status::ready()) << meeting->status.reason.toStdString();
    EXPECT_FALSE(meeting->transcript.empty()) << "the notes were written from nothing";
    EXPECT_NE(meeting->summary, QStringLiteral("No speech was heard in this recording."));
    EXPECT_TRUE(again->quit());
}

// The disk fills while an opened voice note's part is with Gemini: its panel says the disk is
// full instead of transcribing for good, and once there is room again the file goes on and ends
// ready, with no relaunch.
TEST_F(FullDiskWholeTest, AnImportThatMeetsAFullDiskSaysSoAndGoesOnWhenRoomReturns)
{
    const QByteArray piece = generateAnswer(QStringLiteral(
        R"({"segments":[{"speaker":"Ana","text":"Every word arrives.","start":"00:00"}]})"));
    LumavertProcess* running = nullptr;
    bool filled = false;
    m_server->setResponder(
        [&](const FakeGeminiServer::Request& request) -> std::optional<FakeGeminiServer::Answer> {
            if (!request.path.endsWith(":generateContent"))
                return std::nullopt;
            if (!filled && running)
                filled = fillDisk(*running);
            return FakeGeminiServer::Answer::json(200, piece);
        });
    auto app = launch({ m_speech });
    running = app.get();
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    EXPECT_TRUE(tree.waitForShown(QStringLiteral("There isn't enough free space on this computer "
                                                 "to transcribe this file."),
                        60000)
                    .has_value())
        << app->log().toStdString() << shown(tree);
    ASSERT_TRUE(filled);

    const rlimit room { RLIM_INFINITY, RLIM_INFINITY };
    ASSERT_EQ(::prlimit(pid_t(app->pid()), RLIMIT_FSIZE, &room, nullptr), 0);
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    std::optional<Meeting> imported;
    EXPECT_TRUE(spinUntil(
        [&] {
            app->log();
            for (const Meeting& meeting : store.loadAll())
                if (meeting.sourceName == QStringLiteral("speech.wav"))
                    imported = meeting;
            return imported && imported->status == Meeting::Status::ready();
        },
        60000))
        << app->log().toStdString();
    ASSERT_TRUE(imported);
    ASSERT_FALSE(imported->transcript.empty());
    EXPECT_EQ(imported->transcript.front().text, QStringLiteral("Every word arrives."));
    EXPECT_TRUE(app->quit());
}

// The disk fills while the talk key is held: what was recorded is kept, nothing is sent, and
// the dictation ends saying the disk is full, not that the connection went.
TEST_F(FullDiskWholeTest, ADictationStoppedByAFullDiskSaysSoAndKeepsItsRecording)
{
    auto app = launch();
    ASSERT_TRUE(app->waitUntilReady()) << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    const qsizetype from = app->log().size();
    ASSERT_TRUE(speak(*app, false));
    const QStringList folders = m_home->sessionFolders();
    ASSERT_EQ(folders.size(), 1);
    const QString audio = folders.first() + QStringLiteral("/audio.caf");
    ASSERT_TRUE(fillDisk(*app));
    const qint64 recorded = QFileInfo(audio).size();
    releaseTalkKey();

    const auto end = waitForEnd(*app, from);
    ASSERT_TRUE(end) << app->log().mid(from).toStdString();
    EXPECT_EQ(*end, QStringLiteral("failed(storage)")) << app->log().mid(from).toStdString();
    EXPECT_TRUE(
        tree.waitForShown(QStringLiteral("Error — Your disk is full. Saved."), 10000).has_value())
        << app->log().mid(from).toStdString();
    EXPECT_GE(QFileInfo(audio).size(), recorded) << "the recording was not kept";
    EXPECT_TRUE(m_server->requests(kInteractions).isEmpty()) << "something was sent";
    EXPECT_EQ(fieldText(), QString());
    app->killHard();
}

} // namespace
} // namespace lumavert::test
