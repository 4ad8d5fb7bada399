#include "core/foundation/SettingsStore.h"
#include "core/foundation/NotificationCenter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace lumavert {
namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        m_defaults = UserDefaults::standard();
        m_observer = NotificationCenter::defaultCenter().observe(
            SettingsStore::settingChangedName(), [this](const QVariant& object) {
                posted.append(object.toString());
                if (onPost)
                    onPost(object.toString());
            });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    void store(const QString& key, const QVariant& value) { m_defaults->set(key, value); }
    std::optional<QVariant> stored(const QString& key) const
    {
        const QVariantMap values = m_defaults->storedValues();
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }

    SettingsStore settings;
    QStringList posted;
    std::function<void(const QString&)> onPost;
    std::shared_ptr<UserDefaults> m_defaults;

private:
    NotificationCenter::ObserverId m_observer = 0;
};

struct BoolCase
{
    const char* key;
    bool (SettingsStore::*read)() const;
    bool fresh;
};

const BoolCase kBoolCases[] = {
    { "experimentalNoiseHandling", &SettingsStore::experimentalNoiseHandling, false },
    { "doubleTapLock", &SettingsStore::doubleTapLock, true },
    { "tapToToggle", &SettingsStore::tapToToggle, false },
    { "hasCompletedOnboarding", &SettingsStore::hasCompletedOnboarding, false },
    { "meetingSuggestions", &SettingsStore::meetingSuggestions, true },
    { "meetingOpensNotepad", &SettingsStore::meetingOpensNotepad, true },
    { "meetingCalendar", &SettingsStore::meetingCalendar, false },
    { "meetingLiveTranscript", &SettingsStore::meetingLiveTranscript, true },
    { "celebrations", &SettingsStore::celebrations, true },
    { "learnWords", &SettingsStore::learnWords, true },
    { "offlineTyping", &SettingsStore::offlineTyping, true },
    { "matchConversationStyle", &SettingsStore::matchConversationStyle, true },
    { "matchChatLanguage", &SettingsStore::matchChatLanguage, false },
    { "organizePrompts", &SettingsStore::organizePrompts, true },
    { "askSeesScreen", &SettingsStore::askSeesScreen, true },
    { "goThereEnabled", &SettingsStore::goThereEnabled, false },
    { "showInScreenShares", &SettingsStore::showInScreenShares, true },
    { "voiceCommands", &SettingsStore::voiceCommands, true },
    { "readKeyboardDevices", &SettingsStore::readKeyboardDevices, false },
    { "showIdleIndicator", &SettingsStore::showIdleIndicator, true },
    { "pillShowsTranscript", &SettingsStore::pillShowsTranscript, true },
    { "soundsEnabled", &SettingsStore::soundsEnabled, true },
    { "transcribeKeepsAudio", &SettingsStore::transcribeKeepsAudio, true },
    { "voiceNoteDefaultOffered", &SettingsStore::voiceNoteDefaultOffered, false },
    { "smartCleanupPass", &SettingsStore::smartCleanupPass, false },
    { "liveTranscription", &SettingsStore::liveTranscription, true },
};

