#include "app/settings/HealthHeader.h"
#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsTexts.h"
#include "app/settings/ShortcutsTab.h"
#include "app/shell/ShortcutOptions.h"
#include "app/shell/UrlCommands.h"
#include "app/ui/TalkKeyState.h"
#include "core/cloud/LiveStats.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeLoginItem.h"
#include "platform/fake/FakeScreenGrab.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeSystemSettingsPanes.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class SettingsSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        SecretStore::install(secrets);
        LoginItem::install(loginItem);
    }
    void TearDown() override
    {
        LoginItem::install(nullptr);
        SecretStore::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    // A live pane over a platform the test sets; every purge is recorded.
    std::unique_ptr<SettingsPane> makePane(bool preview = false)
    {
        SettingsPane::Options options;
        options.isPreview = preview;
        options.readPlatform = [this] {
            ++platformReads;
            auto state = platform;
            state.launchAtLogin = loginItem->status() == LoginItem::Status::enabled;
            return state;
        };
        auto pane = std::make_unique<SettingsPane>(std::nullopt, options);
        QObject::connect(pane.get(), &SettingsPane::audioRetentionChanged,
            [this](int days) { purges.push_back(days); });
        return pane;
    }
    std::unique_ptr<SettingsPane> makePaneReadingTheGrab(const FakeScreenGrab& grab)
    {
        SettingsPane::Options options;
        options.readPlatform = [this, &grab] {
            auto state = platform;
            state.screenRecordingAllowed = grab.permitted();
            return state;
        };
        return std::make_unique<SettingsPane>(std::nullopt, options);
    }
    // Lets queued refreshes run.
    static void settle() { QCoreApplication::processEvents(); }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    SettingsValues::PlatformState platform;
    int platformReads = 0;
    std::vector<int> purges;
};

TEST_F(SettingsSnapshotTest, LoadReadsEverySettingTheKeyAndThePlatform)
{
    const SettingsStore store;
    store.setHotkeyKey(HotkeyKey::rightOption);
    store.setWritingToolsTrigger(WritingToolsTrigger::doubleTapRightOption);
    store.setTapToToggle(true);
    store.setWritingMode(WritingMode::exact);
    store.setAudioRetentionDays(30);
    store.setTranscribeModelOverride(QStringLiteral("gemini-next"));
    store.setQuietMusic(QuietMusic::never);
    ContextHintsStore::setEnabled(false);
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIzaSyA-0123456789abcdefXYZ")));
    platform.microphone = QStringLiteral("USB mic");
    platform.axTrusted = false;

    const SettingsValues v = SettingsValues::load([this] { return platform; });
    EXPECT_EQ(v.hotkey, HotkeyKey::rightOption);
    // The store moves the trigger off the talk key.
    EXPECT_EQ(v.writingToolsTrigger, WritingToolsTrigger::doubleTapRightCommand);
    EXPECT_TRUE(v.tapToToggle);
    EXPECT_EQ(v.writingMode, WritingMode::exact);
    EXPECT_FALSE(v.smartTranscription);
    EXPECT_EQ(v.retentionDays, 30);
    EXPECT_EQ(v.transcribeModel, "gemini-next");
    EXPECT_EQ(v.activeModel, "gemini-next");
    EXPECT_EQ(v.endpoint, "");
    EXPECT_EQ(v.quietMusic, QuietMusic::never);
    EXPECT_FALSE(v.contextHints);
    EXPECT_TRUE(v.hasStoredKey);
    EXPECT_EQ(v.maskedKey, SettingsValues::mask(QStringLiteral("AIzaSyA-0123456789abcdefXYZ")));
    EXPECT_EQ(v.keyStatus, SettingsKeyStatus::stored);
    EXPECT_EQ(v.platform, platform);
    EXPECT_EQ(v.liveSummary, std::nullopt);
}

