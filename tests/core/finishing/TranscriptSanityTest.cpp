#include "core/finishing/TranscriptSanity.h"
#include "core/input/AudioLevelCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;

namespace {

float levelFor(double dB)
{
    return AudioLevelCurve::level(float(std::pow(10.0, dB / 20.0)));
}

// `loud` readings at -40 dBFS among `total` at -80.
std::vector<float> take(int total, int loud)
{
    std::vector<float> levels(std::size_t(total - loud), levelFor(-80));
    levels.insert(levels.end(), std::size_t(loud), levelFor(-40));
    return levels;
}

QString words(int count, const QString& word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << word + QString::number(i);
    return list.join(u' ');
}

} // namespace

TEST(TranscriptSanity, SpeechSeconds)
{
    struct Case
    {
        const char* name;
        std::vector<float> levels;
        double duration;
        double speech;
    };
    const Case cases[] = {
        { "no levels", {}, 7, 7 },
        { "no duration", take(20, 8), 0, 0 },
        { "all silent", std::vector<float>(20, 0.0f), 10, 2.5 },
        { "all equal", std::vector<float>(20, 0.3f), 10, 2.5 },
        { "8 of 20 loud over 10 s", take(20, 8), 10, 4 },
        { "one level", { 0.5f }, 8, 2 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TranscriptSanity::speechSeconds(c.levels, c.duration), c.speech) << c.name;
    EXPECT_DOUBLE_EQ(TranscriptSanity::loudSeconds({ 0.5f }, 8), 0);
}

TEST(TranscriptSanity, DroppedSpeech)
{
    // 8 loud seconds: 8 of 20 readings over 20 s.
    const auto eightLoud = take(20, 8);
    EXPECT_TRUE(TranscriptSanity::droppedSpeech(words(8), eightLoud, 20));
    EXPECT_FALSE(TranscriptSanity::droppedSpeech(words(9), eightLoud, 20));
    // 5 loud seconds: never dropped.
    EXPECT_FALSE(TranscriptSanity::droppedSpeech(QString(), take(20, 5), 20));
    EXPECT_FALSE(TranscriptSanity::droppedSpeech(QString(), {}, 20));
    EXPECT_FALSE(TranscriptSanity::droppedSpeech(QString(), eightLoud, 0));
}

TEST(TranscriptSanity, SyllableEstimate)
{
    const std::pair<QString, double> table[] = {
        { QStringLiteral("hello world"), 2 },
        { QStringLiteral("  hello\n\tworld  "), 2 },
        { QStringLiteral("... !! —"), 0 },
        { QStringLiteral("你好世界啊"), 2 },
        { QStringLiteral("好"), 1 },
        { QStringLiteral("你好世界啊 ok"), 3 },
        { QStringLiteral("3pm, 42"), 2 },
        { QString(), 0 },
    };
    for (const auto& [text, units] : table)
        EXPECT_DOUBLE_EQ(TranscriptSanity::syllableEstimate(text), units) << qPrintable(text);
}

TEST(TranscriptSanity, Repetition)
{
    QStringList forty8;
    for (int i = 0; i < 48; ++i)
        forty8 << QStringLiteral("w%1").arg(i);
    // One triple three times, never in a row.
    auto withTriple = [](QStringList list) {
        for (int at : { 0, 15, 30 }) {
            list[at] = QStringLiteral("red");
            list[at + 1] = QStringLiteral("green");
            list[at + 2] = QStringLiteral("blue");
        }
        return list.join(u' ');
    };
    const std::pair<QString, bool> table[] = {
        { QStringLiteral("the the the the the the the the"), false },
        { QStringLiteral("the the the the one two three four five"), true },
        { QStringLiteral("the the the one two three four five six"), false },
        { QStringLiteral("I think that I think that I think that"), true },
        { QStringLiteral("I think that I think that we know it"), false },
        { QStringLiteral("go on, go on, go on now and stop"), true },
        { withTriple(forty8), false },
        { withTriple(forty8.mid(0, 36)), true },
        // "don't" is two words: don / t.
        { QStringLiteral("don't don't stop it now please do it"), false },
        { QStringLiteral("a don't don't don't b c d"), true },
    };
    for (const auto& [text, repetitive] : table)
        EXPECT_EQ(TranscriptSanity::isRepetitive(text), repetitive) << qPrintable(text);
}

TEST(TranscriptSanity, Plausible)
{
    EXPECT_FALSE(TranscriptSanity::plausible(words(30), 5));
    EXPECT_TRUE(TranscriptSanity::plausible(words(26), 5));
    EXPECT_TRUE(TranscriptSanity::plausible(words(13), 2));
    EXPECT_FALSE(TranscriptSanity::plausible(words(14), 2));
    EXPECT_FALSE(
        TranscriptSanity::plausible(QStringLiteral("the the the the one two three four five"), 60));
}
