#include "core/meetings/CaptionTranscript.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Line = CaptionMerger::Line;
using Span = MeetingActivity::Span;
using Who = MeetingActivity::Who;
using Segment = Meeting::Segment;

QString wordsText(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    return words.join(QLatin1Char(' '));
}

MeetingActivity activity(std::vector<Span> spans)
{
    return MeetingActivity { std::move(spans) };
}

TEST(CaptionTranscriptTest, CaptionsStandInOnlyWhenTheyCoverTheSpeech)
{
    struct Case
    {
        const char* name;
        std::optional<MeetingActivity> activity;
        std::vector<Line> lines;
        std::optional<std::vector<Segment>> expected;
    };
    const auto minute = activity({ { 0, 60, Who::others } });
    const Case cases[] = {
        { "no activity", std::nullopt, { { "Bo", wordsText(40), 2, 59, {} } }, std::nullopt },
        { "too little speech, no lines", activity({ { 0, 0.6, Who::others } }), {},
            std::vector<Segment> {} },
        { "too little speech with a line", activity({ { 0, 0.6, Who::others } }),
            { { "Bo", "hi", 1, 1, {} } }, std::nullopt },
        { "50 of 60 s covered", minute, { { "Bo", wordsText(40), 2, 49, {} } }, std::nullopt },
        { "51 of 60 s covered", minute, { { "Bo", wordsText(40), 2, 50, {} } },
            std::vector<Segment> { { "Bo", wordsText(40), 2 } } },
        { "39 words a minute", minute, { { "Bo", wordsText(39), 2, 59, {} } }, std::nullopt },
        { "40 words a minute", minute, { { "Bo", wordsText(40), 2, 59, {} } },
            std::vector<Segment> { { "Bo", wordsText(40), 2 } } },
        // The earlier line covers the piece; its words belong to the piece it began in.
        { "a line begun before the piece", minute,
            { { "Bo", wordsText(80), -10, 59, {} }, { "Bo", wordsText(10), 30, 31, {} } },
            std::nullopt },
        { "a line begun before the piece, enough words here", minute,
            { { "Bo", wordsText(80), -10, 59, {} }, { "Cy", wordsText(40), 30, 31, {} } },
            std::vector<Segment> { { "Cy", wordsText(40), 30 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionTranscript::segments(c.lines, c.activity, std::nullopt, 0, 60), c.expected)
            << c.name;
}

TEST(CaptionTranscriptTest, TheUserIsYouOnlyWhenTheMicrophoneAgrees)
{
    // Bo speaks from 10 s on; the candidate's caption begins at 1 s of the piece.
    const QString thirty = QString(30, QLatin1Char('x'));
    const QString ninety = QString(90, QLatin1Char('x'));
    struct Case
    {
        const char* name;
        QString speaker;
        QString text;
        std::optional<bool> isSelf;
        std::vector<Span> extra;
        QString expected;
    };
    const Case cases[] = {
        { "You stays You", "You", thirty, {}, {}, "You" },
        { "the user's name confirmed", "ANA BE", thirty, {}, { { 0, 3, Who::you } }, "You" },
        { "the user's name unconfirmed", "ANA BE", thirty, {}, {}, "ANA BE" },
        { "marked self and confirmed", "Dana", thirty, true, { { 0, 3, Who::both } }, "You" },
        { "a long caption looks further", "ANA BE", ninety, {}, { { 3.5, 4.5, Who::you } }, "You" },
        { "a short caption does not", "ANA BE", thirty, {}, { { 3.5, 4.5, Who::you } }, "ANA BE" },
        { "half a second is not enough", "ANA BE", thirty, {}, { { 2.5, 3, Who::you } }, "ANA BE" },
        { "as much as the others is enough", "ANA BE", thirty, {},
            { { 0, 2, Who::you }, { -1, 0, Who::others }, { 2, 3, Who::others } }, "You" },
        { "another name is never a candidate", "Cy", thirty, {}, { { 0, 3, Who::you } }, "Cy" },
    };
    for (const auto& c : cases) {
        std::vector<Span> spans { { 10, 60, Who::others } };
        spans.insert(spans.end(), c.extra.begin(), c.extra.end());
        const std::vector<Line> lines { { c.speaker, c.text, 101, 108, c.isSelf },
            { "Bo", wordsText(45), 110, 159, {} } };
        const auto result = CaptionTranscript::segments(
            lines, activity(spans), QStringLiteral("Ána Bé"), 100, 60);
        ASSERT_TRUE(result) << c.name;
        ASSERT_EQ(result->size(), 2u) << c.name;
        EXPECT_EQ(result->front(), (Segment { c.expected, c.text, 1 })) << c.name;
    }
}

TEST(CaptionTranscriptTest, CoveredSecondsIsTheUnionWithinTheWindow)
{
    EXPECT_EQ(CaptionTranscript::coveredSeconds({ { 0, 4 }, { 2, 6 }, { 8, 9 } }, 1, 10), 6);
    EXPECT_EQ(CaptionTranscript::coveredSeconds({ { 5, 3 } }, 0, 10), 0);
    EXPECT_EQ(CaptionTranscript::coveredSeconds({}, 0, 10), 0);
}

} // namespace
} // namespace lumavert