// Each control writes its setting once per real change; an equal value writes nothing, and a
// preview pane changes only what it shows.
TEST_F(SettingsSnapshotTest, SetWritesRealChangesOnlyAndNeverInAPreview)
{
    struct Case
    {
        const char* field;
        QVariant value;
        std::function<QVariant()> stored;
    };
    const Case cases[] = {
        { "tapToToggle", true, [] { return SettingsStore().tapToToggle(); } },
        { "doubleTapLock", false, [] { return SettingsStore().doubleTapLock(); } },
        { "goThere", true, [] { return SettingsStore().goThereEnabled(); } },
        { "showIdleDot", false, [] { return SettingsStore().showIdleIndicator(); } },
        { "cleanupPass", true, [] { return SettingsStore().smartCleanupPass(); } },
        { "noiseHandling", true, [] { return SettingsStore().experimentalNoiseHandling(); } },
        { "sounds", false, [] { return SettingsStore().soundsEnabled(); } },
        { "contextHints", false, [] { return ContextHintsStore::enabled(); } },
        { "learnWords", false, [] { return SettingsStore().learnWords(); } },
        { "hotkey", "rightCommand", [] { return rawValue(SettingsStore().hotkeyKey()); } },
        { "quietMusic", "always", [] { return rawValue(SettingsStore().quietMusic()); } },
        { "retentionDays", 1, [] { return qint64(SettingsStore().audioRetentionDays()); } },
    };
    for (const bool preview : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (preview ? " preview" : ""));
            UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
            const QVariant before = c.stored();
            auto pane = makePane(preview);
            int posts = 0;
            NotificationCenter::defaultCenter().observe(
                SettingsStore::settingChangedName(), [&](const QVariant&) { ++posts; }, pane.get());
            ASSERT_TRUE(pane->set(QString::fromLatin1(c.field), c.value));
            EXPECT_EQ(pane->valuesMap().value(c.field).toString(), c.value.toString());
            EXPECT_EQ(c.stored().toString(), (preview ? before : c.value).toString());
            const int afterFirst = posts;
            EXPECT_EQ(afterFirst > 0, !preview);
            ASSERT_TRUE(pane->set(QString::fromLatin1(c.field), c.value));
            EXPECT_EQ(posts, afterFirst);
        }
    }
    EXPECT_EQ(purges, std::vector<int> { 1 });
    auto pane = makePane();
    EXPECT_FALSE(pane->set(QStringLiteral("hotkey"), QStringLiteral("leftShift")));
    EXPECT_FALSE(pane->set(QStringLiteral("noSuchField"), true));
}

// An open window follows the key tap's answer: a failure found after it opened, or one mended,
// shows a turn later.
TEST_F(SettingsSnapshotTest, AnOpenWindowFollowsWhetherTheTalkKeyIsThere)
{
    auto pane = makePane();
    EXPECT_FALSE(pane->values().platform.talkKeyUnavailable);
    for (const bool unavailable : { true, false }) {
        SCOPED_TRACE(unavailable ? "failed" : "mended");
        platform.talkKeyUnavailable = unavailable;
        TalkKeyState::shared().setUnavailable(unavailable);
        EXPECT_NE(pane->values().platform.talkKeyUnavailable, unavailable);
        settle();
        EXPECT_EQ(pane->values().platform.talkKeyUnavailable, unavailable);
    }
}

