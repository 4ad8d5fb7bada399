#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingCapture.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/AppAccessibleTree.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/core/cloud/GeminiTestSupport.h"
#include "tests/support/FakeMeetingModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lumavert::test {
namespace {

class MeetingWholeTest : public WholeAppTest
{
protected:
    static inline const QString kCaption = QStringLiteral("We ship the launch on Friday.");
    // Exports the open meeting's notes through its Share menu's item `format`, saved at `path`;
    // the file's bytes once written.
    std::optional<QByteArray> exportNotes(AppAccessibleTree& tree, LumavertProcess& app,
        const QString& format, const QString& path, const QString& shots)
    {
        const auto share = tree.waitForShown(QStringLiteral("Share"), 20000);
        EXPECT_TRUE(share) << app.log().toStdString() << [&] {
            std::string all;
            for (const AccessibleNode& node : tree.walk())
                all += node.describe().toStdString() + "\n";
            return all;
        }();
        if (!share || !tree.act(*share))
            return std::nullopt;
        const auto submenu = tree.waitForShown(QStringLiteral("Export a Copy"), 10000);
        EXPECT_TRUE(submenu);
        if (!submenu || !tree.act(*submenu))
            return std::nullopt;
        const auto item = tree.waitForShown(format, 10000);
        EXPECT_TRUE(item) << format.toStdString();
        screenshot(shots + QStringLiteral("-menu"));
        if (!item || !tree.act(*item))
            return std::nullopt;
        EXPECT_TRUE(
            saveAs(QStringLiteral("Export a Copy"), path, shots + QStringLiteral("-dialog")))
            << app.log().toStdString();
        QByteArray written;
        const bool done = spinUntil(
            [&] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                written = file.readAll();
                return !written.isEmpty();
            },
            20000);
        EXPECT_TRUE(done) << "nothing at " << path.toStdString() << app.log().toStdString();
        screenshot(shots + QStringLiteral("-done"));
        return done ? std::optional(written) : std::nullopt;
    }
};

