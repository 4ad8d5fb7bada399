#pragma once

#include "base/AISource.h"
#include "base/GeminiConfig.h"
#include "base/MicMode.h"
#include "base/QuietMusic.h"
#include "base/WritingMode.h"
#include "core/foundation/HotkeyKey.h"
#include "core/foundation/MeetingCaptionsMode.h"
#include "core/foundation/WritingToolsTrigger.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace lumavert {

// The typed view of the settings in the standard user defaults. It keeps nothing itself: every
// read goes to the defaults and falls back to the key's default, every ordinary write posts
// "ai.lumavert.mac.setting-changed" with the key as object. Companion keys are written directly.
class SettingsStore
{
public:
    struct FormattingPolicy
    {
        bool nativeSmart = false;
        bool cleanupPass = false;
        bool operator==(const FormattingPolicy&) const = default;
    };

    static QString settingChangedName();
    static QString autoDegradedName();

    // Stores the value (an invalid QVariant removes the key), then posts the setting-changed
    // notification on this thread.
    void write(const QVariant& value, const QString& key) const;

    qint64 audioRetentionDays() const;
    void setAudioRetentionDays(qint64 days) const;
    bool experimentalNoiseHandling() const;
    void setExperimentalNoiseHandling(bool on) const;
    bool doubleTapLock() const;
    void setDoubleTapLock(bool on) const;
    bool tapToToggle() const;
    void setTapToToggle(bool on) const;
    bool hasCompletedOnboarding() const;
    void setHasCompletedOnboarding(bool done) const;
    bool meetingSuggestions() const;
    void setMeetingSuggestions(bool on) const;
    bool meetingOpensNotepad() const;
    void setMeetingOpensNotepad(bool on) const;
    std::optional<QString> meetingNotesLanguage() const;
    void setMeetingNotesLanguage(const QString& language) const;
    bool meetingCalendar() const;
    void setMeetingCalendar(bool on) const;
    bool meetingLiveTranscript() const;
    void setMeetingLiveTranscript(bool on) const;
    MeetingCaptionsMode meetingCaptions() const;
    void setMeetingCaptions(MeetingCaptionsMode mode) const;
    // Reconciled with the talk key; the stored text is left as it is.
    WritingToolsTrigger writingToolsTrigger() const;
    void setWritingToolsTrigger(WritingToolsTrigger trigger) const;
    // The stored talk key, or the nearest the process's talk-key source can hear.
    HotkeyKey hotkeyKey() const;
    // The stored choice itself, which may be a key this desktop cannot hear.
    HotkeyKey storedHotkeyKey() const;
    void setHotkeyKey(HotkeyKey key) const;
    bool celebrations() const;
    void setCelebrations(bool on) const;
    bool learnWords() const;
    void setLearnWords(bool on) const;
    bool offlineTyping() const;
    void setOfflineTyping(bool on) const;
    AISource aiSource() const;
    void setAiSource(AISource source) const;
    // The stored name trimmed, else the account's full name.
    QString userName() const;
    // A blank name removes the key without a notification.
    void setUserName(const QString& name) const;
    bool matchConversationStyle() const;
    void setMatchConversationStyle(bool on) const;
    bool matchChatLanguage() const;
    void setMatchChatLanguage(bool on) const;
    bool organizePrompts() const;
    void setOrganizePrompts(bool on) const;
    bool askSeesScreen() const;
    void setAskSeesScreen(bool on) const;
    bool goThereEnabled() const;
    void setGoThereEnabled(bool on) const;
    bool showInScreenShares() const;
    void setShowInScreenShares(bool on) const;
    bool voiceCommands() const;
    void setVoiceCommands(bool on) const;
    // Whether the talk key may be read from the keyboard devices, where a Wayland desktop gives
    // no other way; that reader sees every key, so it stays off until the user agrees.
    bool readKeyboardDevices() const;
    void setReadKeyboardDevices(bool on) const;
    bool showIdleIndicator() const;
    void setShowIdleIndicator(bool on) const;
    bool pillShowsTranscript() const;
    void setPillShowsTranscript(bool on) const;
    bool soundsEnabled() const;
    void setSoundsEnabled(bool on) const;
    bool transcribeKeepsAudio() const;
    void setTranscribeKeepsAudio(bool on) const;
    bool voiceNoteDefaultOffered() const;
    void markVoiceNoteDefaultOffered() const;
    std::optional<MicMode> micMode() const;
    void setMicMode(const MicMode& mode) const;
    QuietMusic quietMusic() const;
    void setQuietMusic(QuietMusic value) const;
    bool smartCleanupPass() const;
    // Turning it on first clears "gateTrips".
    void setSmartCleanupPass(bool on) const;
    bool liveTranscription() const;
    void setLiveTranscription(bool on) const;
    std::optional<QString> endpointOverride() const;
    void setEndpointOverride(const std::optional<QString>& endpoint) const;
    std::optional<QString> transcribeModelOverride() const;
    void setTranscribeModelOverride(const std::optional<QString>& model) const;
    std::optional<QString> cleanupModelOverride() const;
    void setCleanupModelOverride(const std::optional<QString>& model) const;

    WritingMode writingMode() const;
    // Writes "smartTranscription" and then "writingMode": two notifications, in that order.
    void setWritingMode(WritingMode mode) const;
    FormattingPolicy formattingPolicy() const;

    QStringList micRanking() const;
    QMap<QString, QString> micNames() const;
    // Keeps only the names of ranked devices (stored directly), then writes the ranking.
    void setMicRanking(const QStringList& ranking, const QMap<QString, QString>& names) const;

    // Records a rejected organising at `now` and answers how many happened in the last 24 hours.
    qint64 recordOrganizeTrip(const QDateTime& now) const;
    // More than two rejections in the last 24 hours.
    bool organizeTripsExceeded() const;
    bool organizeTripsExceeded(const QDateTime& now) const;

    GeminiConfig geminiConfig() const;
    // https, or http to a loopback host only: the API key must never travel in the clear.
    static std::optional<QUrl> validatedEndpoint(const std::optional<QString>& text);

    static constexpr const char* defaultTranscribeModel = "gemini-3.5-transcribe";
    static constexpr const char* defaultCleanupModel = "gemini-3.5-flash-lite";

    // The account's full name from the password database, else the login name.
    static QString accountFullName();
};

} // namespace lumavert