// A settings change made elsewhere reaches the snapshot a turn later, for the fields of the
// named key only.
TEST_F(SettingsSnapshotTest, RefreshFollowsTheNamedKeyOnly)
{
    auto pane = makePane();
    const SettingsStore store;
    store.setVoiceCommands(false);
    store.setLearnWords(false);
    store.setSoundsEnabled(false);
    EXPECT_TRUE(pane->values().voiceCommands);
    settle();
    EXPECT_FALSE(pane->values().voiceCommands);
    EXPECT_FALSE(pane->values().sounds);
    // Nothing refreshes these; the pane keeps what it showed.
    EXPECT_TRUE(pane->values().learnWords);

    // A new talk key re-reads the trigger the store reconciled with it.
    store.setWritingToolsTrigger(WritingToolsTrigger::doubleTapRightOption);
    store.setHotkeyKey(HotkeyKey::rightOption);
    settle();
    EXPECT_EQ(pane->values().hotkey, HotkeyKey::rightOption);
    EXPECT_EQ(pane->values().writingToolsTrigger, WritingToolsTrigger::doubleTapRightCommand);

    store.setWritingMode(WritingMode::exact);
    settle();
    EXPECT_EQ(pane->values().writingMode, WritingMode::exact);
    EXPECT_FALSE(pane->values().smartTranscription);

    LiveStats().recordSuccess();
    store.setLiveTranscription(false);
    settle();
    EXPECT_FALSE(pane->values().liveTranscription);
    EXPECT_TRUE(pane->values().liveSummary.has_value());

    // Not a key, or not a string: nothing.
    const SettingsValues before = pane->values();
    NotificationCenter::defaultCenter().post(SettingsStore::settingChangedName(), 42);
    NotificationCenter::defaultCenter().post(SettingsStore::settingChangedName());
    settle();
    EXPECT_EQ(pane->values(), before);
}

// A key saved or removed elsewhere changes the resting states; a verdict of this window stays.
TEST_F(SettingsSnapshotTest, AKeyChangedElsewhereKeepsAVerdict)
{
    auto pane = makePane();
    ASSERT_EQ(pane->values().keyStatus, SettingsKeyStatus::missing);
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-first-key-0000000")));
    settle();
    EXPECT_EQ(pane->values().keyStatus, SettingsKeyStatus::stored);

    pane->adoptKeyState(SettingsKeyStatus::valid, true, pane->values().maskedKey);
    ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-second-key-999999")));
    settle();
    EXPECT_EQ(pane->values().keyStatus, SettingsKeyStatus::valid);
    EXPECT_EQ(
        pane->values().maskedKey, SettingsValues::mask(QStringLiteral("AIza-second-key-999999")));

    pane->adoptKeyState(SettingsKeyStatus::stored, true, pane->values().maskedKey);
    KeychainStore::deleteKey(true);
    settle();
    EXPECT_EQ(pane->values().keyStatus, SettingsKeyStatus::missing);
    EXPECT_FALSE(pane->values().hasStoredKey);
}

TEST_F(SettingsSnapshotTest, APreviewPaneNeverRereads)
{
    auto pane = makePane(true);
    const int reads = platformReads;
    SettingsStore().setVoiceCommands(false);
    settle();
    pane->refreshOnAppear();
    pane->refreshPlatformState();
    pane->refreshMicrophone();
    EXPECT_TRUE(pane->values().voiceCommands);
    EXPECT_EQ(platformReads, reads);
}

TEST_F(SettingsSnapshotTest, PlatformStateIsRereadOnActivationAndAfterATalkKeyChange)
{
    auto pane = makePane();
    platform.micAuthorized = false;
    platform.microphone = QStringLiteral("Headset");
    pane->refreshPlatformState();
    EXPECT_FALSE(pane->values().platform.micAuthorized);
    platform.microphone = QStringLiteral("Desk mic");
    pane->refreshMicrophone();
    EXPECT_EQ(pane->values().platform.microphone, "Desk mic");
    platform.axTrusted = false;
    pane->set(QStringLiteral("hotkey"), QStringLiteral("rightCommand"));
    EXPECT_FALSE(pane->values().platform.axTrusted);
}

