#include "app/settings/SettingsValues.h"

#include "app/ui/TalkKeyState.h"
#include "base/SecretMemory.h"
#include "base/Text.h"
#include "core/cloud/LiveStats.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/Accessibility.h"
#include "platform/LoginItem.h"
#include "platform/ScreenGrab.h"

namespace lumavert {

SettingsValues SettingsValues::initial()
{
    SettingsValues values;
    values.contextHints = ContextHintsStore::enabled();
    return values;
}

SettingsValues SettingsValues::load(const PlatformReader& readPlatform)
{
    SettingsValues values = initial();
    const SettingsStore store;
    values.readHotkey(store);
    values.doubleTapLock = store.doubleTapLock();
    values.tapToToggle = store.tapToToggle();
    values.voiceCommands = store.voiceCommands();
    values.matchChatLanguage = store.matchChatLanguage();
    values.askSeesScreen = store.askSeesScreen();
    values.goThere = store.goThereEnabled();
    values.showInScreenShares = store.showInScreenShares();
    values.readKeyboardDevices = store.readKeyboardDevices();
    values.learnWords = store.learnWords();
    values.offlineTyping = store.offlineTyping();
    values.writingToolsTrigger = store.writingToolsTrigger();
    values.celebrations = store.celebrations();
    values.sounds = store.soundsEnabled();
    values.quietMusic = store.quietMusic();
    values.transcribeKeepsAudio = store.transcribeKeepsAudio();
    values.showIdleDot = store.showIdleIndicator();
    values.writingMode = store.writingMode();
    values.smartTranscription = values.writingMode != WritingMode::exact;
    values.cleanupPass = store.smartCleanupPass();
    values.noiseHandling = store.experimentalNoiseHandling();
    values.liveTranscription = store.liveTranscription();
    values.pillShowsTranscript = store.pillShowsTranscript();
    values.retentionDays = int(store.audioRetentionDays());
    values.endpoint = store.endpointOverride().value_or(QString());
    values.transcribeModel = store.transcribeModelOverride().value_or(QString());
    values.cleanupModel = store.cleanupModelOverride().value_or(QString());
    values.activeModel = store.geminiConfig().transcribeModel;
    values.readStoredKey();
    values.keyStatus = values.hasStoredKey ? SettingsKeyStatus::stored : SettingsKeyStatus::missing;
    if (readPlatform)
        values.platform = readPlatform();
    values.liveSummary = LiveStats().summary();
    return values;
}

SettingsValues::PlatformState SettingsValues::livePlatform()
{
    PlatformState state;
    // An autostart entry is either there or not: nothing waits for approval.
    state.launchAtLogin = LoginItem::current()->status() == LoginItem::Status::enabled;
    state.fnKeySeen = false;
    state.talkKeySource = talkKeySource();
    state.microphone = AudioInputDevices::currentDefaultName();
    // Without the accessibility bus nothing can be typed into other applications.
    state.axTrusted = Accessibility::busAnswers();
    state.screenRecordingAllowed = ScreenGrab::current()->permitted();
    state.waylandSession = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    const TalkKeyState& key = TalkKeyState::shared();
    state.talkKeyNeedsShortcut = key.kind() == TalkKeyKind::desktopShortcut;
    state.shortcutDesktop = key.desktop();
    state.talkKeyTellsReleases = key.kind() != TalkKeyKind::pressOnly;
    state.talkKeyUnavailable = TalkKeyState::shared().unavailable();
    return state;
}

void SettingsValues::readHotkey(const SettingsStore& store)
{
    hotkey = store.hotkeyKey();
    const HotkeyKey stored = store.storedHotkeyKey();
    unheardHotkey = stored == hotkey ? std::nullopt : std::optional(stored);
}

QString SettingsValues::mask(const QString& key)
{
    const QString bullets(12, QChar(0x2022));
    if (Text::graphemeCount(key) < 11)
        return bullets;
    return Text::graphemePrefix(key, 4) + bullets + Text::graphemeSuffix(key, 3);
}

QString SettingsValues::mask(const SecretBytes& key)
{
    // The whole key as text only while its ends are read out.
    QString text = key.toString();
    QString masked = mask(text);
    SecretMemory::wipe(text);
    return masked;
}

void SettingsValues::readStoredKey()
{
    const auto key = KeychainStore::apiKey();
    hasStoredKey = key.has_value();
    maskedKey = key ? std::optional(mask(*key)) : std::nullopt;
}

} // namespace lumavert
