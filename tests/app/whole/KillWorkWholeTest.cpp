#include "core/meetings/Meeting.h"
#include "core/meetings/MeetingStore.h"
#include "tests/app/whole/StatusWatcher.h"
#include "tests/app/whole/WholeAppTest.h"
#include "tests/support/FakeMeetingModel.h"
#include "tests/support/XTestKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lumavert::test {
namespace {

// The long-lived things a person makes, each killed in one of its states.
enum class Work { meeting, import, draft };
enum class Moment {
    // A meeting.
    recording,
    uploading,
    writingNotes,
    // A file opened with the application.
    decoding,
    transcribing,
    // A quick draft.
    saved,
    typing,
};

struct KillCase
{
    Work work;
    Moment moment;
    const char* name;
};

void PrintTo(const KillCase& each, std::ostream* out)
{
    *out << each.name;
}

const KillCase kCases[] = {
    { Work::meeting, Moment::recording, "MeetingRecording" },
    { Work::meeting, Moment::uploading, "MeetingPiecesUploading" },
    { Work::meeting, Moment::writingNotes, "MeetingNotesWritten" },
    { Work::import, Moment::decoding, "ImportDecoding" },
    { Work::import, Moment::transcribing, "LongFileTranscribing" },
    { Work::draft, Moment::saved, "DraftJustSaved" },
    { Work::draft, Moment::typing, "DraftKilledWhileTyping" },
};

// Far past the kill: the state lasts until the process goes.
constexpr int kHeldMs = 120000;
// Above the length that keeps a file one voice message, so that it is cut into parts.
constexpr int kLongFileLoops = 180;

QString activeWindowName()
{
    QProcess process;
    process.start(QStringLiteral("xdotool"),
        { QStringLiteral("getactivewindow"), QStringLiteral("getwindowname") });
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The texts of the drafts folder's files; a file that does not read as a draft counts as "!".
QStringList draftTexts(const QString& folder)
{
    QStringList texts;
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        const QJsonDocument document = file.open(QIODevice::ReadOnly)
            ? QJsonDocument::fromJson(file.readAll())
            : QJsonDocument();
        texts << (document.isObject()
                ? document.object().value(QStringLiteral("text")).toString(QStringLiteral("!"))
                : QStringLiteral("!"));
    }
    return texts;
}

int piecesSent(const QList<FakeGeminiServer::Request>& requests, qsizetype from = 0)
{
    int count = 0;
    for (qsizetype i = from; i < requests.size(); ++i)
        if (!FakeMeetingModel::inlineAudio(requests[i]).isEmpty())
            ++count;
    return count;
}

int otherModelRequests(const QList<FakeGeminiServer::Request>& requests)
{
    int count = 0;
    for (const auto& request : requests)
        if (request.path.endsWith(":generateContent")
            && FakeMeetingModel::inlineAudio(request).isEmpty())
            ++count;
    return count;
}

// What the model answers, with part of it held so that the state it belongs to lasts.
enum class Hold { nothing, pieces, notes, piecesAfterTheFirst };

class KillWorkWholeTest : public WholeAppTest, public ::testing::WithParamInterface<KillCase>
{
public:
    static void TearDownTestSuite()
    {
        std::printf("\nKilled with SIGKILL, then launched again in the same home:\n");
        std::printf("%-24s | %-62s | %s\n", "state", "before the kill", "after the relaunch");
        for (const std::string& row : s_table)
            std::printf("%s\n", row.c_str());
        std::fflush(stdout);
    }

protected:
    void SetUp() override
    {
        WholeAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam().work != Work::draft
            && QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
    }

    void TearDown() override
    {
        const KillCase& each = GetParam();
        char row[512];
        std::snprintf(row, sizeof row, "%-24s | %-62s | %s", each.name, m_before.c_str(),
            HasFailure() ? ("FAILED: " + m_after).c_str() : m_after.c_str());
        s_table.emplace_back(row);
        WholeAppTest::TearDown();
    }

    // Every model request answered by one model across the launches, part of it held. Its
    // pieces are numbered in the order they arrive, so that a part heard twice shows.
    void answer(Hold hold)
    {
        m_server->setResponder([model = m_model, hold](const FakeGeminiServer::Request& request) {
            std::optional<FakeGeminiServer::Answer> answer = model->answer(request);
            if (!answer)
                return answer;
            const bool piece = !FakeMeetingModel::inlineAudio(request).isEmpty();
            if ((hold == Hold::pieces && piece) || (hold == Hold::notes && !piece)
                || (hold == Hold::piecesAfterTheFirst && piece && model->pieces() > 1))
                answer->delayMs = kHeldMs;
            return answer;
        });
    }