// The desktop's screenshot question comes when the user turns screen context on, or asks again
// from the warning row after a refusal; never from a preview, never when turned off.
TEST_F(SettingsSnapshotTest, ScreenContextAsksTheDesktopWhenTurnedOnAndAgainFromTheRow)
{
    const auto grab = std::make_shared<FakeScreenGrab>();
    ScreenGrab::install(grab);
    auto pane = makePaneReadingTheGrab(*grab);
    SettingsStore().setAskSeesScreen(false);
    pane->refresh(QStringLiteral("askSeesScreen"));
    ASSERT_FALSE(pane->values().askSeesScreen);

    grab->grantsWhenAsked = false;
    pane->set(QStringLiteral("askSeesScreen"), true);
    EXPECT_EQ(grab->asked, 1);
    EXPECT_FALSE(pane->values().platform.screenRecordingAllowed) << "the row offers it again";
    pane->set(QStringLiteral("askSeesScreen"), false);
    EXPECT_EQ(grab->asked, 1);

    pane->set(QStringLiteral("askSeesScreen"), true);
    grab->grantsWhenAsked = true;
    pane->askScreenPermission();
    EXPECT_EQ(grab->asked, 3);
    EXPECT_TRUE(pane->values().platform.screenRecordingAllowed);

    auto preview = makePane(true);
    preview->set(QStringLiteral("askSeesScreen"), false);
    preview->set(QStringLiteral("askSeesScreen"), true);
    preview->askScreenPermission();
    EXPECT_EQ(grab->asked, 3);
    ScreenGrab::install(nullptr);
}

// Turning "Open at login" on registers the autostart entry, off removes it; a failure or a
// development build leaves the switch on the real state after the re-read.
TEST_F(SettingsSnapshotTest, OpenAtLoginShowsTheRealStateAfterTheChange)
{
    auto pane = makePane();
    pane->set(QStringLiteral("launchAtLogin"), true);
    EXPECT_EQ(loginItem->current, LoginItem::Status::enabled);
    EXPECT_TRUE(pane->values().platform.launchAtLogin);

    loginItem->failNextChange = QStringLiteral("read-only folder");
    pane->set(QStringLiteral("launchAtLogin"), false);
    EXPECT_EQ(loginItem->current, LoginItem::Status::enabled);
    EXPECT_TRUE(pane->values().platform.launchAtLogin);

    pane->set(QStringLiteral("launchAtLogin"), false);
    EXPECT_FALSE(pane->values().platform.launchAtLogin);
    EXPECT_EQ(loginItem->current, LoginItem::Status::notRegistered);

    auto preview = makePane(true);
    preview->set(QStringLiteral("launchAtLogin"), true);
    EXPECT_TRUE(preview->values().platform.launchAtLogin);
    EXPECT_EQ(loginItem->current, LoginItem::Status::notRegistered);
}

TEST_F(SettingsSnapshotTest, FasterTextOnClearsOnlyTheFailureStreak)
{
    LiveStats stats;
    stats.recordFallback(LiveStats::Fallback::neverOpened);
    stats.recordFallback(LiveStats::Fallback::neverOpened);
    SettingsStore().setLiveTranscription(false);
    auto pane = makePane();
    pane->set(QStringLiteral("liveTranscription"), true);
    EXPECT_EQ(stats.consecutiveFailures(), 0);
    EXPECT_EQ(stats.attempts(), 2);
    EXPECT_EQ(pane->values().liveSummary, stats.summary());
}

struct HealthCase
{
    const char* name;
    std::function<void(SettingsValues&)> arrange;
    QStringList failing;
    QStringList statuses;
};

