#include "app/styles/TourScript.h"
#include "app/styles/TourAnchorReporter.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(TourScriptTest, LinesAreTimedInOrderAndEndWhereTheCallEnds)
{
    const std::pair<const TourScript*, double> cases[] = {
        { &TourScript::english(), 32.9 },
        { &TourScript::persian(), 44.9 },
    };
    for (const auto& [script, end] : cases) {
        ASSERT_EQ(script->lines.size(), 8);
        EXPECT_DOUBLE_EQ(script->lines.last().end, end);
        for (qsizetype i = 0; i < script->lines.size(); ++i) {
            EXPECT_LT(script->lines[i].start, script->lines[i].end) << i;
            if (i + 1 < script->lines.size()) {
                EXPECT_LT(script->lines[i].end, script->lines[i + 1].start) << i;
            }
        }
        EXPECT_EQ(script->missedAfter, 5);
        EXPECT_EQ(script->keyPoints.size(), 3);
        EXPECT_EQ(script->decisions.size(), 1);
        EXPECT_EQ(script->actionItems.size(), 3);
        EXPECT_EQ(script->openQuestions.size(), 1);
        // The colleague is named where the notes speak of them.
        for (const QString& text : { script->title, script->missed, script->summary,
                 script->actionItems[0], script->actionItems[1] })
            EXPECT_TRUE(text.contains(script->speaker)) << text.toStdString();
    }
    EXPECT_EQ(TourScript::english().audio, "tour-call-en");
    EXPECT_EQ(TourScript::persian().audio, "tour-call-fa");
    EXPECT_TRUE(TourScript::english().actionItems[1].startsWith("You: "));
    EXPECT_EQ(TourScript::english().actionItems[2], "Team: Decide on pricing in Friday's meeting");
}

TEST(TourScriptTest, SegmentsCarrySpeakerTextAndStart)
{
    const TourScript& script = TourScript::english();
    const auto segments = script.segments();
    ASSERT_EQ(segments.size(), script.lines.size());
    EXPECT_EQ(segments[1], (TourScript::Segment { script.speaker, script.lines[1].text, 5.0 }));
    // Only positions present in both lists make lines.
    EXPECT_EQ(TourScript::pair({ "a", "b", "c" }, { { 0, 1 }, { 2, 3 } }).size(), 2);
    EXPECT_EQ(TourScript::pair({ "a" }, { { 0, 1 }, { 2, 3 } }).size(), 1);
    EXPECT_EQ(script.audioPath(), std::nullopt) << "no recording is installed here";
}

TEST(TourScriptTest, LanguagesAndAnchorsParseExactly)
{
    EXPECT_EQ(TourScript::languageFromRaw("en"), TourScript::Language::english);
    EXPECT_EQ(TourScript::languageFromRaw("fa"), TourScript::Language::persian);
    for (const char* raw : { "EN", "Fa", "english", "persian", "" })
        EXPECT_EQ(TourScript::languageFromRaw(QString::fromLatin1(raw)), std::nullopt) << raw;

    for (const char* raw : { "cardPrimary", "island", "notepadTranscriptTab", "meetingsAsk" }) {
        const auto anchor = TourAnchorNames::fromRaw(QString::fromLatin1(raw));
        ASSERT_TRUE(anchor) << raw;
        EXPECT_EQ(TourAnchorNames::rawValue(*anchor), QString::fromLatin1(raw));
    }
    EXPECT_EQ(TourAnchorNames::fromRaw("Island"), std::nullopt);
}

TEST(TourScriptTest, HighlightsStayInsideTheirWindow)
{
    const QRectF frame(100, 100, 400, 300);
    struct Case
    {
        std::optional<QRectF> rect;
        std::optional<QRectF> frame;
        std::optional<QRectF> highlight;
    };
    const Case cases[] = {
        { QRectF(150, 150, 50, 20), frame, QRectF(150, 150, 50, 20) },
        // Cut to the window less its 10-pixel border.
        { QRectF(90, 150, 50, 20), frame, QRectF(110, 150, 30, 20) },
        // Wholly within the border, or outside the window: no highlight.
        { QRectF(102, 150, 6, 20), frame, std::nullopt },
        { QRectF(600, 150, 50, 20), frame, std::nullopt },
        { QRectF(150, 150, 50, 20), std::nullopt, QRectF(150, 150, 50, 20) },
        { std::nullopt, frame, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tourHighlight(c.rect, c.frame), c.highlight);
}

} // namespace
} // namespace lumavert
