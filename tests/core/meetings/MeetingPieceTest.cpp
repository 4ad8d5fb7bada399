#include "core/meetings/MeetingPiece.h"
#include "core/meetings/MyNotes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lumavert;

TEST(MeetingCuts, AddKeepsASecondBetweenCuts)
{
    MeetingCuts cuts;
    EXPECT_EQ(cuts.add(15999), std::nullopt);
    EXPECT_EQ(cuts.add(16000), 0);
    EXPECT_EQ(cuts.add(31999), std::nullopt);
    EXPECT_EQ(cuts.add(32000), 1);
    EXPECT_EQ(cuts.add(100), std::nullopt); // earlier than the last
    EXPECT_EQ(cuts.ends, (std::vector<qint64> { 16000, 32000 }));
    EXPECT_EQ(MeetingCuts::fromJson(cuts.toJson()), cuts);
    EXPECT_FALSE(MeetingCuts::fromJson(QJsonObject { { "end", QJsonArray { 1 } } }));
}

TEST(MeetingWaveform, Bars)
{
    EXPECT_TRUE(MeetingWaveform::bars({ 0.5f }, 0).empty());
    EXPECT_TRUE(MeetingWaveform::bars({}, 400).empty());
    EXPECT_EQ(MeetingWaveform::bars(std::vector<float>(100, 0.2f), 400).size(), 100u);
    EXPECT_EQ(MeetingWaveform::bars({ 0, -1, std::nanf("") }, 3), (std::vector<float> { 0, 0, 0 }));

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> bars = MeetingWaveform::bars({ 0.1f, 0.4f, -2, inf, 0.2f, 0.05f }, 3);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_FLOAT_EQ(bars[0], 1.0f);
    EXPECT_FLOAT_EQ(bars[1], 0.0f); // negative and infinite count as 0
    EXPECT_FLOAT_EQ(bars[2], std::pow(0.5f, 0.85f));

    std::vector<float> ramp(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    const std::vector<float> pooled = MeetingWaveform::bars(ramp, 400);
    ASSERT_EQ(pooled.size(), 400u);
    EXPECT_FLOAT_EQ(pooled.back(), 1.0f);
    EXPECT_FLOAT_EQ(pooled[0], std::pow(2.0f / 999.0f, 0.85f)); // bar 0 pools levels 0–2
}

TEST(MeetingTranscript, TimeLabel)
{
    const std::vector<std::pair<double, QString>> cases = {
        { 0, "00:00" },
        { -3, "00:00" },
        { 59.99, "00:59" },
        { 61, "01:01" },
        { 3599.9, "59:59" },
        { 3600, "1:00:00" },
        { 3725, "1:02:05" },
        { 36000 * 3, "30:00:00" },
        { std::nan(""), "00:00" },
    };
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(MeetingTranscript::timeLabel(seconds), label) << seconds;
}

TEST(MeetingPiece, FileFormAndUnreadablePieces)
{
    const MeetingPiece piece { 2, 840, 420.5,
        { { "You", "Hi", 0.5 }, { "Speaker 1", "Yes", std::nullopt } }, true };
    auto object = piece.toJson();
    ASSERT_TRUE(object);
    EXPECT_FALSE(object->value("segments").toArray().at(1).toObject().contains("start"));
    EXPECT_EQ(MeetingPiece::fromJson(*object), piece);
    for (const char* required : { "index", "start", "duration", "segments" }) {
        QJsonObject spoiled = *object;
        spoiled.remove(required);
        EXPECT_FALSE(MeetingPiece::fromJson(spoiled)) << required;
    }
    EXPECT_FALSE((MeetingPiece { 0, std::nan(""), 1, {}, std::nullopt }.toJson()));
    EXPECT_EQ(ChunkPolicy::imported(), (ChunkPolicy { 150, 420, 0.7, 0.04f, 15 }));
}

TEST(MyNotes, BlankAndTimedLines)
{
    EXPECT_TRUE(MyNotes {}.isBlank());
    EXPECT_TRUE((MyNotes { { { " \t ", 1.0 }, { "", std::nullopt } } }.isBlank()));
    EXPECT_FALSE(
        (MyNotes { { { "\n", std::nullopt } } }.isBlank())); // only spaces and tabs are blank
    const MyNotes notes { { { " first ", 4512.7 }, { "\t", 3.0 }, { "second", std::nullopt },
        { "early", 0.0 } } };
    EXPECT_EQ(notes.timedLines(), (QStringList { "[75:12]  first ", "second", "[00:00] early" }));
    EXPECT_EQ(MyNotes::fromJson(notes.toJson()), notes);
    EXPECT_FALSE(
        MyNotes::fromJson(QJsonObject { { "lines", QJsonArray { QJsonObject { { "at", 1 } } } } }));
}