TEST(HealthHeaderTest, ChecksFailInOrderWithTheirStatus)
{
    const HealthCase cases[] = {
        { "all set",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.hotkey = HotkeyKey::rightControl;
            },
            {}, {} },
        { "no key though the status says valid",
            [](SettingsValues& v) {
                v.keyStatus = SettingsKeyStatus::valid;
                v.hotkey = HotkeyKey::rightCommand;
            },
            { "gemini" }, { "No key yet" } },
        { "stored key rejected",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.keyStatus = SettingsKeyStatus::storedRejected;
                v.hotkey = HotkeyKey::rightCommand;
            },
            { "gemini" }, { "Key rejected" } },
        { "invalid typed key leaves the stored one",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.keyStatus = SettingsKeyStatus::invalid;
                v.hotkey = HotkeyKey::rightCommand;
            },
            {}, {} },
        { "fn where the Globe key does something",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.platform.globeAction = GlobeKeyAction::systemDefault;
            },
            { "key" }, { "🌐 opens Emoji" } },
        { "Globe key on another talk key",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.hotkey = HotkeyKey::rightCommand;
                v.platform.globeAction = GlobeKeyAction::showEmoji;
            },
            {}, {} },
        { "fn on a keyboard that does not send it",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.platform.fnKeySeen = false;
            },
            { "key" }, { "fn isn't sent by this keyboard" } },
        // A key heard nowhere is never "ready", whichever key it is.
        { "a key tap that failed",
            [](SettingsValues& v) {
                v.hasStoredKey = true;
                v.hotkey = HotkeyKey::rightControl;
                v.platform.talkKeyUnavailable = true;
            },
            { "key" }, { "Isn't available" } },
        { "everything failing",
            [](SettingsValues& v) {
                v.platform.micAuthorized = false;
                v.platform.axTrusted = false;
                v.platform.globeAction = GlobeKeyAction::unknown;
            },
            { "gemini", "mic", "ax", "key" },
            { "No key yet", "Needs access", "Needs access", "🌐 opens Emoji" } },
    };
    for (const HealthCase& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsValues values;
        c.arrange(values);
        QStringList failing;
        QStringList statuses;
        for (const QVariant& row : HealthHeader::failing(values)) {
            failing << row.toMap().value("id").toString();
            statuses << row.toMap().value("status").toString();
        }
        EXPECT_EQ(failing, c.failing);
        EXPECT_EQ(statuses, c.statuses);
    }
    SettingsValues values;
    values.hotkey = HotkeyKey::rightOption;
    EXPECT_EQ(HealthHeader::allSetSentence(values),
        "Microphone, typing, your key and Right Alt are ready.");
}

// A failing check's fix reveals its section here or opens the desktop's page for it.
TEST_F(SettingsSnapshotTest, FixesRevealOrOpenTheirPage)
{
    auto panes = std::make_shared<FakeSystemSettingsPanes>();
    SystemSettingsPanes::install(panes);
    platform.micAuthorized = false;
    platform.fnKeySeen = false;
    SettingsStore().setHotkeyKey(HotkeyKey::fn);
    auto pane = makePane();
    pane->fix(QStringLiteral("mic"));
    EXPECT_EQ(panes->opened, std::vector { SystemSettingsPanes::Pane::microphone });
    pane->fix(QStringLiteral("gemini"));
    EXPECT_EQ(pane->tab(), SettingsTab::account);
    pane->fix(QStringLiteral("key"));
    EXPECT_EQ(pane->tab(), SettingsTab::dictation);
    // A check that passes has nothing to fix.
    pane->fix(QStringLiteral("ax"));
    EXPECT_EQ(panes->opened.size(), 1u);
    SystemSettingsPanes::install(nullptr);
}

TEST(SettingsTextsTest, RowTextsFollowTheTalkKeyAndModes)
{
    EXPECT_EQ(SettingsTexts::talkKeySubtitle(true, true),
        "Tap to start; tap again or press Return to finish. Or hold to talk. Esc cancels.");
    EXPECT_EQ(SettingsTexts::talkKeySubtitle(false, true),
        "Hold to talk. Double-tap to lock it on; Return finishes, Esc cancels.");
    EXPECT_EQ(SettingsTexts::talkKeySubtitle(false, false),
        "Hold to talk, release to type. Tap Space while holding to go hands-free; Return "
        "finishes, Esc cancels.");
    EXPECT_EQ(SettingsTexts::doubleTapTitle(HotkeyKey::rightCommand),
        "Double-tap Right Super for hands-free");
    EXPECT_EQ(SettingsTexts::askTitle(HotkeyKey::fn), "Hold fn + Ctrl to ask Lumavert");
    EXPECT_EQ(SettingsTexts::askTitle(HotkeyKey::rightControl),
        "Hold Right Ctrl + Shift to ask Lumavert");
    EXPECT_EQ(SettingsTexts::pillStyleSubtitle(false), "Words need Faster text, in Advanced.");
    const QList<double> five { 4.8, 8.4, 12, 8.4, 4.8 };
    const auto heights = SettingsTexts::miniBarHeights(5);
    ASSERT_EQ(heights.size(), five.size());
    for (qsizetype i = 0; i < five.size(); ++i)
        EXPECT_NEAR(heights[i], five[i], 1e-9) << i;
    EXPECT_EQ(SettingsTexts::miniBarHeights(1), QList<double> { 12 });
    const auto eleven = SettingsTexts::miniBarHeights(11);
    ASSERT_EQ(eleven.size(), 11);
    EXPECT_DOUBLE_EQ(eleven.first(), 4.8);
    EXPECT_DOUBLE_EQ(eleven.at(5), 12);
}