    // The speech again and again, a second of quiet after each, at the rate the decoder keeps.
    QString longFile()
    {
        const QString padded = m_home->root() + QStringLiteral("/padded.wav");
        const QString path = m_home->root() + QStringLiteral("/long.wav");
        if (!runProgram(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-i", m_speech, "-af", "apad=pad_dur=1", "-ar", "16000",
                    "-ac", "1", padded })
            || !runProgram(QStringLiteral("ffmpeg"),
                { "-v", "error", "-y", "-stream_loop", QString::number(kLongFileLoops), "-i",
                    padded, "-c", "copy", path },
                60000))
            return {};
        return path;
    }

    void openQuickDraft(LumavertProcess& app)
    {
        const QString quickDraft = QStringLiteral("Quick draft");
        // The shortcut is bound once the controller has started.
        ASSERT_TRUE(spinUntil(
            [&] {
                if (activeWindowName() == quickDraft)
                    return true;
                QProcess::execute(QStringLiteral("xdotool"),
                    { QStringLiteral("key"), QStringLiteral("ctrl+alt+n") });
                return spinUntil([&] { return activeWindowName() == quickDraft; }, 3000);
            },
            40000))
            << app.log().toStdString();
    }

    static bool type(const QString& text)
    {
        return runProgram(QStringLiteral("xdotool"),
            { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text });
    }

    void killMeeting(Moment moment);
    void killImport(Moment moment);
    void killDraft(Moment moment);

    // Waits for the one record to leave recording and processing after the relaunch.
    std::optional<Meeting> settled(LumavertProcess& app, int timeoutMs = 90000)
    {
        std::optional<Meeting> record;
        spinUntil(
            [&] {
                app.log();
                record = onlyMeeting();
                return record && record->status.value != Meeting::Status::Case::recording
                    && record->status.value != Meeting::Status::Case::processing;
            },
            timeoutMs);
        return record;
    }

    std::shared_ptr<FakeMeetingModel> m_model = std::make_shared<FakeMeetingModel>();
    std::string m_before;
    std::string m_after = "not reached";
    static inline std::vector<std::string> s_table;
};

std::string describe(const Meeting& record)
{
    QString text = record.status.name();
    if (record.status.isFailed())
        text += QStringLiteral(" (") + record.status.reason + QLatin1Char(')');
    text += QStringLiteral(", %1 s, %2 part(s), %3 line(s)")
                .arg(record.duration, 0, 'f', 1)
                .arg(record.pieceCount.value_or(-1))
                .arg(record.transcript.size());
    return text.toStdString();
}

