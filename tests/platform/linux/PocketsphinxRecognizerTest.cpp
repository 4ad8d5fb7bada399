#include "platform/linux/PocketsphinxRecognizer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Debian's test recording of the English model: 16 kHz mono, "go forward ten meters".
const QString kRecording = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

std::vector<qint16> samplesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<qint16> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

TEST(PocketsphinxRecognizerTest, DecodesTheEnglishTestRecording)
{
    PocketsphinxRecognizer recognizer;
    ASSERT_TRUE(recognizer.supportedLocales().contains(QStringLiteral("en_US")))
        << "pocketsphinx-en-us is not installed";
    EXPECT_EQ(recognizer.supportedLocale(QStringLiteral("en-US")), QStringLiteral("en_US"));
    EXPECT_EQ(recognizer.supportedLocale(QStringLiteral("en_US.UTF-8")), QStringLiteral("en_US"));
    EXPECT_EQ(recognizer.supportedLocale(QStringLiteral("de_DE")), std::nullopt);

    const auto samples = samplesOf(kRecording);
    ASSERT_FALSE(samples.empty()) << "pocketsphinx-testdata is not installed";
    const auto texts = recognizer.recognize(QStringLiteral("en_US"), samples, CancelToken());
    ASSERT_TRUE(texts) << texts.error().toStdString();
    EXPECT_EQ(texts->join(' '), QStringLiteral("go forward ten meters"));
}

TEST(PocketsphinxRecognizerTest, StopsWhenCancelledAndRefusesMissingModels)
{
    PocketsphinxRecognizer recognizer;
    CancelToken cancelled;
    cancelled.cancel();
    const auto stopped
        = recognizer.recognize(QStringLiteral("en_US"), samplesOf(kRecording), cancelled);
    EXPECT_FALSE(stopped);

    QTemporaryDir empty;
    PocketsphinxRecognizer none(empty.path());
    EXPECT_TRUE(none.supportedLocales().isEmpty());
    EXPECT_FALSE(none.recognize(QStringLiteral("en_US"), samplesOf(kRecording), CancelToken()));
}

} // namespace
} // namespace lumavert