TEST_F(SettingsStoreTest, FreshDomainReadsTheDefaultsAndWritesNothing)
{
    for (const BoolCase& c : kBoolCases)
        EXPECT_EQ((settings.*c.read)(), c.fresh) << c.key;
    EXPECT_EQ(settings.audioRetentionDays(), 7);
    EXPECT_EQ(settings.hotkeyKey(), HotkeyKey::rightControl);
    EXPECT_EQ(settings.writingToolsTrigger(), WritingToolsTrigger::doubleTapRightOption);
    EXPECT_EQ(settings.writingMode(), WritingMode::clean);
    EXPECT_EQ(settings.aiSource(), AISource::ownKey);
    EXPECT_EQ(settings.meetingCaptions(), MeetingCaptionsMode::ask);
    EXPECT_EQ(settings.quietMusic(), QuietMusic::withSpeakers);
    EXPECT_EQ(settings.meetingNotesLanguage(), std::nullopt);
    EXPECT_EQ(settings.micMode(), std::nullopt);
    EXPECT_TRUE(settings.micRanking().isEmpty());
    EXPECT_TRUE(settings.micNames().isEmpty());
    EXPECT_EQ(settings.formattingPolicy(), (SettingsStore::FormattingPolicy { true, false }));
    EXPECT_FALSE(settings.organizeTripsExceeded());
    EXPECT_TRUE(m_defaults->storedValues().isEmpty());
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(SettingsStoreTest, StrictKeysTakeOnlyTheirTypeLenientKeysConvert)
{
    struct Case
    {
        const char* key;
        QVariant value;
        bool expected;
    };
    const Case cases[] = {
        // Strict: anything but a Boolean gives the default.
        { "doubleTapLock", QString("no"), true },
        { "doubleTapLock", QVariant::fromValue<qint64>(0), true },
        { "doubleTapLock", false, false },
        { "tapToToggle", QString("YES"), false },
        { "tapToToggle", true, true },
        // Lenient: numbers and the usual words convert; other texts are false.
        { "matchChatLanguage", QString("YES"), true },
        { "matchChatLanguage", QString("true"), true },
        { "matchChatLanguage", QVariant::fromValue<qint64>(1), true },
        { "matchChatLanguage", QString("maybe"), false },
        { "hasCompletedOnboarding", QString("1"), true },
        { "hasCompletedOnboarding", QVariant::fromValue<qint64>(0), false },
        { "experimentalNoiseHandling", 2.5, true },
    };
    for (const Case& c : cases) {
        store(c.key, c.value);
        bool (SettingsStore::*read)() const = nullptr;
        for (const BoolCase& b : kBoolCases) {
            if (QLatin1String(b.key) == QLatin1String(c.key))
                read = b.read;
        }
        ASSERT_NE(read, nullptr) << c.key;
        EXPECT_EQ((settings.*read)(), c.expected)
            << c.key << " = " << c.value.toString().toStdString();
    }
}

TEST_F(SettingsStoreTest, RetentionDaysIsStrictInteger)
{
    const std::pair<QVariant, qint64> cases[] = {
        { QVariant::fromValue<qint64>(30), 30 },
        { QVariant::fromValue<qint64>(0), 0 },
        { QString("30"), 7 },
        { true, 7 },
    };
    for (const auto& [value, expected] : cases) {
        store("audioRetentionDays", value);
        EXPECT_EQ(settings.audioRetentionDays(), expected) << value.toString().toStdString();
    }
}

TEST_F(SettingsStoreTest, ChoicesMatchRawValuesExactly)
{
    store("hotkeyKey", QString("fn"));
    EXPECT_EQ(settings.hotkeyKey(), HotkeyKey::fn);
    store("hotkeyKey", QString("RightOption"));
    EXPECT_EQ(settings.hotkeyKey(), HotkeyKey::rightControl);
    store("hotkeyKey", true);
    EXPECT_EQ(settings.hotkeyKey(), HotkeyKey::rightControl);

    store("aiSource", QString("account"));
    EXPECT_EQ(settings.aiSource(), AISource::account);
    store("aiSource", QString("Account"));
    EXPECT_EQ(settings.aiSource(), AISource::ownKey);

    store("meetingCaptions", QString("never"));
    EXPECT_EQ(settings.meetingCaptions(), MeetingCaptionsMode::never);
    store("quietMusic", QString("always"));
    EXPECT_EQ(settings.quietMusic(), QuietMusic::always);
    store("quietMusic", QString(""));
    EXPECT_EQ(settings.quietMusic(), QuietMusic::withSpeakers);
}

TEST_F(SettingsStoreTest, TriggerIsReconciledWithTheTalkKeyButStoredAsGiven)
{
    struct Case
    {
        const char* talkKey;
        const char* trigger;
        WritingToolsTrigger expected;
    };
    const Case cases[] = {
        { "rightOption", nullptr, WritingToolsTrigger::doubleTapRightCommand },
        { "rightCommand", "doubleTapRightCommand", WritingToolsTrigger::doubleTapRightOption },
        { "rightCommand", nullptr, WritingToolsTrigger::doubleTapRightOption },
        { "rightOption", "shortcutOnly", WritingToolsTrigger::shortcutOnly },
        { "rightCommand", "shortcutOnly", WritingToolsTrigger::shortcutOnly },
        { nullptr, "doubleTapRightCommand", WritingToolsTrigger::doubleTapRightCommand },
        { "rightOption", "bogus", WritingToolsTrigger::doubleTapRightCommand },
    };
    for (const Case& c : cases) {
        test::freshDefaults();
        m_defaults = UserDefaults::standard();
        if (c.talkKey)
            store("hotkeyKey", QString(c.talkKey));
        if (c.trigger)
            store("writingToolsTrigger", QString(c.trigger));
        EXPECT_EQ(settings.writingToolsTrigger(), c.expected)
            << (c.talkKey ? c.talkKey : "-") << " " << (c.trigger ? c.trigger : "-");
        EXPECT_EQ(stored("writingToolsTrigger"),
            c.trigger ? std::optional<QVariant>(QString(c.trigger)) : std::nullopt);
    }

    settings.setHotkeyKey(HotkeyKey::rightOption);
    settings.setWritingToolsTrigger(WritingToolsTrigger::doubleTapRightOption);
    EXPECT_EQ(stored("writingToolsTrigger"), QVariant(QString("doubleTapRightOption")));
    EXPECT_EQ(settings.writingToolsTrigger(), WritingToolsTrigger::doubleTapRightCommand);
    // Another talk key gives the stored trigger back.
    settings.setHotkeyKey(HotkeyKey::fn);
    EXPECT_EQ(settings.writingToolsTrigger(), WritingToolsTrigger::doubleTapRightOption);
}

TEST_F(SettingsStoreTest, WritingModeFallsBackToTheLegacyKey)
{
    struct Case
    {
        std::optional<QVariant> writingMode;
        std::optional<QVariant> smartTranscription;
        WritingMode expected;
    };
    const Case cases[] = {
        { std::nullopt, false, WritingMode::exact },
        { std::nullopt, true, WritingMode::clean },
        { std::nullopt, std::nullopt, WritingMode::clean },
        { std::nullopt, QString("false"), WritingMode::clean },
        { QString("polished"), false, WritingMode::polished },
        { QString("exact"), true, WritingMode::exact },
        { QString("Polished"), false, WritingMode::exact },
    };
    for (const Case& c : cases) {
        m_defaults->remove("writingMode");
        m_defaults->remove("smartTranscription");
        if (c.writingMode)
            store("writingMode", *c.writingMode);
        if (c.smartTranscription)
            store("smartTranscription", *c.smartTranscription);
        EXPECT_EQ(settings.writingMode(), c.expected);
    }
}

TEST_F(SettingsStoreTest, SettingTheWritingModeWritesTheLegacyKeyFirst)
{
    settings.setWritingMode(WritingMode::polished);
    EXPECT_EQ(stored("smartTranscription"), QVariant(true));
    EXPECT_EQ(stored("writingMode"), QVariant(QString("polished")));
    EXPECT_EQ(posted, (QStringList { "smartTranscription", "writingMode" }));

    settings.setWritingMode(WritingMode::exact);
    EXPECT_EQ(stored("smartTranscription"), QVariant(false));
    EXPECT_EQ(settings.formattingPolicy(), (SettingsStore::FormattingPolicy { false, false }));
    settings.setSmartCleanupPass(true);
    EXPECT_EQ(settings.formattingPolicy(), (SettingsStore::FormattingPolicy { false, true }));
}

// Off the main thread too (ThreadSanitizer sees a shared passwd record being rewritten).
TEST(SettingsStoreAccountTest, AccountNameReadsTheSameFromManyThreads)
{
    const QString expected = SettingsStore::accountFullName();
    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (SettingsStore::accountFullName() != expected)
                    ++mismatches;
            }
        });
    }
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(SettingsStoreTest, UserNameIsTrimmedAndBlankFallsBackToTheAccount)
{
    const QString account = SettingsStore::accountFullName();
    EXPECT_FALSE(account.isEmpty());
    store("userName", QString("  "));
    EXPECT_EQ(settings.userName(), account);
    store("userName", QString("\n Ann Lee \t"));
    EXPECT_EQ(settings.userName(), "Ann Lee");

    settings.setUserName("  Bo Kim\n");
    EXPECT_EQ(stored("userName"), QVariant(QString("Bo Kim")));
    EXPECT_EQ(posted, QStringList { "userName" });

    posted.clear();
    settings.setUserName(" \n ");
    EXPECT_EQ(stored("userName"), std::nullopt);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(settings.userName(), account);
}

