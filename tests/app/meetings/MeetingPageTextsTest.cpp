#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/NotesShare.h"
#include "core/meetings/MeetingText.h"
#include "core/meetings/TranscriptFiles.h"
#include "tests/app/meetings/MeetingPageFixtures.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lumavert {
namespace {

using Case = ImportQueue::Stage::Case;
using namespace MeetingPageTexts;

Meeting imported(const QString& kind, bool withLines)
{
    Meeting meeting(QUuid::createUuid(), QDateTime(QDate(2026, 1, 5), QTime(9, 3)), false);
    meeting.kindRaw = kind;
    if (withLines)
        meeting.transcript = { { QStringLiteral("A"), QStringLiteral("hi"), 0.0 } };
    return meeting;
}

TEST(MeetingPageTextsTest, ProgressTextNamesEveryStageAndNeverPassesTheLastPart)
{
    const Meeting recorded(QUuid::createUuid(), QDateTime::currentDateTime(), true);
    Meeting video = imported(QStringLiteral("recording"), false);
    video.hasVideo = true;
    struct Row
    {
        Meeting meeting;
        std::optional<ImportQueue::Stage> stage;
        QString text;
    };
    const std::vector<Row> rows {
        { recorded, ImportQueue::Stage { Case::transcribing, 0, 1 }, "Transcribing…" },
        { recorded, ImportQueue::Stage { Case::transcribing, 0, 2 }, "Transcribing part 1 of 2…" },
        { recorded, ImportQueue::Stage { Case::transcribing, 2, 2 }, "Transcribing part 2 of 2…" },
        { recorded, ImportQueue::Stage { Case::transcribing, 9, 7 }, "Transcribing part 7 of 7…" },
        { recorded, ImportQueue::Stage { Case::waiting }, "Waiting…" },
        { video, ImportQueue::Stage { Case::reading }, "Taking the audio out of the video…" },
        { imported(QStringLiteral("recording"), false), ImportQueue::Stage { Case::reading },
            "Reading the file…" },
        { recorded, ImportQueue::Stage { Case::matching }, "Matching the voices…" },
        { recorded, ImportQueue::Stage { Case::naming }, "Finding names…" },
        { recorded, ImportQueue::Stage { Case::writing }, "Writing notes…" },
        { imported(QStringLiteral("transcript"), false), std::nullopt, "Writing notes…" },
        { imported(QStringLiteral("recording"), false), std::nullopt, "Transcribing…" },
        { imported(QStringLiteral("recording"), true), std::nullopt, "Writing notes…" },
        { recorded, std::nullopt, "Writing notes…" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(progressText(row.meeting, row.stage), row.text);
    EXPECT_EQ(statusLine(std::nullopt), "Writing notes. Less than a minute.");
    EXPECT_EQ(statusLine(ImportQueue::Stage { Case::matching }), "Matching the voices…");
    EXPECT_EQ(statusLine(ImportQueue::Stage { Case::naming }), "Finding names…");
    EXPECT_EQ(statusLine(ImportQueue::Stage { Case::transcribing, 1, 3 }),
        "Writing notes. Less than a minute.");
}

TEST(MeetingPageTextsTest, ClockTextCutsToWholeSecondsAndReadsZeroForBrokenClocks)
{
    const std::vector<std::pair<double, QString>> rows { { 0, "0:00" }, { 59.9, "0:59" },
        { 65, "1:05" }, { 3599, "59:59" }, { 3600, "1:00:00" }, { 36000.5, "10:00:00" },
        { -4, "0:00" }, { std::numeric_limits<double>::quiet_NaN(), "0:00" },
        { std::numeric_limits<double>::infinity(), "0:00" } };
    for (const auto& [seconds, text] : rows)
        EXPECT_EQ(clockText(seconds), text) << seconds;
    EXPECT_EQ(lineTime(75 * 60 + 3), "75:03");
}

TEST(MeetingPageTextsTest, RowSubtitlePrefersSnippetThenSummaryThenSource)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    Meeting meeting(QUuid::createUuid(), QDateTime(QDate(2026, 1, 5), QTime(9, 3)), true);
    meeting.status = Meeting::Status::ready();
    meeting.summary = QStringLiteral("Budget talk");
    const QDateTime local = meeting.startedAt.toLocalTime();
    const QString date = english.toString(local.date(), QStringLiteral("MMMM d, yyyy")) + " "
        + english.toString(local.time(), QLocale::ShortFormat);
    // No length part for a zero duration.
    EXPECT_EQ(rowSubtitle(meeting, std::nullopt, english), date + " · Budget talk");
    meeting.duration = 0.4;
    EXPECT_EQ(rowSubtitle(meeting, QStringLiteral("…the budget…"), english),
        date + " · 1 sec · …the budget…");
    meeting.duration = 3570;
    meeting.status = Meeting::Status::processing();
    meeting.sourceName = QStringLiteral("call.m4a");
    EXPECT_EQ(rowSubtitle(meeting, std::nullopt, english), date + " · 1 h 00 min · call.m4a");
    meeting.sourceName.reset();
    EXPECT_EQ(rowSubtitle(meeting, std::nullopt, english), date + " · 1 h 00 min");
}

// A meeting's date reads the same on its row, its page, its title and its exports: the
// locale's long date without the weekday and its time without seconds. The C locale (no
// language set) reads as US English, with month names, not digits, and no seconds.
TEST(MeetingPageTextsTest, EveryDateOfAMeetingTakesOneStyleFromTheLocale)
{
    Meeting meeting(QUuid::createUuid(), QDateTime(QDate(2026, 1, 5), QTime(9, 3, 27)), true);
    meeting.status = Meeting::Status::ready();
    const QLocale before;
    for (const QLocale& locale : { QLocale(QLocale::English, QLocale::UnitedStates),
             QLocale(QLocale::German, QLocale::Germany), QLocale::c() }) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        const QString date = MeetingText::dateText(meeting.startedAt);
        const QLocale shown = MeetingText::shownLocale(locale);
        EXPECT_FALSE(date.contains(shown.dayName(1))) << date.toStdString();
        EXPECT_TRUE(date.contains(shown.monthName(1))) << date.toStdString();
        EXPECT_FALSE(date.contains(QStringLiteral("27"))) << "seconds in " << date.toStdString();
        EXPECT_EQ(meeting.defaultTitle(), QString::fromUtf8("Meeting \u00b7 ") + date);
        EXPECT_TRUE(metaLine(meeting, locale).startsWith(date))
            << metaLine(meeting, locale).toStdString();
        EXPECT_TRUE(rowSubtitle(meeting, std::nullopt, locale).startsWith(date));
        EXPECT_EQ(TranscriptFiles::dateText(meeting), date);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(MeetingText::dateText(meeting.startedAt)
                    .startsWith(QStringLiteral("January 5, 2026 9:03")));
    QLocale::setDefault(before);
}

TEST(MeetingPageTextsTest, OwnerSplitFindsOwnersAndTasks)
{
    struct Row
    {
        QString entry;
        QString owner;
        QString task;
    };
    const std::vector<Row> rows {
        { "Robin: send the deck", "Robin", "send the deck" },
        { "ROBIN : send the deck", "ROBIN", "send the deck" },
        { ":Robin: send the deck", "Robin", "send the deck" },
        { "Robin: time: 10:30", "Robin", "time: 10:30" },
        { "no owner here", "", "no owner here" },
        { "ends with colon:", "", "ends with colon:" },
        { ":starts with colon", "", ":starts with colon" },
        { QString(31, u'x') + ": too long an owner", "",
            QString(31, u'x') + ": too long an owner" },
        { QString(30, u'x') + ": short enough", QString(30, u'x'), "short enough" },
    };
    for (const Row& row : rows) {
        const OwnedTask owned = ownerAndTask(row.entry);
        EXPECT_EQ(owned.owner, row.owner) << row.entry.toStdString();
        EXPECT_EQ(owned.task, row.task) << row.entry.toStdString();
    }
    EXPECT_EQ(copyTasksTitle(1, false), "Copy my task");
    EXPECT_EQ(copyTasksTitle(2, false), "Copy my 2 tasks");
    EXPECT_EQ(copyTasksTitle(2, true), "Copied");
}

TEST(MeetingPageTextsTest, JumpPicksTheLastLineStartedBeforeASecondAfterTheTime)
{
    const auto lines = [](std::vector<std::optional<double>> starts) {
        std::vector<Meeting::Segment> segments;
        for (const auto& start : starts)
            segments.push_back({ QStringLiteral("A"), QStringLiteral("x"), start });
        return segments;
    };
    const auto two = lines({ 10.0, 20.0 });
    struct Row
    {
        std::vector<Meeting::Segment> transcript;
        double time;
        std::optional<qsizetype> picked;
    };
    const std::vector<Row> rows {
        { two, 10, 0 },
        { two, 19.5, 1 },
        { two, 19, 0 },
        { two, 2, 0 },
        { lines({ 10.0, 40.0, 30.0 }), 35, 2 },
        { lines({ std::nullopt, 5.0, std::nullopt }), 1, 1 },
        { lines({ std::nullopt, std::nullopt }), 100, std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(jumpPick(row.transcript, row.time), row.picked) << row.time;
}

TEST(MeetingPageTextsTest, TranscriptSearchKeepsTrueIndexesAndCopyTakesEveryLine)
{
    const Meeting meeting
        = test::readyMeeting(QStringLiteral("Plan"), QDateTime::currentDateTime());
    EXPECT_EQ(matchingLines(meeting.transcript, QStringLiteral("   ")).size(), 4u);
    EXPECT_EQ(matchingLines(meeting.transcript, QStringLiteral(" FRIDAY\t")),
        (std::vector<qsizetype> { 0, 1 }));
    EXPECT_EQ(matchingLines(meeting.transcript, QStringLiteral("speaker")),
        (std::vector<qsizetype> { 1, 2 }));
    EXPECT_TRUE(matchingLines(meeting.transcript, QStringLiteral("nothing")).empty());
    EXPECT_EQ(transcriptCopy(meeting),
        "You: Shall we ship on Friday?\nSpeaker 1: Friday works for me.\n"
        "Speaker 1: I will send the deck.\nYou: Great, thanks.");
    Meeting empty = meeting;
    empty.transcript.clear();
    EXPECT_EQ(transcriptCopy(empty), "");
}

TEST(MeetingPageTextsTest, MoreMenuFollowsKindAndState)
{
    const auto actions = [](const std::vector<MenuItem>& items) {
        QStringList list;
        for (const auto& item : items)
            list << item.action;
        return list.join(u',');
    };
    Meeting recorded = test::readyMeeting(QStringLiteral("Plan"), QDateTime::currentDateTime());
    EXPECT_EQ(actions(moreMenu(recorded, true, true, true)), "rewrite,separator,separator,delete");
    EXPECT_EQ(moreMenu(recorded, false, false, false).back().title, "Delete Meeting…");
    EXPECT_TRUE(moreMenu(recorded, false, false, false).back().destructive);
    recorded.status = Meeting::Status::processing();
    EXPECT_EQ(actions(moreMenu(recorded, false, false, false)), "separator,delete");
    recorded.status = Meeting::Status::ready();
    recorded.transcript.clear();
    EXPECT_EQ(actions(moreMenu(recorded, false, false, false)), "separator,delete");

    Meeting transcript = imported(QStringLiteral("transcript"), true);
    transcript.status = Meeting::Status::ready();
    EXPECT_EQ(
        actions(moreMenu(transcript, false, false, false)), "rewrite,separator,separator,delete");
    EXPECT_EQ(moreMenu(transcript, false, false, false).back().title, "Delete Transcript…");
    Meeting video = imported(QStringLiteral("recording"), true);
    video.hasVideo = true;
    video.status = Meeting::Status::processing();
    const auto busy = moreMenu(video, true, true, true);
    EXPECT_EQ(actions(busy), "saveAudio,showOriginal,separator,delete");
    EXPECT_EQ(busy.front().title, "Save the Video's Audio As…");
    video.status = Meeting::Status::ready();
    EXPECT_EQ(actions(moreMenu(video, true, true, true)),
        "rewrite,separator,saveAudio,showOriginal,separator,deleteAudio,separator,delete");

    EXPECT_EQ(deleteButton(recorded), "Delete Meeting");
    EXPECT_EQ(deleteMessage(recorded), "The recording and notes are removed from this computer.");
    EXPECT_TRUE(deleteMessage(transcript).contains("Your original file isn't touched."));
}

TEST(MeetingPageTextsTest, BannerFollowsTheBusySetsBeforeTheOutdatedFlag)
{
    Meeting meeting = test::readyMeeting(QStringLiteral("Plan"), QDateTime::currentDateTime());
    EXPECT_FALSE(bannerText(meeting, false, false));
    meeting.notesOutdated = false;
    EXPECT_FALSE(bannerText(meeting, false, false));
    meeting.notesOutdated = true;
    EXPECT_EQ(bannerText(meeting, false, false),
        "The transcript changed since these notes were written.");
    EXPECT_EQ(bannerText(meeting, true, true), "Updating the notes from the transcript…");
    EXPECT_EQ(
        bannerText(meeting, false, true), "Double-checking the notes against the transcript…");
}

TEST(MeetingPageTextsTest, NamesAreCutWithinTheirByteLimitAtGraphemeBoundaries)
{
    EXPECT_EQ(cutToBytes(QStringLiteral("short"), 240), "short");
    const QString family = QStringLiteral("👨‍👩‍👧"); // 18 UTF-8 bytes, one grapheme
    const QString name = QString(230, u'a') + family;
    EXPECT_EQ(cutToBytes(name, 240), QString(230, u'a'));
    const QString accents = QString(239, u'a') + QStringLiteral("e\u0301");
    EXPECT_EQ(cutToBytes(accents, 240), QString(239, u'a'));
    EXPECT_LE(cutToBytes(QString(300, QChar(0x00E9)), 240).toUtf8().size(), 240);

    Meeting meeting = test::readyMeeting(QString(300, u'x'), QDateTime::currentDateTime());
    const QString suggested = NotesShare::suggestedName(meeting, NotesShare::Format::markdown);
    EXPECT_TRUE(suggested.endsWith(".md"));
    EXPECT_LE(suggested.toUtf8().size(), 243);
}

} // namespace
} // namespace lumavert