TEST(ShortcutsTabTest, KeyRowsFollowTheTalkKeyAndTrigger)
{
    SettingsValues values;
    values.hotkey = HotkeyKey::fn;
    auto rows = ShortcutsTab::keyRows(values);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].keys, QStringList { "fn" });
    EXPECT_EQ(rows[1].keys, (QStringList { "fn", "Ctrl" }));
    EXPECT_EQ(rows[2].keys, QStringList { "Double-tap Right Alt" });
    values.hotkey = HotkeyKey::rightControl;
    values.writingToolsTrigger = WritingToolsTrigger::shortcutOnly;
    rows = ShortcutsTab::keyRows(values);
    EXPECT_EQ(rows[1].keys, (QStringList { "Right Ctrl", "Shift" }));
    EXPECT_EQ(rows[2].keys, QStringList { "Shortcut only" });

    const auto items = ShortcutsTab::items(HotkeyKey::fn);
    ASSERT_EQ(items.size(), 10u);
    QStringList withoutSubtitle;
    for (const auto& item : items)
        if (item.detail.isEmpty())
            withoutSubtitle << item.name;
    EXPECT_EQ(withoutSubtitle, (QStringList { "openHistory", "openLumavert" }));
}

// Every text that names the talk key names it one way, and the key held with it to ask is the
// one the key tap listens for: Shift when the talk key is itself a Ctrl.
TEST(SettingsTextsTest, TheTalkKeyAndItsAskKeyReadTheSameEverywhere)
{
    struct Case
    {
        HotkeyKey key;
        const char* name;
        const char* modifier;
    };
    const Case cases[] = {
        { HotkeyKey::fn, "fn", "Ctrl" },
        { HotkeyKey::rightCommand, "Right Super", "Ctrl" },
        { HotkeyKey::rightOption, "Right Alt", "Ctrl" },
        { HotkeyKey::rightControl, "Right Ctrl", "Shift" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString modifier = QString::fromLatin1(c.modifier);
        SettingsValues values;
        values.hotkey = c.key;
        EXPECT_EQ(SettingsTexts::talkKeyLabel(c.key), name);
        EXPECT_EQ(ShortcutsTab::keyRows(values)[1].keys, (QStringList { name, modifier }));
        EXPECT_EQ(SettingsTexts::askTitle(c.key),
            QStringLiteral("Hold %1 + %2 to ask Lumavert").arg(name, modifier));
        const auto items = ShortcutsTab::items(c.key);
        const auto ask = std::find_if(items.begin(), items.end(),
            [](const ShortcutsTab::Item& item) { return item.name == "askAI"; });
        ASSERT_NE(ask, items.end());
        EXPECT_TRUE(
            ask->detail.endsWith(QStringLiteral("hold your talk key with %1.").arg(modifier)))
            << ask->detail.toStdString();
        EXPECT_EQ(FeatureChecklist::detail(FeatureChecklist::Item::agent, c.key),
            QStringLiteral("Hold %1 with %2 and ask, or say what to write or change.")
                .arg(name, modifier));
        EXPECT_EQ(FeatureChecklist::detail(FeatureChecklist::Item::dictate, c.key),
            QStringLiteral("Hold %1 in any text box, talk, let go.").arg(name));
    }
}

// PC keyboards keep fn to themselves: the picker offers it only where it was seen, or while it
// is the stored key (so the user sees the choice the note below it speaks of).
TEST(SettingsTextsTest, FnIsOfferedOnlyWhereTheKeyboardSendsIt)
{
    struct Case
    {
        const char* name;
        HotkeyKey stored;
        bool fnSeen;
        QStringList offered;
    };
    const QStringList right { "rightOption", "rightCommand", "rightControl" };
    const Case cases[] = {
        { "a PC keyboard", HotkeyKey::rightControl, false, right },
        { "fn stored from another computer", HotkeyKey::fn, false, QStringList { "fn" } + right },
        { "a keyboard that sends fn", HotkeyKey::rightControl, true, QStringList { "fn" } + right },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsValues values;
        values.hotkey = c.stored;
        values.platform.fnKeySeen = c.fnSeen;
        QStringList offered;
        for (const QVariant& key : SettingsTexts::forView(values).value("talkKeys").toList())
            offered << key.toMap().value("value").toString();
        EXPECT_EQ(offered, c.offered);
    }
}

// The process's talk-key source for one test.
class TalkKeySourceScope
{
public:
    explicit TalkKeySourceScope(TalkKeySource source)
        : m_before(talkKeySource())
    {
        setTalkKeySource(source);
    }
    ~TalkKeySourceScope() { setTalkKeySource(m_before); }
    TalkKeySourceScope(const TalkKeySourceScope&) = delete;
    TalkKeySourceScope& operator=(const TalkKeySourceScope&) = delete;

private:
    TalkKeySource m_before;
};

// Where the talk key comes from the desktop's shortcuts, the picker offers only Ctrl and Alt,
// without a side, and the note under it says what the desktop can't tell; a stored key it can't
// give is replaced by its neighbour, the note says which, and the user's next pick clears it.
TEST_F(SettingsSnapshotTest, FromTheDesktopsShortcutsOnlyCtrlAndAltAreOfferedAndTheNoteSaysSo)
{
    const TalkKeySourceScope scope(TalkKeySource::desktopShortcuts);
    platform.talkKeySource = TalkKeySource::desktopShortcuts;
    const QString limits
        = QStringLiteral("This desktop tells Lumavert only when Ctrl or Alt is "
                         "held, either side, and never sees Esc, Space or Return.");
    struct Case
    {
        HotkeyKey stored;
        HotkeyKey heard;
        const char* replaced;
    };
    const Case cases[] = {
        { HotkeyKey::fn, HotkeyKey::rightControl,
            " fn can't be heard here, so Ctrl is your talk key." },
        { HotkeyKey::rightCommand, HotkeyKey::rightOption,
            " Right Super can't be heard here, so Alt is your talk key." },
        { HotkeyKey::rightOption, HotkeyKey::rightOption, "" },
        { HotkeyKey::rightControl, HotkeyKey::rightControl, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.stored).toStdString());
        const SettingsStore store;
        store.setHotkeyKey(c.stored);
        EXPECT_EQ(store.hotkeyKey(), c.heard);
        EXPECT_EQ(store.storedHotkeyKey(), c.stored);
        auto pane = makePane();
        EXPECT_EQ(pane->values().hotkey, c.heard);
        const QVariantMap texts = SettingsTexts::forView(pane->values());
        QStringList offered;
        QStringList labels;
        for (const QVariant& key : texts.value("talkKeys").toList()) {
            offered << key.toMap().value("value").toString();
            labels << key.toMap().value("label").toString();
        }
        EXPECT_EQ(offered, (QStringList { "rightOption", "rightControl" }));
        EXPECT_EQ(labels, (QStringList { "Alt", "Ctrl" }));
        EXPECT_EQ(texts.value("talkKeyNote").toString(), limits + QString::fromUtf8(c.replaced));
        for (const char* unseen : { "Esc", "Space", "Return" })
            EXPECT_FALSE(texts.value("talkKeySubtitle").toString().contains(unseen)) << unseen;
        EXPECT_TRUE(texts.value("askTitle").toString().endsWith("while you speak to ask Lumavert"))
            << texts.value("askTitle").toString().toStdString();

        ASSERT_TRUE(pane->set(QStringLiteral("hotkey"), QStringLiteral("rightControl")));
        EXPECT_EQ(store.storedHotkeyKey(), HotkeyKey::rightControl);
        EXPECT_EQ(SettingsTexts::forView(pane->values()).value("talkKeyNote").toString(), limits);
    }
}