// A Zoom call records the microphone; the user takes notes from the status item, the call
// speaks, hangs up, and the recording stops on its own and becomes the model's notes. The notes
// are exported from the meeting's page as Markdown, and after a switch to the dark appearance
// as a PDF that reads back with the notes' text.
TEST_F(MeetingWholeTest, ACallTakenFromTheStatusItemEndsReadyWithTheNotes)
{
    for (const char* tool : { "ffmpeg", "pdftotext" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto accessibilityOff
        = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    m_home->set(QStringLiteral("appearanceMode"), QStringLiteral("light"));
    auto model = std::make_shared<FakeMeetingModel>();
    m_server->setResponder([model](const auto& request) { return model->answer(request); });
    const QString callSpeech = m_home->root() + QStringLiteral("/call.wav");
    ASSERT_TRUE(runProgram(QStringLiteral("espeak-ng"),
        { QStringLiteral("-w"), callSpeech, FakeMeetingModel::heard(1) }));

    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto call = std::make_unique<DesktopField>(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/call_window.py"),
        QStringList { QStringLiteral("us.zoom.Zoom"), QStringLiteral("Zoom Meeting"),
            QStringLiteral("--zoom-captions") });
    ASSERT_TRUE(call->isReady());
    // Said before the notes were started.
    ASSERT_EQ(call->ask(QStringLiteral("caption Ann|Can everyone hear me?")), QStringLiteral("ok"));
    auto app = launch();
    ASSERT_TRUE(app->isRunning());
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";

    // Both tracks grow on the real sound server.
    QString folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            if (!meeting)
                return false;
            folder = meetingStore().folderURL(meeting->id);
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
    // Zoom's live captions show a line; the meeting reads them from its window. Lines already
    // there when it first looks are not the meeting's; this one comes after.
    const MeetingStore store(m_home->dataRoot() + QStringLiteral("/meetings"));
    ASSERT_TRUE(spinUntil([&] { return store.roster(onlyMeeting()->id).has_value(); }, 15000))
        << "the call window was never read";
    // Captions that cover the speech stand in for its transcription: this line is shown well
    // after the speech ended, so the speech goes up as audio however late the line is read.
    // The speech comes first in the meeting, where the fake model says it heard it.
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), callSpeech }));
    spinUntil([] { return false; }, 3500);
    ASSERT_EQ(call->ask(QStringLiteral("caption Ann|") + kCaption), QStringLiteral("ok"));
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto live = store.captions(onlyMeeting()->id);
            return live && !live->lines.empty() && live->lines.back().text == kCaption;
        },
        15000))
        << app->log().toStdString();
    screenshot(QStringLiteral("meeting-live-captions-light"));

    // The call hangs up: its recording stream goes, and after the countdown the meeting stops.
    call.reset();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            return meeting && meeting->status == Meeting::Status::ready()
                && meeting->summary == FakeMeetingModel::reviewed;
        },
        90000))
        << app->log().toStdString() << "\nthe meeting ended as: status "
        << int(onlyMeeting()->status.value) << " summary " << onlyMeeting()->summary.toStdString()
        << " requests " << m_server->requests().size() << " transcript "
        << (onlyMeeting()->transcript.empty()
                   ? std::string("none")
                   : onlyMeeting()->transcript.front().text.toStdString());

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
    // The duration is the meeting's time on the clock; its audio starts once the sound server
    // starts the streams, which on a loaded machine is a second or more later.
    EXPECT_NEAR(seconds, meeting->duration, 2.0);
    // The tracks go once the notes are written.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/mic.raw")));

    const auto labels = watcher.menuLabels(item);
    ASSERT_TRUE(labels);
    EXPECT_TRUE(labels->contains(QStringLiteral("Take meeting notes")))
        << labels->join(QStringLiteral(" | ")).toStdString();

    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    // The notepad stays open over the right of the screen: put away, as it is in the way.
    if (tree.windows().contains(QStringLiteral("Notepad"))) {
        screenshot(QStringLiteral("meeting-notepad-light"));
        // Named for a meeting that has ended.
        const auto close = tree.find(QStringLiteral("push button"),
            QStringLiteral("Hide the notepad"), QStringLiteral("Notepad"));
        ASSERT_TRUE(close) << [&] {
            std::string all;
            for (const AccessibleNode& node : tree.walk(QStringLiteral("Notepad")))
                all += node.describe().toStdString() + "\n";
            return all;
        }();
        ASSERT_TRUE(tree.act(*close));
        EXPECT_TRUE(spinUntil([&] { return !tree.windows().contains(QStringLiteral("Notepad")); }));
    }
    ASSERT_TRUE(openLink(QStringLiteral("lumavertmac://meetings")));
    const auto row = tree.waitForShown(FakeMeetingModel::title, 20000);
    ASSERT_TRUE(row) << app->log().toStdString();
    ASSERT_TRUE(tree.act(*row)) << row->describe().toStdString();
    // Not the folder the dialog opens in, and a name with a space.
    const QString exports = m_home->root() + QStringLiteral("/exports");
    ASSERT_TRUE(QDir().mkpath(exports));
    const auto markdown = exportNotes(tree, *app, QStringLiteral("Markdown (.md)…"),
        exports + QStringLiteral("/launch notes.md"), QStringLiteral("meeting-export-md-light"));
    ASSERT_TRUE(markdown);
    for (const QString& part : { FakeMeetingModel::title, FakeMeetingModel::reviewed,
             FakeMeetingModel::actionItem, FakeMeetingModel::heard(1) })
        EXPECT_TRUE(QString::fromUtf8(*markdown).contains(part))
            << part.toStdString() << " is not in:\n"
            << markdown->toStdString();

    const auto theme = tree.waitForShown(QStringLiteral("Theme"), 10000);
    ASSERT_TRUE(theme);
    ASSERT_TRUE(tree.act(*theme));
    std::optional<AccessibleNode> dark;
    ASSERT_TRUE(spinUntil(
        [&] {
            return (dark = tree.find(QStringLiteral("menu item"), QStringLiteral("Dark")))
                .has_value();
        },
        10000));
    ASSERT_TRUE(tree.act(*dark));
    ASSERT_TRUE(spinUntil(
        [&] { return m_home->setting(QStringLiteral("appearanceMode")) == u"dark"; }, 10000));
    // The switch keeps the meeting open on its page.
    ASSERT_TRUE(tree.waitForShown(FakeMeetingModel::title, 20000)) << app->log().toStdString();
    const QString pdfPath = exports + QStringLiteral("/launch notes.pdf");
    const auto pdf = exportNotes(
        tree, *app, QStringLiteral("PDF…"), pdfPath, QStringLiteral("meeting-export-pdf-dark"));
    ASSERT_TRUE(pdf);
    EXPECT_TRUE(pdf->startsWith("%PDF-"));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), { pdfPath, QStringLiteral("-") });
    ASSERT_TRUE(reader.waitForFinished(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // Lines wrap where the page ends them.
    const QString read = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    for (const QString& part :
        { FakeMeetingModel::title, FakeMeetingModel::reviewed, FakeMeetingModel::actionItem })
        EXPECT_TRUE(read.contains(part)) << part.toStdString() << " is not in:\n"
                                         << read.toStdString();
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->exitedCleanly()) << app->log().toStdString();
}

