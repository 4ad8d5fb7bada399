#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/FakeMeetingModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

class MeetingWholeTest : public WholeAppTest
{
protected:
    std::optional<Meeting> onlyMeeting() const
    {
        const auto meetings
            = MeetingStore(m_home->dataRoot() + QStringLiteral("/meetings")).loadAll();
        if (meetings.size() != 1)
            return std::nullopt;
        return meetings.front();
    }
};

// A Zoom call records the microphone; the user takes notes from the status item, the call
// speaks, hangs up, and the recording stops on its own and becomes the model's notes.
TEST_F(MeetingWholeTest, ACallTakenFromTheStatusItemEndsReadyWithTheNotes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    auto model = std::make_shared<FakeMeetingModel>();
    m_server->setResponder([model](const auto& request) { return model->answer(request); });
    const QString callSpeech = m_home->root() + QStringLiteral("/call.wav");
    ASSERT_TRUE(runProgram(QStringLiteral("espeak-ng"),
        { QStringLiteral("-w"), callSpeech, FakeMeetingModel::heard(1) }));

    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto call = std::make_unique<DesktopField>(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        QStringList { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom Meeting") });
    ASSERT_TRUE(call->isReady());
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    ASSERT_TRUE(spinUntil([&] { return !watcher.items().isEmpty(); }, 20000))
        << "the status item never registered";
    const QString item = watcher.items().last();
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Take meeting notes")));

    // Both tracks grow on the real sound server.
    QString folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            if (!meeting)
                return false;
            folder = MeetingStore(m_home->dataRoot() + QStringLiteral("/meetings"))
                         .folderURL(meeting->id);
            return meeting->status == Meeting::Status::recording()
                && QFileInfo(folder + QStringLiteral("/mic.raw")).size() > 16000
                && QFileInfo(folder + QStringLiteral("/system.raw")).size() > 16000;
        },
        20000))
        << app->log().toStdString();
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto labels = watcher.menuLabels(item);
            return labels && labels->contains(QStringLiteral("Stop meeting notes"));
        },
        10000));
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), callSpeech }));

    // The call hangs up: its recording stream goes, and after the countdown the meeting stops.
    call.reset();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            return meeting && meeting->status == Meeting::Status::ready()
                && meeting->summary == FakeMeetingModel::reviewed;
        },
        90000))
        << app->log().toStdString();

    const auto meeting = onlyMeeting();
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->title, FakeMeetingModel::title);
    EXPECT_EQ(meeting->actionItems, QStringList { FakeMeetingModel::actionItem });
    ASSERT_TRUE(meeting->topics);
    ASSERT_EQ(meeting->topics->size(), 1u);
    EXPECT_EQ(meeting->topics->front().title, FakeMeetingModel::topic);
    ASSERT_FALSE(meeting->transcript.empty());
    EXPECT_EQ(meeting->transcript.front().text, FakeMeetingModel::heard(1));
    EXPECT_TRUE(meeting->includesSystemAudio);
    EXPECT_GT(meeting->duration, 2.0);
    EXPECT_TRUE(meeting->pieceCount && *meeting->pieceCount >= 1);

    // Every piece went up as audio of its own length, with the key from the keyring.
    qint64 sent = 0;
    int pieces = 0;
    for (const auto& request : m_server->requests()) {
        EXPECT_EQ(request.header("x-goog-api-key"), kCanaryKey.toUtf8());
        const QByteArray audio = FakeMeetingModel::inlineAudio(request);
        if (audio.isEmpty())
            continue;
        ++pieces;
        EXPECT_EQ(FakeMeetingModel::codecOf(audio, m_home->root()), QStringLiteral("aac"));
        const qint64 samples = FakeMeetingModel::decodedSamples(audio, m_home->root());
        EXPECT_GT(samples, 0) << "piece " << pieces << " does not decode";
        sent += samples;
    }
    EXPECT_EQ(pieces, meeting->pieceCount.value_or(-1));
    const double seconds = double(sent) / 16000;
    EXPECT_NEAR(seconds, meeting->duration, 1.0);
    // The tracks go once the notes are written.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/mic.raw")));

    const auto labels = watcher.menuLabels(item);
    ASSERT_TRUE(labels);
    EXPECT_TRUE(labels->contains(QStringLiteral("Take meeting notes")))
        << labels->join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// A past meeting opened from the Meetings page plays from the bar under its page, in both
// appearances.
TEST_F(MeetingWholeTest, AnOpenedMeetingPlaysFromTheBarUnderItsPage)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    Meeting meeting(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-7200), false);
    meeting.title = QStringLiteral("Roadmap review");
    meeting.titleIsUser = true;
    meeting.duration = 120;
    meeting.status = Meeting::Status::ready();
    meeting.transcript = { { QStringLiteral("Ana"), QStringLiteral("We ship on Friday."), 0.0 } };
    ASSERT_TRUE(store.save(meeting).has_value());
    ASSERT_TRUE(QFile::copy(m_speech, store.audioURL(meeting.id)));

    for (const QString& mode : { QStringLiteral("light"), QStringLiteral("dark") }) {
        SCOPED_TRACE(mode.toStdString());
        m_home->set(QStringLiteral("appearanceMode"), mode);
        auto app = launch();
        AppAccessibleTree tree(app->pid());
        ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
        ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://meetings")));
        const auto row = tree.waitForShown(meeting.title, 20000);
        ASSERT_TRUE(row) << app->log().toStdString();
        ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
        const auto play = tree.waitForShown(QStringLiteral("Play"), 20000);
        ASSERT_TRUE(play) << app->log().toStdString();
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            runProgram(QStringLiteral("import"),
                { QStringLiteral("-window"), QStringLiteral("root"),
                    shots + QStringLiteral("/meetings-player-") + mode + QStringLiteral(".png") });
        }
        ASSERT_TRUE(tree.act(*play)) << play->describe().toStdString();
        EXPECT_TRUE(tree.waitForShown(QStringLiteral("Pause"), 10000).has_value())
            << app->log().toStdString();
        EXPECT_TRUE(app->quit());
    }
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

} // namespace
} // namespace lumavert::test
