#include "core/meetings/NotepadSummary.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumavert {
namespace {

using NotepadSummary::State;

Meeting meetingWith(Meeting::Status status, const QString& summary)
{
    Meeting m(QUuid::createUuid(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC), true);
    m.title = QStringLiteral("Plan");
    m.status = status;
    m.summary = summary;
    return m;
}

TEST(NotepadSummaryStateTest, ChoosesByRecordingThenStatusThenSummary)
{
    const QString written = QStringLiteral("We agreed.");
    Meeting listsOnly = meetingWith(Meeting::Status::ready(), {});
    listsOnly.decisions = QStringList { QStringLiteral("Ship Friday") };
    listsOnly.actionItems = { QStringLiteral("Write the notes") };
    Meeting emptyLists = meetingWith(Meeting::Status::ready(), {});
    emptyLists.decisions = QStringList {};
    emptyLists.keyPoints = QStringList {};
    const struct
    {
        const char* name;
        bool recording;
        std::optional<Meeting> meeting;
        State state;
    } cases[] = {
        { "recordingWithoutAMeeting", true, std::nullopt, State::placeholder },
        { "recordingOverAReadyMeeting", true, meetingWith(Meeting::Status::ready(), written),
            State::placeholder },
        { "idleWithoutAMeeting", false, std::nullopt, State::nothing },
        { "processing", false, meetingWith(Meeting::Status::processing(), written), State::steps },
        { "failed", false, meetingWith(Meeting::Status::failed(QStringLiteral("No.")), written),
            State::failed },
        { "readyWithSummary", false, meetingWith(Meeting::Status::ready(), written),
            State::finished },
        { "recordingStatusWithSummary", false, meetingWith(Meeting::Status::recording(), written),
            State::finished },
        { "readyWithoutSummary", false, meetingWith(Meeting::Status::ready(), {}), State::steps },
        { "readyWithListsButNoSummary", false, listsOnly, State::finished },
        { "recordingStatusWithoutSummary", false, meetingWith(Meeting::Status::recording(), {}),
            State::steps },
        { "readyWithEmptyListsOnly", false, emptyLists, State::steps },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NotepadSummary::state(c.recording, c.meeting), c.state) << c.name;
}

TEST(NotepadSummaryReadingTest, MinutesOfThePlainNotesAt220WordsRoundedUp)
{
    Meeting short_ = meetingWith(Meeting::Status::ready(), QStringLiteral("We agreed today."));
    EXPECT_EQ(NotepadSummary::readingMinutes(short_), 1);

    // The title line "# Plan" is two words; the summary brings the notes to 220, then 221.
    const auto withWords = [&](int words) {
        QStringList many;
        for (int i = 0; i < words; ++i)
            many.append(QStringLiteral("word"));
        Meeting m = meetingWith(Meeting::Status::ready(), many.join(u' '));
        return NotepadSummary::readingMinutes(m);
    };
    EXPECT_EQ(withWords(218), 1);
    EXPECT_EQ(withWords(219), 2);

    // The transcript counts although the tab does not show it.
    Meeting talked = short_;
    for (int i = 0; i < 100; ++i)
        talked.transcript.push_back(
            { QStringLiteral("Ana"), QStringLiteral("three more words"), {} });
    EXPECT_EQ(NotepadSummary::readingMinutes(talked), 2);
}

TEST(NotepadSummarySectionsTest, OnlyListsWithItemsInTheirOrderWithTheirMarks)
{
    Meeting m = meetingWith(Meeting::Status::ready(), QStringLiteral("Done."));
    m.keyPoints = QStringList { QStringLiteral("Beta") };
    m.openQuestions = QStringList {};
    m.actionItems = { QStringLiteral("Call Ana"), QStringLiteral("Call Ana") };
    const auto shown = NotepadSummary::sections(m);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
        (NotepadSummary::Section { QStringLiteral("Next steps"), QStringLiteral("circle"),
            { QStringLiteral("Call Ana"), QStringLiteral("Call Ana") } }));
    EXPECT_EQ(shown[1],
        (NotepadSummary::Section {
            QStringLiteral("Key points"), QStringLiteral("•"), { QStringLiteral("Beta") } }));

    m.decisions = QStringList { QStringLiteral("Ship") };
    m.openQuestions = QStringList { QStringLiteral("Who?") };
    QStringList titles;
    for (const auto& section : NotepadSummary::sections(m))
        titles.append(section.title + u'/' + section.mark);
    EXPECT_EQ(titles,
        (QStringList { "Decisions/checkmark", "Next steps/circle", "Still open/questionmark",
            "Key points/•" }));
    EXPECT_TRUE(NotepadSummary::sections(meetingWith(Meeting::Status::ready(), {})).empty());
}

TEST(NotepadSummaryStepsTest, StageAndSentencesFromTheTranscriptAndTheReview)
{
    Meeting m = meetingWith(Meeting::Status::processing(), {});
    const struct
    {
        double duration;
        QString first;
    } minutes[] = {
        { 30, QStringLiteral("Transcribing your 1-minute call") },
        { 119, QStringLiteral("Transcribing your 1-minute call") },
        { 120, QStringLiteral("Transcribing your 2-minute call") },
        { 45 * 60 + 59, QStringLiteral("Transcribing your 45-minute call") },
        { 2 * 3600 + 5 * 60, QStringLiteral("Transcribing your 125-minute call") },
        { -5, QStringLiteral("Transcribing your 1-minute call") },
        { std::numeric_limits<double>::quiet_NaN(),
            QStringLiteral("Transcribing your 1-minute call") },
        { std::numeric_limits<double>::infinity(),
            QStringLiteral("Transcribing your 1-minute call") },
    };
    for (const auto& c : minutes) {
        m.duration = c.duration;
        const auto steps = NotepadSummary::steps(m, true);
        EXPECT_EQ(steps.stage, 1) << c.duration;
        EXPECT_EQ(steps.sentences,
            (QStringList { c.first, QStringLiteral("Putting a name on every line") }))
            << c.duration;
    }

    m.transcript.push_back({ QStringLiteral("Ana"), QStringLiteral("hi"), 0.0 });
    const auto writing = NotepadSummary::steps(m, false);
    EXPECT_EQ(writing.stage, 2);
    EXPECT_EQ(
        NotepadSummary::sentence(writing, 0), QStringLiteral("Finding decisions and next steps"));
    EXPECT_EQ(NotepadSummary::sentence(writing, 1), QStringLiteral("Writing the summary"));
    EXPECT_EQ(
        NotepadSummary::sentence(writing, 2), QStringLiteral("Finding decisions and next steps"));

    const auto checking = NotepadSummary::steps(m, true);
    EXPECT_EQ(checking.stage, 3);
    EXPECT_EQ(NotepadSummary::sentence(checking, 7),
        QStringLiteral("Checking the notes against the transcript"));
}

} // namespace
} // namespace lumavert