TEST_F(SettingsStoreTest, EndpointOverrideAcceptsOnlySafeUrls)
{
    struct Case
    {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { std::nullopt, std::nullopt },
        { QString(""), std::nullopt },
        { QString(" \n"), std::nullopt },
        { QString("  HTTPS://gemini.example.com/v1 \n"), QString("https://gemini.example.com/v1") },
        { QString("https://gemini.example.com"), QString("https://gemini.example.com") },
        { QString("ftp://gemini.example.com"), std::nullopt },
        { QString("gemini.example.com/v1"), std::nullopt },
        { QString("https://"), std::nullopt },
        { QString("https:///path"), std::nullopt },
        { QString("https://exa mple.com"), std::nullopt },
        // Plain http would carry the key in the clear: loopback only.
        { QString("http://gemini.example.com"), std::nullopt },
        { QString("http://192.168.1.10:8080"), std::nullopt },
        { QString("http://localhost:8080"), QString("http://localhost:8080") },
        { QString("HTTP://LocalHost:1"), QString("http://localhost:1") },
        { QString("http://127.0.0.1:9000/x"), QString("http://127.0.0.1:9000/x") },
        { QString("http://127.8.9.10"), QString("http://127.8.9.10") },
        { QString("http://[::1]:9000"), QString("http://[::1]:9000") },
        { QString("http://localhost.example.com"), std::nullopt },
        { QString("http://128.0.0.1"), std::nullopt },
    };
    for (const Case& c : cases) {
        const auto url = SettingsStore::validatedEndpoint(c.text);
        const auto text = c.text.value_or("<none>").toStdString();
        ASSERT_EQ(url.has_value(), c.expected.has_value()) << text;
        if (url) {
            EXPECT_EQ(url->toString(), *c.expected) << text;
        }
    }
}