TEST(SettingsTextsTest, WhereNoHeldKeyIsHeardTheNoteNamesTheToggleCommand)
{
    struct Case
    {
        const char* name;
        HotkeyKey stored;
        bool fnSeen;
        bool needsShortcut;
        bool tapFailed;
        const char* says;
    };
    const Case cases[] = {
        { "a desktop that lets the key through", HotkeyKey::rightControl, false, false, false,
            nullptr },
        { "fn on a PC keyboard", HotkeyKey::fn, false, false, false, "Pick another key" },
        { "a desktop that hears no held key", HotkeyKey::rightControl, false, true, false,
            "“lumavert --toggle-hands-free”" },
        // Another key would not help either: the toggle's command is the note.
        { "fn where no held key is heard", HotkeyKey::fn, false, true, false,
            "“lumavert --toggle-hands-free”" },
        { "a key tap that failed", HotkeyKey::rightControl, false, false, true,
            "The talk key isn't available" },
        { "fn where the key tap failed", HotkeyKey::fn, false, false, true,
            "“lumavert --toggle-hands-free”" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsValues values;
        values.hotkey = c.stored;
        values.platform.fnKeySeen = c.fnSeen;
        values.platform.talkKeyNeedsShortcut = c.needsShortcut;
        values.platform.talkKeyUnavailable = c.tapFailed;
        const QVariantMap texts = SettingsTexts::forView(values);
        const QString note = texts.value("talkKeyNote").toString();
        if (c.says)
            EXPECT_TRUE(note.contains(QString::fromUtf8(c.says))) << note.toStdString();
        else
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
        // Where no held key is heard no chord is either: the note names every command that
        // stands in for one, as the application takes it.
        const bool unheard = c.needsShortcut || c.tapFailed;
        for (const char* option : { UrlCommands::toggleHandsFreeOption,
                 ShortcutOptions::writingToolsOption, ShortcutOptions::toggleAskOption }) {
            const QString command = QStringLiteral("“lumavert %1”").arg(QLatin1String(option));
            EXPECT_EQ(note.contains(command), unheard) << note.toStdString();
        }
        // Nor does the key's own line tell the user to hold a key nothing hears.
        if (c.tapFailed) {
            EXPECT_FALSE(texts.value("talkKeySubtitle")
                             .toString()
                             .contains(QStringLiteral("hold"), Qt::CaseInsensitive));
        }
    }
}

// A desktop whose shortcuts tell presses only: the talk key toggles, and the note says how to use
// it.
TEST(SettingsTextsTest, WhereTheDesktopTellsNoReleaseTheNoteSaysEachPressToggles)
{
    for (const bool tells : { true, false }) {
        SCOPED_TRACE(tells);
        SettingsValues values;
        values.hotkey = HotkeyKey::rightControl;
        values.platform.talkKeySource = TalkKeySource::desktopShortcuts;
        values.platform.talkKeyTellsReleases = tells;
        const QString note = SettingsTexts::forView(values).value("talkKeyNote").toString();
        EXPECT_EQ(note.contains("press it once to start dictating and again to finish"), !tells)
            << note.toStdString();
    }
}

TEST(SettingsTextsTest, NoTabShowsAnotherPlatformsKeySymbol)
{
    for (const SettingsTab tab : kAllSettingsTabs) {
        const QString icon = SettingsPane::icon(tab);
        EXPECT_FALSE(icon.startsWith("command") || icon.startsWith("option")) << icon.toStdString();
    }
}

} // namespace
} // namespace lumavert
