#include "core/meetings/MeetingStream.h"
#include "core/meetings/MeetingPiece.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;

TEST(MeetingStream, Pcm16AndBack)
{
    const QByteArray bytes = MeetingStream::pcm16({ 1.5f, -1.5f, 0.5f, -0.00002f, std::nanf("") });
    ASSERT_EQ(bytes.size(), 10);
    const std::vector<float> back = MeetingStream::floats(bytes);
    const std::vector<qint16> expected = { 32767, -32767, 16383, 0, 32767 };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::lround(back[i] * 32767), expected[i]) << i;
    EXPECT_EQ(bytes.left(2), QByteArray("\xff\x7f", 2)); // little-endian

    EXPECT_EQ(MeetingStream::floats(QByteArray("\x01\x00\x07", 3)).size(), 1u);
    EXPECT_TRUE(MeetingStream::floats(QByteArray("\x01", 1)).empty());
    EXPECT_LT(MeetingStream::floats(QByteArray("\x00\x80", 2)).at(0), -1.0f);
}

TEST(MeetingStream, MixGainAndSpeech)
{
    const std::vector<float> mic(10, 0.8f);
    const std::vector<float> mixed = MeetingStream::mix(mic, {}, 12);
    ASSERT_EQ(mixed.size(), 12u);
    EXPECT_FLOAT_EQ(mixed[9], 0.8f);
    EXPECT_EQ(mixed[10], 0.0f);
    EXPECT_EQ(MeetingStream::mix({ 0.8f, std::nanf("") }, { 0.8f, 0 }, 2),
        (std::vector<float> { 1.0f, 1.0f }));
    EXPECT_TRUE(MeetingStream::mix(mic, mic, 0).empty());

    const std::vector<std::pair<float, std::optional<float>>> gains = {
        { 0.0009f, std::nullopt },
        { 0.035f, 20.0f },
        { 0.07f, 10.0f },
        { 0.5f, 1.0f },
    };
    for (const auto& [peak, gain] : gains) {
        auto g = MeetingStream::normalizingGain({ 0, -peak });
        ASSERT_EQ(g.has_value(), gain.has_value()) << peak;
        if (g) {
            EXPECT_NEAR(*g, *gain, 1e-4) << peak;
        }
    }
    EXPECT_NEAR(*MeetingStream::normalizingGain({ 0.49f }), 1.4286f, 1e-3);
    EXPECT_FALSE(MeetingStream::normalizingGain({}));

    EXPECT_EQ(MeetingStream::speechSeconds(std::vector<float>(479, 0.9f)), 0);
    EXPECT_EQ(MeetingStream::speechSeconds(std::vector<float>(959, 0.9f)), 0); // its own floor
    std::vector<float> tenFrames(4800, 0.001f);
    for (std::size_t i = 480 * 5; i < 480 * 8; ++i)
        tenFrames[i] = 0.3f;
    EXPECT_NEAR(MeetingStream::speechSeconds(tenFrames), 0.09, 1e-9);
    EXPECT_EQ(MeetingStream::speechThreshold(30), 0.6);
    EXPECT_NEAR(MeetingStream::speechThreshold(100), 1.3, 1e-9);
    EXPECT_EQ(MeetingStream::speechThreshold(600), 2.0);
}

TEST(MeetingStream, SamplesAlignAndDecimator)
{
    EXPECT_EQ(MeetingStream::samples(-1), 0);
    EXPECT_EQ(MeetingStream::samples(1.5), 24000);
    EXPECT_EQ(MeetingStream::samples(0.00003125), 1); // half a sample rounds away from zero
    EXPECT_EQ(MeetingStream::align(1000, 1800), (std::pair<qint64, qint64> { 0, 0 }));
    EXPECT_EQ(MeetingStream::align(1000, 1801), (std::pair<qint64, qint64> { 801, 0 }));
    EXPECT_EQ(MeetingStream::align(2801, 2000), (std::pair<qint64, qint64> { 0, 801 }));

    Decimator three(48000);
    EXPECT_TRUE(three.process({ 1, 2 }).empty());
    EXPECT_EQ(three.process({ 3, 4, 5, 6 }), (std::vector<float> { 2, 5 }));
    Decimator fractional(44100);
    std::vector<float> ones(442, 1.0f); // 160 groups of two or three
    EXPECT_EQ(fractional.process(ones).size(), 160u);
    Decimator same(8000);
    EXPECT_EQ(same.ratio, 1.0);
    EXPECT_EQ(same.process({ 0.1f, 0.2f }), (std::vector<float> { 0.1f, 0.2f }));
    three.process({ 7 });
    three.reset();
    EXPECT_TRUE(three.process({ 1, 1 }).empty());
}

TEST(MeetingCuts, Range)
{
    const MeetingCuts cuts { { 16000, 40000 } };
    EXPECT_EQ(cuts.range(0), (std::pair<qint64, qint64> { 0, 16000 }));
    EXPECT_EQ(cuts.range(1), (std::pair<qint64, qint64> { 16000, 40000 }));
    EXPECT_FALSE(cuts.range(2));
    EXPECT_FALSE(cuts.range(-1));
    EXPECT_EQ(
        (MeetingCuts { { 50000, 20000 } }.range(1)), (std::pair<qint64, qint64> { 50000, 50000 }));
}