TEST_F(SettingsStoreTest, GeminiConfigTakesValidOverrides)
{
    const GeminiConfig defaults = settings.geminiConfig();
    EXPECT_EQ(defaults.endpoint, GeminiConfig::publicEndpoint());
    EXPECT_EQ(defaults.transcribeModel, "gemini-3.5-transcribe");
    EXPECT_EQ(defaults.cleanupModel, "gemini-3.5-flash-lite");

    settings.setEndpointOverride(QString("ftp://example.com"));
    settings.setTranscribeModelOverride(QString(""));
    settings.setCleanupModelOverride(QString(" "));
    GeminiConfig config = settings.geminiConfig();
    EXPECT_EQ(config.endpoint, GeminiConfig::publicEndpoint());
    EXPECT_EQ(config.transcribeModel, "gemini-3.5-transcribe");
    EXPECT_EQ(config.cleanupModel, " ");

    settings.setEndpointOverride(QString(" http://127.0.0.1:8123 "));
    settings.setTranscribeModelOverride(QString("t-model"));
    config = settings.geminiConfig();
    EXPECT_EQ(config.endpoint, QUrl("http://127.0.0.1:8123"));
    EXPECT_EQ(config.transcribeModel, "t-model");

    settings.setEndpointOverride(std::nullopt);
    EXPECT_EQ(stored("endpointOverride"), std::nullopt);
    EXPECT_EQ(settings.geminiConfig().endpoint, GeminiConfig::publicEndpoint());
    EXPECT_EQ(posted.count("endpointOverride"), 3);
}

TEST_F(SettingsStoreTest, OrganizeTripsCountWithinADay)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(settings.recordOrganizeTrip(first), 1);
    EXPECT_EQ(settings.recordOrganizeTrip(first.addSecs(600)), 2);
    EXPECT_FALSE(settings.organizeTripsExceeded(first.addSecs(1200)));
    EXPECT_EQ(settings.recordOrganizeTrip(first.addSecs(1800)), 3);
    EXPECT_TRUE(settings.organizeTripsExceeded(first.addSecs(1800)));
    EXPECT_TRUE(settings.organizeTripsExceeded(first.addSecs(86399)));
    // The first trip ages out after exactly 24 hours.
    EXPECT_FALSE(settings.organizeTripsExceeded(first.addSecs(86400)));
    EXPECT_EQ(settings.recordOrganizeTrip(first.addSecs(86400)), 3);
    EXPECT_TRUE(posted.isEmpty());

    // Trips in the future are kept.
    test::freshDefaults();
    m_defaults = UserDefaults::standard();
    settings.recordOrganizeTrip(first.addSecs(3600));
    EXPECT_EQ(settings.recordOrganizeTrip(first), 2);
}

TEST_F(SettingsStoreTest, OrganizeTripsWithAWrongElementCountAsEmpty)
{
    store("organizeTrips", QVariantList { 1.0e9, QString("x") });
    EXPECT_FALSE(settings.organizeTripsExceeded());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(settings.recordOrganizeTrip(now), 1);
    EXPECT_EQ(stored("organizeTrips")->toList().size(), 1);
}

