#include "app/dictation/OnDeviceSpeech.h"

#include "core/cloud/PcmAudioFile.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "platform/fake/FakeOnDeviceRecognizer.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/LogLines.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

DictationRecord row(const char* transcript, std::optional<QString> errorCode = std::nullopt)
{
    DictationRecord record;
    if (transcript)
        record.rawTranscript = QString::fromUtf8(transcript);
    record.errorCode = std::move(errorCode);
    return record;
}

class OnDeviceSpeechTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        languages = std::make_shared<FakeLanguageIdentifier>();
        // Texts in "de" start with "Ich", every other text is English.
        languages->setFallback({ { QStringLiteral("en"), 0.9 } });
        LanguageIdentifier::install(languages);
        recognizer = std::make_shared<FakeOnDeviceRecognizer>();
        recognizer->setLocales({ "de_DE", "en_GB", "en_US" });
        speech = std::make_unique<OnDeviceSpeech>(recognizer, clock);
        speech->setCurrentLocale([this] { return currentLocale; });
        SettingsStore().setOfflineTyping(true);
    }
    void TearDown() override
    {
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    void history(std::vector<DictationRecord> rows)
    {
        speech->setRecentRecords([rows] { return rows; });
    }

    QString recording()
    {
        const QString path = folder.filePath(QStringLiteral("audio.caf"));
        std::vector<qint16> samples(16000, 100);
        EXPECT_TRUE(PcmAudioFile::writeCaf(path, 16000, 1, samples));
        return path;
    }

    QTemporaryDir folder;
    FakeClock clock;
    QString currentLocale = QStringLiteral("en_US");
    std::shared_ptr<FakeLanguageIdentifier> languages;
    std::shared_ptr<FakeOnDeviceRecognizer> recognizer;
    std::unique_ptr<OnDeviceSpeech> speech;
};