void KillWorkWholeTest::killMeeting(Moment moment)
{
    answer(moment == Moment::uploading       ? Hold::pieces
            : moment == Moment::writingNotes ? Hold::notes
                                             : Hold::nothing);
    StatusWatcherService watcher;
    ASSERT_TRUE(watcher.isRunning());
    auto app = launch();
    const QString item = takeMeetingNotes(watcher);
    ASSERT_FALSE(item.isEmpty()) << "no status item to take notes from";

    QString folder;
    ASSERT_TRUE(spinUntil(
        [&] {
            const auto record = onlyMeeting();
            if (!record)
                return false;
            folder = meetingStore().folderURL(record->id);
            return record->status == Meeting::Status::recording()
                && QFileInfo(folder + QStringLiteral("/mic.raw")).size() > 16000;
        },
        20000))
        << app->log().toStdString();
    ASSERT_TRUE(runProgram(QStringLiteral("paplay"),
        { QStringLiteral("-d"), QStringLiteral("lumavert_null"), m_speech }));

    if (moment != Moment::recording) {
        ASSERT_TRUE(spinUntil(
            [&] {
                const auto labels = watcher.menuLabels(item);
                return labels && labels->contains(QStringLiteral("Stop meeting notes"));
            },
            10000));
        ASSERT_TRUE(watcher.click(item, QStringLiteral("Stop meeting notes")));
    }
    if (moment == Moment::uploading) {
        ASSERT_TRUE(spinUntil([&] { return piecesSent(m_server->requests()) > 0; }, 30000))
            << app->log().toStdString();
    } else if (moment == Moment::writingNotes) {
        ASSERT_TRUE(spinUntil([&] { return otherModelRequests(m_server->requests()) > 0; }, 30000))
            << app->log().toStdString();
    }
    // What the person recorded up to now, as the disk has it.
    const double recorded
        = double(QFileInfo(folder + QStringLiteral("/mic.raw")).size()) / (2 * 16000);
    app->killHard();
    const QString killedLog = app->log();
    app.reset();
    const auto killed = onlyMeeting();
    ASSERT_TRUE(killed);
    const int sentBefore = piecesSent(m_server->requests());
    m_before = describe(*killed) + ", " + QString::number(recorded, 'f', 1).toStdString()
        + " s on disk, " + std::to_string(sentBefore) + " sent";

    answer(Hold::nothing);
    const qsizetype from = m_server->requests().size();
    auto again = launch();
    const auto record = settled(*again);
    ASSERT_TRUE(record) << killedLog.toStdString() << "\n--- after the relaunch:\n"
                        << again->log().toStdString();
    const int sentAfter = piecesSent(m_server->requests(), from);
    m_after = describe(*record) + ", " + std::to_string(sentAfter) + " sent";
    EXPECT_EQ(record->status, Meeting::Status::ready()) << again->log().toStdString();
    EXPECT_EQ(record->title, FakeMeetingModel::title);
    EXPECT_FALSE(record->summary.isEmpty());
    ASSERT_FALSE(record->transcript.empty());
    // The one piece's answer is the last the model gave.
    EXPECT_EQ(record->transcript.front().text, FakeMeetingModel::heard(m_model->pieces()));
    // At most the last moments, which the capture had not yet written, are lost.
    EXPECT_GE(record->duration, recorded - 1.0) << recorded;
    ASSERT_TRUE(record->pieceCount);
    // A piece whose answer came goes up once; the held one's never came.
    EXPECT_EQ(sentAfter, moment == Moment::writingNotes ? 0 : int(*record->pieceCount));
    EXPECT_EQ(piecesSent(m_server->requests()),
        int(*record->pieceCount) + (moment == Moment::uploading ? sentBefore : 0));
    EXPECT_TRUE(again->quit());
}

void KillWorkWholeTest::killImport(Moment moment)
{
    const QString file = longFile();
    ASSERT_FALSE(file.isEmpty()) << "ffmpeg could not make the long file";
    answer(moment == Moment::transcribing ? Hold::piecesAfterTheFirst : Hold::nothing);
    auto app = launch({ file });

    std::optional<Meeting> record;
    QString folder;
    if (moment == Moment::decoding) {
        // The decoder's output while it runs; the record has no parts until it is done.
        ASSERT_TRUE(spinUntil(
            [&] {
                app->log();
                record = onlyMeeting();
                if (!record)
                    return false;
                folder = meetingStore().folderURL(record->id);
                return QFileInfo::exists(folder + QStringLiteral("/mic.raw.partial"));
            },
            30000))
            << app->log().toStdString();
    } else {
        // One part is saved while the others wait for their answers.
        ASSERT_TRUE(spinUntil(
            [&] {
                app->log();
                record = onlyMeeting();
                return record && !meetingStore().loadPieces(record->id).empty()
                    && piecesSent(m_server->requests()) >= 2;
            },
            90000))
            << app->log().toStdString();
    }
    app->killHard();
    const QString killedLog = app->log();
    app.reset();
    const auto killed = onlyMeeting();
    ASSERT_TRUE(killed);
    const int savedBefore = int(meetingStore().loadPieces(killed->id).size());
    const int sentBefore = piecesSent(m_server->requests());
    m_before = describe(*killed) + ", " + std::to_string(sentBefore) + " sent, "
        + std::to_string(savedBefore) + " saved";
    if (moment == Moment::decoding) {
        ASSERT_FALSE(killed->pieceCount) << "the decode ended before the kill";
    }

    answer(Hold::nothing);
    const qsizetype from = m_server->requests().size();
    auto again = launch();
    record = settled(*again);
    ASSERT_TRUE(record) << killedLog.toStdString() << "\n--- after the relaunch:\n"
                        << again->log().toStdString();
    const int sentAfter = piecesSent(m_server->requests(), from);
    m_after = describe(*record) + ", " + std::to_string(sentAfter) + " sent";
    EXPECT_EQ(record->status, Meeting::Status::ready()) << again->log().toStdString();
    EXPECT_EQ(record->kind(), Meeting::Kind::recording);
    ASSERT_TRUE(record->pieceCount);
    EXPECT_GE(*record->pieceCount, 3);
    // Every part is in the transcript, each one's answer asked for once.
    QStringList lines;
    for (const Meeting::Segment& segment : record->transcript)
        lines << segment.text;
    EXPECT_EQ(qint64(lines.size()), *record->pieceCount) << lines.join(u'|').toStdString();
    EXPECT_EQ(qint64(QSet<QString>(lines.begin(), lines.end()).size()), qint64(lines.size()))
        << lines.join(u'|').toStdString();
    EXPECT_EQ(sentAfter, int(*record->pieceCount) - savedBefore);
    // The WAV's header is 44 bytes before 16-bit samples at 16 kHz.
    EXPECT_NEAR(record->duration, double(QFileInfo(file).size() - 44) / (2 * 16000), 1.0);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the user's own file is never removed";
    // The killed decode's unfinished output does not stay beside the finished one.
    EXPECT_TRUE(QDir(meetingStore().folderURL(record->id))
                    .entryList({ QStringLiteral("*partial*") }, QDir::Files)
                    .isEmpty());
    EXPECT_TRUE(again->quit());
}

