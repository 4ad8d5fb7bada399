#include "app/meetings/SpeechHeard.h"

#include "platform/fake/FakeSpeechClassifier.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using namespace lumavert;

TEST(SpeechHeard, TheLoudestWindowDecides)
{
    FakeSpeechClassifier classifier;
    classifier.windows[QStringLiteral("/calls/quiet.m4a")] = { std::nullopt, std::nullopt };
    classifier.windows[QStringLiteral("/calls/one-word.m4a")] = { 0.02, 0.91, std::nullopt, 0.1 };
    classifier.windows[QStringLiteral("/calls/empty.m4a")] = {};
    struct Case
    {
        const char* path;
        std::optional<double> likelihood;
    };
    for (const Case& c : { Case { "/calls/quiet.m4a", 0.0 }, Case { "/calls/one-word.m4a", 0.91 },
             Case { "/calls/empty.m4a", std::nullopt },
             Case { "/calls/missing.m4a", std::nullopt } })
        EXPECT_EQ(
            SpeechHeard::highestConfidence(classifier, QString::fromLatin1(c.path)), c.likelihood)
            << c.path;
}

TEST(SpeechHeard, WithoutAClassifierNothingIsKnown)
{
    EXPECT_EQ(
        QCoro::waitFor(SpeechHeard::likelihood(QStringLiteral("/calls/any.m4a"))), std::nullopt);
}
