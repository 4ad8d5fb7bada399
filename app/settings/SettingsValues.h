#pragma once

#include "app/settings/GlobeKeyAction.h"
#include "app/settings/SettingsKeyStatus.h"
#include "base/QuietMusic.h"
#include "base/SecretBytes.h"
#include "base/WritingMode.h"
#include "core/foundation/TalkKeyWords.h"
#include "core/foundation/WritingToolsTrigger.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class SettingsStore;

// The settings pane's snapshot of every setting it shows and of the platform state it reports.
// Views draw from it; the pane refreshes it from the store and the platform by the key that
// changed or the event that happened.
struct SettingsValues
{
    // What the platform reports, read without asking the user anything.
    struct PlatformState
    {
        bool launchAtLogin = false;
        bool loginNeedsApproval = false;
        GlobeKeyAction globeAction = GlobeKeyAction::doNothing;
        bool karabinerPresent = false;
        // PC keyboards do not send fn: the talk-key tap reports it unavailable.
        bool fnKeySeen = true;
        std::optional<QString> microphone;
        bool micAuthorized = true;
        bool axTrusted = true;
        bool screenRecordingAllowed = true;
        // A Wayland session, where the talk key may need the keyboard devices read.
        bool waylandSession = false;
        TalkKeySource talkKeySource = TalkKeySource::keyboard;
        // No talk key reaches other applications' windows here: a desktop shortcut that runs
        // the hands-free toggle stands in for it.
        bool talkKeyNeedsShortcut = false;
        // Where the desktop's own shortcuts are made, for the words that point there.
        ShortcutDesktop shortcutDesktop = ShortcutDesktop::other;
        // The talk key's tap hears it let go; where not, each press starts or ends a dictation.
        bool talkKeyTellsReleases = true;
        // The key tap failed (a portal's refusal, no keyboard readable): no key is heard.
        bool talkKeyUnavailable = false;
        bool operator==(const PlatformState&) const = default;
    };
    using PlatformReader = std::function<PlatformState()>;

    HotkeyKey hotkey = HotkeyKey::fn;
    // The stored talk key when this desktop cannot hear it, and `hotkey` stands in for it.
    std::optional<HotkeyKey> unheardHotkey;
    bool contextHints = true;
    bool doubleTapLock = true;
    bool tapToToggle = false;
    bool voiceCommands = true;
    bool readKeyboardDevices = false;
    bool matchChatLanguage = false;
    bool askSeesScreen = true;
    bool goThere = false;
    bool showInScreenShares = true;
    bool learnWords = true;
    bool offlineTyping = true;
    WritingToolsTrigger writingToolsTrigger = WritingToolsTrigger::doubleTapRightOption;
    bool celebrations = true;
    bool sounds = true;
    QuietMusic quietMusic = QuietMusic::withSpeakers;
    bool transcribeKeepsAudio = true;
    bool showIdleDot = true;
    bool smartTranscription = true;
    WritingMode writingMode = WritingMode::clean;
    bool cleanupPass = false;
    bool noiseHandling = false;
    bool liveTranscription = true;
    bool pillShowsTranscript = true;
    int retentionDays = 7;
    QString endpoint;
    QString transcribeModel;
    QString cleanupModel;
    QString activeModel = QStringLiteral("gemini-3.5-transcribe");
    SettingsKeyStatus keyStatus = SettingsKeyStatus::missing;
    bool hasStoredKey = false;
    std::optional<QString> maskedKey;
    std::optional<QString> liveSummary;
    PlatformState platform;

    bool operator==(const SettingsValues&) const = default;

    // The defaults, with the context-hints switch read from its store.
    static SettingsValues initial();
    // Every field from the settings store, the keyring and the platform.
    static SettingsValues load(const PlatformReader& readPlatform);
    // The platform state of a desktop session: the login item, the default input, whether the
    // accessibility bus answers.
    static PlatformState livePlatform();

    // The talk key from the store, with the stored one it stands in for.
    void readHotkey(const SettingsStore& store);

    // A stored key as shown: twelve bullets, framed by its first four and last three characters
    // when it has at least eleven.
    static QString mask(const QString& key);
    static QString mask(const SecretBytes& key);
    // The key in the keyring: whether there is one and its mask.
    void readStoredKey();
};

} // namespace lumavert