TEST_F(OnDeviceSpeechTest, TheLocaleFollowsRecentDictationsNotSpokenRequests)
{
    languages->setHypotheses(QStringLiteral("Ich bin hier"), { { QStringLiteral("de"), 0.99 } });
    struct Case
    {
        const char* name;
        std::vector<DictationRecord> rows;
        QString locale;
        std::optional<QString> expected;
    };
    std::vector<DictationRecord> thirtyEnglishThenGerman(30, row("hello there"));
    for (int i = 0; i < 20; ++i)
        thirtyEnglishThenGerman.push_back(row("Ich bin hier"));
    std::vector<DictationRecord> requestsOnly { row("Ich bin hier", "ask"),
        row("Ich bin hier", "agent_failed"), row("Ich bin hier", "dictated_reply") };
    std::vector<DictationRecord> germanBehindRequests = requestsOnly;
    germanBehindRequests.push_back(row("Ich bin hier", "dictated_reply_later"));
    const Case cases[] {
        { "empty history", {}, "en_US", std::nullopt },
        { "spoken requests only", requestsOnly, "en_US", std::nullopt },
        // A kind matched exactly: a longer code counts as a dictation.
        { "dictated_reply goes on", germanBehindRequests, "en_US", "de_DE" },
        { "only the first 30 rows count", thirtyEnglishThenGerman, "de_AT", "en_GB" },
        { "equivalent locale of the region", { row("hello") }, "en_GB", "en_GB" },
        { "no region: the first of the language", { row("hello") }, "en", "en_GB" },
        { "split languages", { row("hello there friend"), row("Ich bin hier") }, "en_US",
            std::nullopt },
        { "the region's own locale", { row("Ich bin hier") }, "de_DE", "de_DE" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        history(c.rows);
        currentLocale = c.locale;
        EXPECT_EQ(speech->chooseLocale(), c.expected);
    }
    // The equivalent the recognizer names belongs to another language: the list decides.
    recognizer->setEquivalent(QStringLiteral("en_CH"), QStringLiteral("de_DE"));
    history({ row("hello") });
    currentLocale = QStringLiteral("de_CH");
    EXPECT_EQ(speech->chooseLocale(), QStringLiteral("en_GB"));
}

TEST_F(OnDeviceSpeechTest, FinalTextsBecomeOneSingleSpacedLine)
{
    EXPECT_EQ(OnDeviceSpeech::joined({ " go  forward", "ten meters\n" }),
        QStringLiteral("go forward ten meters"));
    EXPECT_EQ(OnDeviceSpeech::joined({ " ", "\t\n" }), QString());

    history({ row("hello") });
    recognizer->setAnswer(QStringList { "  ", "" });
    EXPECT_EQ(QCoro::waitFor(speech->transcribe(recording())), std::nullopt);
    recognizer->setAnswer(QStringList { "go  forward ", "ten meters" });
    const auto transcript = QCoro::waitFor(speech->transcribe(recording()));
    ASSERT_TRUE(transcript);
    EXPECT_EQ(*transcript,
        (OnDeviceTranscript {
            QStringLiteral("go forward ten meters"), QStringLiteral("on-device/en_US") }));
    EXPECT_EQ(recognizer->lastSampleCount(), 16000);
}

TEST_F(OnDeviceSpeechTest, NothingIsTriedWhileOfflineTypingIsOffOrNoLanguageIsKnown)
{
    test::LogLines log;
    history({ row("hello") });
    SettingsStore().setOfflineTyping(false);
    EXPECT_EQ(QCoro::waitFor(speech->transcribe(recording())), std::nullopt);
    SettingsStore().setOfflineTyping(true);
    history({});
    EXPECT_EQ(QCoro::waitFor(speech->transcribe(recording())), std::nullopt);
    EXPECT_EQ(recognizer->recognitions(), 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

TEST_F(OnDeviceSpeechTest, FailuresAndTheTimeLimitAnswerNothingWithTheirLines)
{
    test::LogLines log;
    history({ row("hello") });
    EXPECT_EQ(QCoro::waitFor(speech->transcribe(folder.filePath(QStringLiteral("missing.caf")))),
        std::nullopt);
    ASSERT_EQ(log.lines().size(), 2) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("on-device speech failed: ")));
    EXPECT_TRUE(log.lines()[1].startsWith(QStringLiteral("on-device speech: nothing in ")));
    log.clear();

    // A recognition still running at 20 s is stopped, and the answer waits for it to stop.
    recognizer->setAnswer(QStringList { "too late" });
    recognizer->setDelayMs(60'000);
    auto transcribing = speech->transcribe(recording());
    while (recognizer->recognitions() == 0)
        QCoreApplication::processEvents();
    clock.advance(std::chrono::milliseconds(19'999));
    QCoreApplication::processEvents();
    EXPECT_FALSE(transcribing.isReady());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(QCoro::waitFor(std::move(transcribing)), std::nullopt);
    EXPECT_TRUE(recognizer->lastWasCancelled());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_EQ(log.lines().back(), QStringLiteral("on-device speech: nothing in 20.00s (en_US)"));
}

TEST_F(OnDeviceSpeechTest, PreparationRunsAtMostOnceADay)
{
    auto defaults = UserDefaults::standard();
    const QDateTime now = clock.now();
    struct Case
    {
        const char* name;
        QVariant stamp;
        bool runs;
    };
    const Case cases[] {
        { "never prepared", QVariant(), true },
        { "a day ago to the second", now.addSecs(-86'400), false },
        { "just over a day ago", now.addSecs(-86'401), true },
        { "not a date", QStringLiteral("yesterday"), true },
        { "in the future", now.addSecs(3'600), false },
    };
    history({ row("hello") });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->set(QStringLiteral("offlineSpeechPreparedAt"), c.stamp);
        defaults->remove(QStringLiteral("offlineSpeechReservedLocale"));
        speech->prepareIfNeeded();
        EXPECT_EQ(
            defaults->string(QStringLiteral("offlineSpeechReservedLocale")).has_value(), c.runs);
        if (c.runs) {
            EXPECT_EQ(defaults->date(QStringLiteral("offlineSpeechPreparedAt")), now);
        }
    }
    // No language to prepare: no stamp, so the next call tries again.
    defaults->remove(QStringLiteral("offlineSpeechPreparedAt"));
    history({});
    speech->prepareIfNeeded();
    EXPECT_FALSE(defaults->date(QStringLiteral("offlineSpeechPreparedAt")));
    // Switched off: nothing.
    SettingsStore().setOfflineTyping(false);
    history({ row("hello") });
    speech->prepareIfNeeded();
    EXPECT_FALSE(defaults->date(QStringLiteral("offlineSpeechPreparedAt")));
}

} // namespace
} // namespace lumavert