TEST_F(SettingsStoreTest, CompanionKeysAreWrittenDirectly)
{
    store("gateTrips", QVariantList { QDateTime::currentDateTimeUtc() });
    store("celebrationsBaselined", true);

    settings.setSmartCleanupPass(false);
    EXPECT_TRUE(stored("gateTrips").has_value());

    std::optional<bool> gateTripsAtPost;
    onPost = [&](const QString& key) {
        if (key == "smartCleanupPass")
            gateTripsAtPost = stored("gateTrips").has_value();
    };
    settings.setSmartCleanupPass(true);
    EXPECT_EQ(gateTripsAtPost, false);
    onPost = nullptr;

    settings.setCelebrations(true);
    EXPECT_EQ(stored("celebrationsBaselined"), QVariant(true));
    settings.setCelebrations(false);
    EXPECT_EQ(stored("celebrationsBaselined"), QVariant(false));
    EXPECT_EQ(posted,
        (QStringList { "smartCleanupPass", "smartCleanupPass", "celebrations", "celebrations" }));
}

TEST_F(SettingsStoreTest, MicRankingKeepsOnlyRankedNames)
{
    settings.setMicRanking({ "A", "B" }, { { "A", "Desk" }, { "B", "Headset" }, { "C", "Old" } });
    EXPECT_EQ(settings.micRanking(), (QStringList { "A", "B" }));
    EXPECT_EQ(
        settings.micNames(), (QMap<QString, QString> { { "A", "Desk" }, { "B", "Headset" } }));
    EXPECT_EQ(posted, QStringList { "micRanking" });

    store("micRanking", QVariantList { QString("A"), QVariant::fromValue<qint64>(2) });
    EXPECT_TRUE(settings.micRanking().isEmpty());
    store("micNames",
        QVariantMap { { "A", QString("Desk") }, { "B", QVariant::fromValue<qint64>(2) } });
    EXPECT_TRUE(settings.micNames().isEmpty());
}

TEST_F(SettingsStoreTest, MicModeIsStoredAsJson)
{
    settings.setMicMode(MicMode::fixed("usb-1", "Desk mic"));
    EXPECT_EQ(settings.micMode(), MicMode::fixed("usb-1", "Desk mic"));
    EXPECT_EQ(stored("micMode")->typeId(), QMetaType::QByteArray);
    settings.setMicMode(MicMode::automatic());
    EXPECT_EQ(settings.micMode(), MicMode::automatic());
    EXPECT_EQ(posted, (QStringList { "micMode", "micMode" }));

    store("micMode", QByteArray("{\"system\":{}}"));
    EXPECT_EQ(settings.micMode(), std::nullopt);
    store("micMode", QString("{\"automatic\":{}}"));
    EXPECT_EQ(settings.micMode(), std::nullopt);
}

TEST_F(SettingsStoreTest, PlainWritesStoreAndAnnounceTheirKey)
{
    struct Case
    {
        const char* key;
        std::function<void()> write;
        QVariant expected;
    };
    const Case cases[] = {
        { "audioRetentionDays", [&] { settings.setAudioRetentionDays(30); },
            QVariant::fromValue<qint64>(30) },
        { "hotkeyKey", [&] { settings.setHotkeyKey(HotkeyKey::fn); }, QString("fn") },
        { "aiSource", [&] { settings.setAiSource(AISource::account); }, QString("account") },
        { "meetingCaptions", [&] { settings.setMeetingCaptions(MeetingCaptionsMode::always); },
            QString("always") },
        { "quietMusic", [&] { settings.setQuietMusic(QuietMusic::never); }, QString("never") },
        { "meetingNotesLanguage", [&] { settings.setMeetingNotesLanguage("de"); }, QString("de") },
        { "voiceNoteDefaultOffered", [&] { settings.markVoiceNoteDefaultOffered(); }, true },
        { "doubleTapLock", [&] { settings.setDoubleTapLock(false); }, false },
        { "liveTranscription", [&] { settings.setLiveTranscription(false); }, false },
    };
    for (const Case& c : cases) {
        posted.clear();
        c.write();
        EXPECT_EQ(stored(c.key), c.expected) << c.key;
        EXPECT_EQ(posted, QStringList { c.key });
    }
    posted.clear();
    settings.write(QVariant(), "hotkeyKey");
    EXPECT_EQ(stored("hotkeyKey"), std::nullopt);
    EXPECT_EQ(posted, QStringList { "hotkeyKey" });
}

} // namespace
} // namespace lumavert