// The application quits while a call records, once with the call speaking and once silent: the
// meeting is left for the next launch with its last piece reaching the end of its tracks, and
// says whether call audio was heard as the call track shows.
TEST_F(MeetingWholeTest, AQuitMidMeetingKeepsTheTailAndWhatTheCallTrackHeard)
{
    const QString callSpeech = m_home->root() + QStringLiteral("/call.wav");
    ASSERT_TRUE(runProgram(QStringLiteral("espeak-ng"),
        { QStringLiteral("-w"), callSpeech, FakeMeetingModel::heard(1) }));
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    for (const bool callSpeaks : { true, false }) {
        SCOPED_TRACE(callSpeaks ? "the call speaks" : "the call is silent");
        auto app = launch();
        const QString item = takeMeetingNotes(watcher);
        ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
        QString folder;
        QUuid id;
        ASSERT_TRUE(spinUntil(
            [&] {
                const auto meeting = onlyMeeting();
                if (!meeting || meeting->status != Meeting::Status::recording())
                    return false;
                id = meeting->id;
                folder = meetingStore().folderURL(id);
                return QFileInfo(folder + QStringLiteral("/mic.raw")).size() > 32000
                    && QFileInfo(folder + QStringLiteral("/system.raw")).size() > 32000;
            },
            20000))
            << app->log().toStdString();
        if (callSpeaks)
            ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
                { QStringLiteral("-d"), QStringLiteral("lumavert_null"), callSpeech }));
        else
            spinUntil([] { return false; }, 2000);
        ASSERT_TRUE(app->quit());

        const auto meeting = meetingStore().load(id);
        ASSERT_TRUE(meeting) << app->log().toStdString();
        EXPECT_EQ(meeting->status, Meeting::Status::processing());
        const std::vector<qint64> cuts = meetingStore().loadCuts(id);
        ASSERT_FALSE(cuts.empty());
        EXPECT_EQ(meeting->pieceCount, qint64(cuts.size()));
        const qint64 recorded = MeetingCapture::recordedSamples(folder);
        EXPECT_GE(cuts.back(), recorded) << "the last piece ends before the tracks do";
        const std::vector<float> call
            = MeetingCapture::readSamples(folder + QStringLiteral("/system.raw"), 0, recorded);
        const bool heard
            = std::any_of(call.begin(), call.end(), [](float s) { return std::abs(s) > 0.01f; });
        EXPECT_EQ(heard, callSpeaks) << "the call track does not hold what was played";
        EXPECT_EQ(meeting->systemAudioHeard, std::optional(heard));
        EXPECT_EQ(meeting->includesSystemAudio, heard);
        meetingStore().remove(id);
    }
}

// Notes taken on a call where nobody speaks: the meeting ends with no notes, and the pill says
// that nothing was heard instead of cheering "Meeting notes ready".
TEST_F(MeetingWholeTest, AMeetingWhereNothingWasSaidIsNotAnnouncedAsNotes)
{
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto accessibilityOff
        = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    m_server->setResponder([](const FakeGeminiServer::Request& request) {
        if (!request.path.endsWith(":generateContent"))
            return std::optional<FakeGeminiServer::Answer>();
        return std::optional(FakeGeminiServer::Answer::json(
            200, generateAnswer(QStringLiteral(R"({"segments":[]})"))));
    });
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto meeting = onlyMeeting();
            return meeting && meeting->status == Meeting::Status::recording()
                && QFileInfo(meetingStore().folderURL(meeting->id) + QStringLiteral("/mic.raw"))
                       .size()
                > 3 * 32000;
        },
        20000))
        << app->log().toStdString();
    AppAccessibleTree tree(app->pid());
    ASSERT_TRUE(tree.waitForApplication()) << app->log().toStdString();
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto labels = watcher.menuLabels(item);
            return labels && labels->contains(QStringLiteral("Stop meeting notes"));
        },
        10000));
    ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));

    const auto said = tree.waitForShown(
        QStringLiteral("No speech was heard in the meeting, so it has no notes"), 60000);
    screenshot(QStringLiteral("meeting-nothing-said"));
    EXPECT_TRUE(said) << app->log().toStdString();
    EXPECT_EQ(tree.waitForShown(QStringLiteral("Meeting notes ready"), 1000), std::nullopt);
    const auto meeting = onlyMeeting();
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, Meeting::Status::ready());
    EXPECT_TRUE(meeting->transcript.empty());
    EXPECT_TRUE(app->quit());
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
