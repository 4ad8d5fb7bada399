#include "app/meetings/SpeechHeard.h"

#include "core/cloud/PcmAudioFile.h"
#include "platform/fake/FakeSpeechClassifier.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// One second of quiet: 48 kHz stereo, as a call may be kept.
QString writeRecording(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("audio.caf"));
    const std::vector<qint16> samples(48000 * 2, 0);
    EXPECT_TRUE(PcmAudioFile::writeCaf(path, 48000, 2, samples));
    return path;
}

} // namespace

TEST(SpeechHeard, TheLoudestWindowDecides)
{
    QTemporaryDir folder;
    const QString path = writeRecording(folder);
    struct Case
    {
        const char* name;
        std::optional<std::vector<std::optional<double>>> windows;
        std::optional<double> likelihood;
    };
    const Case cases[] = {
        { "no window has a speech class", std::vector<std::optional<double>> { {}, {} }, 0.0 },
        { "one word in a quiet take",
            std::vector<std::optional<double>> { 0.02, 0.91, std::nullopt, 0.1 }, 0.91 },
        { "no window at all", std::vector<std::optional<double>> {}, std::nullopt },
        { "the classifier can't analyse it", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        FakeSpeechClassifier classifier;
        classifier.windows = c.windows;
        EXPECT_EQ(SpeechHeard::highestConfidence(classifier, path), c.likelihood) << c.name;
        // The classifier hears the take as mono at its own rate.
        EXPECT_EQ(classifier.heard, std::vector<std::size_t> { 16000 }) << c.name;
    }
}

TEST(SpeechHeard, AFileThatCannotBeReadIsNeverClassified)
{
    QTemporaryDir folder;
    const QString garbled = folder.filePath(QStringLiteral("garbled.caf"));
    QFile file(garbled);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not audio at all");
    file.close();
    FakeSpeechClassifier classifier;
    classifier.windows = std::vector<std::optional<double>> { 1.0 };
    for (const QString& path : { folder.filePath(QStringLiteral("missing.caf")), garbled })
        EXPECT_EQ(SpeechHeard::highestConfidence(classifier, path), std::nullopt)
            << path.toStdString();
    EXPECT_TRUE(classifier.heard.empty());
}

TEST(SpeechHeard, OffTheCallersThreadWithTheInstalledClassifier)
{
    QTemporaryDir folder;
    const QString path = writeRecording(folder);
    EXPECT_EQ(QCoro::waitFor(SpeechHeard::likelihood(path)), std::nullopt)
        << "without a classifier nothing is known";
    auto classifier = std::make_shared<FakeSpeechClassifier>();
    classifier->windows = std::vector<std::optional<double>> { 0.25, 0.75 };
    SpeechClassifier::install(classifier);
    EXPECT_EQ(QCoro::waitFor(SpeechHeard::likelihood(path)), 0.75);
    SpeechClassifier::install(nullptr);
}