void KillWorkWholeTest::killDraft(Moment moment)
{
    const QString folder = m_home->dataRoot() + QStringLiteral("/Drafts");
    const QString first = QStringLiteral("Buy milk and call the plumber.");
    // Typed on without a pause long enough for the save to wait for.
    QString more;
    for (int i = 1; i <= 8; ++i)
        more += QStringLiteral(" Then item %1 of the list.").arg(i);
    const QString whole = first + more;
    const auto onDisk = [&](const QStringList& texts) {
        return "on disk: " + std::to_string(texts.size()) + " draft(s), "
            + std::to_string(texts.value(0).size()) + " of " + std::to_string(whole.size())
            + " characters typed";
    };
    auto app = launch();
    ASSERT_TRUE(activate(*m_field));
    openQuickDraft(*app);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(type(first));
    ASSERT_TRUE(spinUntil([&] { return draftTexts(folder) == QStringList { first }; }, 15000))
        << draftTexts(folder).join(u'|').toStdString() << app->log().toStdString();
    bool savedWhileTyping = false;
    if (moment == Moment::typing) {
        QProcess typing;
        typing.start(QStringLiteral("xdotool"),
            { QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), more });
        ASSERT_TRUE(typing.waitForStarted());
        spinUntil(
            [&] {
                const QStringList texts = draftTexts(folder);
                savedWhileTyping = typing.state() != QProcess::NotRunning && texts.size() == 1
                    && texts.first().size() > first.size();
                return savedWhileTyping || typing.state() == QProcess::NotRunning;
            },
            30000);
        // The keys still to come would go to the next window once the draft's has gone.
        typing.kill();
        typing.waitForFinished();
        // A typist killed between a key's press and its release leaves it down, repeating into
        // whatever has the focus next: the entry, once the draft's window has gone.
        XTestKey::releaseEveryKey();
    }
    app->killHard();
    app.reset();
    m_before = onDisk(draftTexts(folder));

    auto again = launch();
    ASSERT_TRUE(again->isRunning());
    openQuickDraft(*again);
    const QStringList kept = draftTexts(folder);
    m_after = onDisk(kept);
    // A write cut short by the kill leaves the last whole save: never an empty or broken file.
    ASSERT_EQ(kept.size(), 1) << kept.join(u'|').toStdString();
    if (moment == Moment::saved) {
        EXPECT_EQ(kept.first(), first);
    } else {
        // Typing on does not put the save off for ever: what was typed a moment ago is kept.
        EXPECT_TRUE(savedWhileTyping) << "nothing was saved while the typing went on";
        EXPECT_TRUE(whole.startsWith(kept.first())) << kept.first().toStdString();
        EXPECT_GT(kept.first().size(), first.size()) << kept.first().toStdString();
    }
    EXPECT_TRUE(fieldText().isEmpty()) << "a draft was typed into the entry";
    EXPECT_TRUE(again->quit());
}

// Each of the person's long-lived things killed with SIGKILL in each of its states, then the
// application launched again in the same home: the work is kept (a meeting loses at most the
// moments its capture had not written), no answer is asked for twice, and nothing is left in
// progress.
TEST_P(KillWorkWholeTest, NothingMadeIsLostSentTwiceOrLeftInProgress)
{
    const KillCase& each = GetParam();
    switch (each.work) {
    case Work::meeting:
        killMeeting(each.moment);
        break;
    case Work::import:
        killImport(each.moment);
        break;
    case Work::draft:
        killDraft(each.moment);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryState, KillWorkWholeTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<KillCase>& named) { return std::string(named.param.name); });

} // namespace
} // namespace lumavert::test
