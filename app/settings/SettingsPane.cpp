#include "app/settings/SettingsPane.h"

#include "app/dictation/OnDeviceSpeech.h"
#include "app/pill/EarconPlayer.h"
#include "app/settings/HealthHeader.h"
#include "app/settings/SettingsTexts.h"
#include "app/settings/ShortcutsTab.h"
#include "app/ui/TalkKeyState.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/TranslateLanguages.h"
#include "core/cloud/LiveStats.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/AppIdentity.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/ReleaseInfo.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AudioInputDevices.h"
#include "platform/CalendarSource.h"
#include "platform/LoginItem.h"
#include "platform/ScreenGrab.h"

#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

#include <utility>

namespace lumavert {

namespace {

using BoolMember = bool SettingsValues::*;

// The switches of the snapshot and what each writes.
struct BoolField
{
    const char* name;
    BoolMember member;
    void (*write)(bool);
};

const BoolField kBoolFields[] = {
    { "doubleTapLock", &SettingsValues::doubleTapLock,
        [](bool on) { SettingsStore().setDoubleTapLock(on); } },
    { "tapToToggle", &SettingsValues::tapToToggle,
        [](bool on) { SettingsStore().setTapToToggle(on); } },
    { "voiceCommands", &SettingsValues::voiceCommands,
        [](bool on) { SettingsStore().setVoiceCommands(on); } },
    { "readKeyboardDevices", &SettingsValues::readKeyboardDevices,
        [](bool on) { SettingsStore().setReadKeyboardDevices(on); } },
    { "matchChatLanguage", &SettingsValues::matchChatLanguage,
        [](bool on) { SettingsStore().setMatchChatLanguage(on); } },
    { "askSeesScreen", &SettingsValues::askSeesScreen,
        [](bool on) { SettingsStore().setAskSeesScreen(on); } },
    { "goThere", &SettingsValues::goThere, [](bool on) { SettingsStore().setGoThereEnabled(on); } },
    { "showInScreenShares", &SettingsValues::showInScreenShares,
        [](bool on) { SettingsStore().setShowInScreenShares(on); } },
    { "learnWords", &SettingsValues::learnWords,
        [](bool on) { SettingsStore().setLearnWords(on); } },
    { "offlineTyping", &SettingsValues::offlineTyping,
        [](bool on) {
            SettingsStore().setOfflineTyping(on);
            // Switched on, the language offline typing will use is prepared at once.
            if (on)
                OnDeviceSpeech::shared().prepareIfNeeded();
        } },
    { "celebrations", &SettingsValues::celebrations,
        [](bool on) { SettingsStore().setCelebrations(on); } },
    { "sounds", &SettingsValues::sounds, [](bool on) { SettingsStore().setSoundsEnabled(on); } },
    { "transcribeKeepsAudio", &SettingsValues::transcribeKeepsAudio,
        [](bool on) { SettingsStore().setTranscribeKeepsAudio(on); } },
    { "showIdleDot", &SettingsValues::showIdleDot,
        [](bool on) { SettingsStore().setShowIdleIndicator(on); } },
    { "cleanupPass", &SettingsValues::cleanupPass,
        [](bool on) { SettingsStore().setSmartCleanupPass(on); } },
    { "noiseHandling", &SettingsValues::noiseHandling,
        [](bool on) { SettingsStore().setExperimentalNoiseHandling(on); } },
    { "liveTranscription", &SettingsValues::liveTranscription,
        [](bool on) {
            SettingsStore().setLiveTranscription(on);
            if (on)
                LiveStats().clearStreak();
        } },
    { "pillShowsTranscript", &SettingsValues::pillShowsTranscript,
        [](bool on) { SettingsStore().setPillShowsTranscript(on); } },
    { "contextHints", &SettingsValues::contextHints,
        [](bool on) { ContextHintsStore::setEnabled(on); } },
};

// Which snapshot switch a settings key refreshes.
struct KeyRefresh
{
    const char* key;
    BoolMember member;
    bool (SettingsStore::*read)() const;
};

const KeyRefresh kBoolRefreshes[] = {
    { "doubleTapLock", &SettingsValues::doubleTapLock, &SettingsStore::doubleTapLock },
    { "voiceCommands", &SettingsValues::voiceCommands, &SettingsStore::voiceCommands },
    { "readKeyboardDevices", &SettingsValues::readKeyboardDevices,
        &SettingsStore::readKeyboardDevices },
    { "askSeesScreen", &SettingsValues::askSeesScreen, &SettingsStore::askSeesScreen },
    { "matchChatLanguage", &SettingsValues::matchChatLanguage, &SettingsStore::matchChatLanguage },
    { "goThereEnabled", &SettingsValues::goThere, &SettingsStore::goThereEnabled },
    { "showInScreenShares", &SettingsValues::showInScreenShares,
        &SettingsStore::showInScreenShares },
    { "tapToToggle", &SettingsValues::tapToToggle, &SettingsStore::tapToToggle },
    { "soundsEnabled", &SettingsValues::sounds, &SettingsStore::soundsEnabled },
    { "transcribeKeepsAudio", &SettingsValues::transcribeKeepsAudio,
        &SettingsStore::transcribeKeepsAudio },
    { "showIdleIndicator", &SettingsValues::showIdleDot, &SettingsStore::showIdleIndicator },
    { "pillShowsTranscript", &SettingsValues::pillShowsTranscript,
        &SettingsStore::pillShowsTranscript },
    { "smartCleanupPass", &SettingsValues::cleanupPass, &SettingsStore::smartCleanupPass },
    { "experimentalNoiseHandling", &SettingsValues::noiseHandling,
        &SettingsStore::experimentalNoiseHandling },
};

QVariant optionalText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString calendarAccessName(bool stored)
{
    switch (CalendarSource::current()->access()) {
    case CalendarSource::Access::unavailable:
        return QStringLiteral("unavailable");
    case CalendarSource::Access::denied:
        return QStringLiteral("denied");
    case CalendarSource::Access::granted:
    case CalendarSource::Access::notDetermined:
        break;
    }
    return stored && CalendarSource::current()->access() == CalendarSource::Access::granted
        ? QStringLiteral("on")
        : QStringLiteral("off");
}

} // namespace

bool SettingsPane::pendingAppearanceReturn = false;

SettingsPane::SettingsPane(std::optional<QString> anchor, bool overridesSet, QObject* parent)
    : SettingsPane(std::move(anchor), Options {}, parent)
{
    if (overridesSet)
        m_advancedExpanded = true;
}

SettingsPane::SettingsPane(std::optional<QString> anchor, Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_values(SettingsValues::load(m_options.readPlatform))
    , m_anchor(std::move(anchor))
{
    m_advancedExpanded = SettingsSections::fromAnchor(m_anchor) == SettingsSection::advanced
        || !m_values.endpoint.isEmpty() || !m_values.transcribeModel.isEmpty()
        || !m_values.cleanupModel.isEmpty();
    m_calendarAccess = calendarAccessName(SettingsStore().meetingCalendar());
    if (!m_options.isPreview)
        observe();
}

SettingsPane::~SettingsPane() = default;

void SettingsPane::observe()
{
    // Delivered a turn later, so a refresh never runs inside the write that caused it.
    NotificationCenter::defaultCenter().observe(
        SettingsStore::settingChangedName(),
        [this](const QVariant& object) {
            const std::optional<QString> key = object.typeId() == QMetaType::QString
                ? std::optional(object.toString())
                : std::nullopt;
            postTo(this, [this, key] { refresh(key); });
        },
        this);
    NotificationCenter::defaultCenter().observe(
        AudioInputDevices::lumavertDefaultInputChanged,
        [this](const QVariant&) { postTo(this, [this] { refreshMicrophone(); }); }, this);
    connect(&TalkKeyState::shared(), &TalkKeyState::changed, this,
        &SettingsPane::refreshPlatformState, Qt::QueuedConnection);
}

void SettingsPane::changed()
{
    emit valuesChanged();
}

QVariantMap SettingsPane::valuesMap() const
{
    const SettingsValues& v = m_values;
    QVariantMap map;
    for (const BoolField& field : kBoolFields)
        map.insert(QString::fromLatin1(field.name), v.*field.member);
    map.insert(QStringLiteral("hotkey"), rawValue(v.hotkey));
    map.insert(QStringLiteral("writingToolsTrigger"), rawValue(v.writingToolsTrigger));
    map.insert(QStringLiteral("quietMusic"), rawValue(v.quietMusic));
    map.insert(QStringLiteral("writingMode"), rawValue(v.writingMode));
    map.insert(QStringLiteral("smartTranscription"), v.smartTranscription);
    map.insert(QStringLiteral("retentionDays"), v.retentionDays);
    map.insert(QStringLiteral("endpoint"), v.endpoint);
    map.insert(QStringLiteral("transcribeModel"), v.transcribeModel);
    map.insert(QStringLiteral("cleanupModel"), v.cleanupModel);
    map.insert(QStringLiteral("activeModel"), v.activeModel);
    map.insert(QStringLiteral("keyStatus"), SettingsKeyStatuses::rawValue(v.keyStatus));
    map.insert(QStringLiteral("hasStoredKey"), v.hasStoredKey);
    map.insert(QStringLiteral("maskedKey"), optionalText(v.maskedKey));
    map.insert(QStringLiteral("liveSummary"), optionalText(v.liveSummary));
    map.insert(QStringLiteral("launchAtLogin"), v.platform.launchAtLogin);
    map.insert(QStringLiteral("loginNeedsApproval"), v.platform.loginNeedsApproval);
    map.insert(QStringLiteral("karabinerPresent"), v.platform.karabinerPresent);
    map.insert(QStringLiteral("fnKeySeen"), v.platform.fnKeySeen);
    map.insert(QStringLiteral("microphone"), optionalText(v.platform.microphone));
    map.insert(QStringLiteral("micAuthorized"), v.platform.micAuthorized);
    map.insert(QStringLiteral("axTrusted"), v.platform.axTrusted);
    map.insert(QStringLiteral("screenRecordingAllowed"), v.platform.screenRecordingAllowed);
    map.insert(QStringLiteral("waylandSession"), v.platform.waylandSession);
    return map;
}

QVariantMap SettingsPane::texts() const
{
    QVariantMap texts = SettingsTexts::forView(m_values);
    texts.insert(QStringLiteral("health"), HealthHeader::failing(m_values));
    texts.insert(QStringLiteral("allSet"), HealthHeader::allSetSentence(m_values));
    texts.insert(QStringLiteral("keyRows"), ShortcutsTab::keyRowsForView(m_values));
    texts.insert(QStringLiteral("shortcuts"), ShortcutsTab::itemsForView(m_values));
    return texts;
}

QString SettingsPane::accountFullName() const
{
    return SettingsStore::accountFullName();
}

QString SettingsPane::storedUserName() const
{
    return SettingsStore().userName();
}

void SettingsPane::setUserName(const QString& name)
{
    if (!m_options.isPreview)
        SettingsStore().setUserName(name);
}

void SettingsPane::deleteAllHistory()
{
    if (!m_options.isPreview)
        emit deleteAllHistoryRequested();
}

QStringList SettingsPane::blockedNames() const
{
    return ContextHintsStore::blocked();
}

void SettingsPane::unblock(const QString& name)
{
    if (!m_options.isPreview)
        ContextHintsStore::unblock(name);
}

QString SettingsPane::cueResource(const QString& cue)
{
    // The hands-free cue is the lock sound.
    static const std::pair<const char*, const char*> files[] = { { "start", "start" },
        { "stop", "stop" }, { "handsFree", "lock" }, { "error", "error" } };
    for (const auto& [name, file] : files)
        if (cue == QLatin1String(name))
            return QStringLiteral(":/earcons/") + QLatin1String(file) + QStringLiteral(".wav");
    return {};
}

void SettingsPane::playCue(const QString& cue)
{
    const QString resource = cueResource(cue);
    if (m_options.isPreview || resource.isEmpty() || !QFile::exists(resource))
        return;
    // Through the cues' own player, as a dictation plays them.
    CuePlayer::current()->play(EarconPlayer::load(resource));
}

QVariantMap SettingsPane::meetingSettings() const
{
    const SettingsStore store;
    return { { QStringLiteral("offers"), store.meetingSuggestions() },
        { QStringLiteral("notepad"), store.meetingOpensNotepad() },
        { QStringLiteral("language"), store.meetingNotesLanguage().value_or(QString()) },
        { QStringLiteral("live"), store.meetingLiveTranscript() } };
}

void SettingsPane::setMeetingSetting(const QString& name, const QVariant& value)
{
    if (m_options.isPreview)
        return;
    const SettingsStore store;
    if (name == u"offers")
        store.setMeetingSuggestions(value.toBool());
    else if (name == u"notepad")
        store.setMeetingOpensNotepad(value.toBool());
    else if (name == u"language")
        store.setMeetingNotesLanguage(value.toString());
    else if (name == u"live")
        store.setMeetingLiveTranscript(value.toBool());
}

void SettingsPane::setCalendarAccess(const QString& access)
{
    if (access == m_calendarAccess)
        return;
    m_calendarAccess = access;
    emit calendarAccessChanged();
}

void SettingsPane::setCalendarEnabled(bool on)
{
    if (m_options.isPreview)
        return;
    changeCalendar(on);
}

QCoro::Task<> SettingsPane::changeCalendar(bool on)
{
    const SettingsStore store;
    if (!on) {
        store.setMeetingCalendar(false);
        setCalendarAccess(calendarAccessName(false));
        co_return;
    }
    auto source = CalendarSource::current();
    bool granted = source->access() == CalendarSource::Access::granted;
    if (source->access() == CalendarSource::Access::notDetermined) {
        QPointer<SettingsPane> self(this);
        granted = co_await source->requestAccess();
        if (!self)
            co_return;
    }
    store.setMeetingCalendar(granted);
    if (granted)
        setCalendarAccess(QStringLiteral("on"));
    else
        setCalendarAccess(source->access() == CalendarSource::Access::unavailable
                ? QStringLiteral("unavailable")
                : QStringLiteral("denied"));
}

void SettingsPane::openCalendarSettings()
{
    if (!m_options.isPreview)
        SystemSettingsPanes::current()->open(SystemSettingsPanes::Pane::calendars);
}

QVariantList SettingsPane::notesLanguages() const
{
    QVariantList list { QVariantMap {
        { QStringLiteral("title"), QStringLiteral("The meeting's language") },
        { QStringLiteral("value"), QString() } } };
    for (const QString& tag : TranslateLanguages::all())
        list.append(QVariantMap { { QStringLiteral("title"), TranslateLanguages::displayName(tag) },
            { QStringLiteral("value"), tag } });
    return list;
}

QString SettingsPane::versionLine() const
{
    const auto info = ReleaseInfo::current();
    return ReleaseInfo::versionLabel(info.version, info.build, info.channel);
}

void SettingsPane::checkForUpdates()
{
    if (!m_options.isPreview && m_options.canCheckForUpdates)
        emit updateCheckRequested();
}

void SettingsPane::showSetupAgain()
{
    if (!m_options.isPreview)
        emit urlOpenRequested(QUrl(QStringLiteral("lumavertmac://onboarding")));
}

void SettingsPane::fix(const QString& checkId)
{
    for (const HealthHeader::Check& check : HealthHeader::checks(m_values)) {
        if (check.id != checkId || check.ok)
            continue;
        if (check.reveal)
            reveal(*check.reveal);
        else if (check.pane && !m_options.isPreview)
            SystemSettingsPanes::current()->open(*check.pane);
    }
}

void SettingsPane::askScreenPermission()
{
    if (m_options.isPreview)
        return;
    QPointer<SettingsPane> self(this);
    ScreenGrab::current()->askPermission([self](bool) {
        if (self)
            self->refreshPlatformState();
    });
}

bool SettingsPane::set(const QString& field, const QVariant& value)
{
    const bool preview = m_options.isPreview;
    for (const BoolField& candidate : kBoolFields) {
        if (field != QLatin1String(candidate.name))
            continue;
        const bool on = value.toBool();
        if (m_values.*candidate.member == on)
            return true;
        m_values.*candidate.member = on;
        if (!preview) {
            candidate.write(on);
            if (candidate.member == &SettingsValues::liveTranscription)
                m_values.liveSummary = LiveStats().summary();
            // Turned on here, so the desktop's question comes now and not during a request.
            if (candidate.member == &SettingsValues::askSeesScreen && on)
                askScreenPermission();
        }
        changed();
        return true;
    }
    if (field == u"hotkey") {
        const auto key = hotkeyKeyFromRaw(value.toString());
        if (!key)
            return false;
        // Picking the key that stands in for an unheard one stores it.
        if (*key == m_values.hotkey && !m_values.unheardHotkey)
            return true;
        m_values.hotkey = *key;
        m_values.unheardHotkey.reset();
        if (!preview) {
            SettingsStore().setHotkeyKey(*key);
            if (m_options.readPlatform)
                m_values.platform = m_options.readPlatform();
        }
        changed();
        return true;
    }
    if (field == u"quietMusic") {
        const auto music = quietMusicFromRaw(value.toString());
        if (!music)
            return false;
        if (*music == m_values.quietMusic)
            return true;
        m_values.quietMusic = *music;
        if (!preview)
            SettingsStore().setQuietMusic(*music);
        changed();
        return true;
    }
    if (field == u"retentionDays") {
        bool ok = false;
        const int days = value.toInt(&ok);
        if (!ok)
            return false;
        if (days == m_values.retentionDays)
            return true;
        m_values.retentionDays = days;
        if (!preview) {
            SettingsStore().setAudioRetentionDays(days);
            emit audioRetentionChanged(days);
        }
        changed();
        return true;
    }
    if (field == u"launchAtLogin") {
        changeLoginItem(value.toBool());
        return true;
    }
    return false;
}

void SettingsPane::changeLoginItem(bool on)
{
    const bool was = m_values.platform.launchAtLogin;
    m_values.platform.launchAtLogin = on;
    if (was != on)
        changed();
    if (m_options.isPreview)
        return;
    auto item = LoginItem::current();
    if ((item->status() == LoginItem::Status::enabled) == on)
        return;
    tl::expected<void, QString> result;
    if (on) {
        // A development build never starts at login.
        if (!AppIdentity::isDevBuild())
            result = item->registerItem();
    } else {
        result = item->unregisterItem();
    }
    if (!result)
        qCCritical(Log::ui()).noquote() << "launch-at-login toggle failed:" << result.error();
    refreshPlatformState();
    if (m_values.platform.launchAtLogin != on)
        changed();
}

void SettingsPane::refresh(const std::optional<QString>& key)
{
    if (m_options.isPreview || !key)
        return;
    const SettingsStore store;
    const SettingsValues before = m_values;
    for (const KeyRefresh& refresh : kBoolRefreshes)
        if (*key == QLatin1String(refresh.key))
            m_values.*refresh.member = (store.*refresh.read)();
    if (*key == u"hotkeyKey") {
        m_values.readHotkey(store);
        m_values.writingToolsTrigger = store.writingToolsTrigger();
    } else if (*key == u"writingToolsTrigger") {
        m_values.writingToolsTrigger = store.writingToolsTrigger();
    } else if (*key == u"quietMusic") {
        m_values.quietMusic = store.quietMusic();
    } else if (*key == u"writingMode" || *key == u"smartTranscription") {
        const WritingMode mode = store.writingMode();
        if (*key == u"writingMode")
            m_values.writingMode = mode;
        m_values.smartTranscription = mode != WritingMode::exact;
    } else if (*key == u"liveTranscription") {
        m_values.liveTranscription = store.liveTranscription();
        m_values.liveSummary = LiveStats().summary();
    } else if (*key == u"audioRetentionDays") {
        m_values.retentionDays = int(store.audioRetentionDays());
    } else if (*key == u"apiKey") {
        m_values.readStoredKey();
        // A verdict of this window stands; only the resting states follow the keyring.
        if (m_values.keyStatus == SettingsKeyStatus::missing
            || m_values.keyStatus == SettingsKeyStatus::stored)
            m_values.keyStatus
                = m_values.hasStoredKey ? SettingsKeyStatus::stored : SettingsKeyStatus::missing;
    }
    if (m_values != before)
        changed();
}

void SettingsPane::refreshOnAppear()
{
    if (m_options.isPreview)
        return;
    const SettingsValues before = m_values;
    if (m_options.readPlatform)
        m_values.platform = m_options.readPlatform();
    const SettingsStore store;
    m_values.readHotkey(store);
    m_values.doubleTapLock = store.doubleTapLock();
    m_values.tapToToggle = store.tapToToggle();
    m_values.liveSummary = LiveStats().summary();
    if (m_values != before)
        changed();
}

void SettingsPane::refreshPlatformState()
{
    if (m_options.isPreview || !m_options.readPlatform)
        return;
    const auto state = m_options.readPlatform();
    if (state == m_values.platform)
        return;
    m_values.platform = state;
    changed();
}

void SettingsPane::refreshMicrophone()
{
    if (m_options.isPreview || !m_options.readPlatform)
        return;
    const auto name = m_options.readPlatform().microphone;
    if (name == m_values.platform.microphone)
        return;
    m_values.platform.microphone = name;
    changed();
}

void SettingsPane::adoptKeyState(
    SettingsKeyStatus status, bool hasStoredKey, const std::optional<QString>& maskedKey)
{
    if (status == m_values.keyStatus && hasStoredKey == m_values.hasStoredKey
        && maskedKey == m_values.maskedKey)
        return;
    m_values.keyStatus = status;
    m_values.hasStoredKey = hasStoredKey;
    m_values.maskedKey = maskedKey;
    changed();
}

void SettingsPane::setActiveModel(const QString& model)
{
    if (model == m_values.activeModel)
        return;
    m_values.activeModel = model;
    changed();
}

QString SettingsPane::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("General");
    case SettingsTab::dictation:
        return QStringLiteral("Dictation");
    case SettingsTab::meetings:
        return QStringLiteral("Meetings");
    case SettingsTab::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsTab::account:
        return QStringLiteral("Account");
    case SettingsTab::privacy:
        return QStringLiteral("Privacy");
    case SettingsTab::advanced:
        return QStringLiteral("Advanced");
    }
    return {};
}

QString SettingsPane::icon(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("gearshape");
    case SettingsTab::dictation:
        return QStringLiteral("mic");
    case SettingsTab::meetings:
        return QStringLiteral("person.2");
    case SettingsTab::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsTab::account:
        return QStringLiteral("person.crop.circle");
    case SettingsTab::privacy:
        return QStringLiteral("lock");
    case SettingsTab::advanced:
        return QStringLiteral("slider.horizontal.3");
    }
    return {};
}

QVariantList SettingsPane::tabs() const
{
    QVariantList list;
    for (const SettingsTab tab : kAllSettingsTabs)
        list.append(QVariantMap { { QStringLiteral("tab"), rawValue(tab) },
            { QStringLiteral("title"), title(tab) }, { QStringLiteral("icon"), icon(tab) } });
    return list;
}

void SettingsPane::setAdvancedExpanded(bool expanded)
{
    if (m_advancedExpanded == expanded)
        return;
    m_advancedExpanded = expanded;
    emit advancedExpandedChanged();
}

void SettingsPane::setTab(SettingsTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void SettingsPane::setAnchor(const std::optional<QString>& anchor)
{
    if (m_anchor == anchor)
        return;
    m_anchor = anchor;
    // Before the first showing, appear() applies it.
    if (m_appeared)
        applyAnchor(m_anchor);
}

void SettingsPane::applyAnchor(const std::optional<QString>& anchor)
{
    if (!anchor)
        return;
    const auto section = SettingsSections::fromAnchor(anchor);
    if (section == SettingsSection::advanced)
        setAdvancedExpanded(true);
    setTab(SettingsRoute::parse(anchor));
    setLandingSection(section ? SettingsSections::rawValue(*section) : QString());
}

void SettingsPane::setLandingSection(const QString& section)
{
    if (section == m_landingSection)
        return;
    m_landingSection = section;
    emit landingSectionChanged();
}

void SettingsPane::sectionLanded()
{
    setLandingSection({});
}

void SettingsPane::appear()
{
    refreshOnAppear();
    m_appeared = true;
    const bool returning = std::exchange(pendingAppearanceReturn, false);
    if (returning) {
        m_returningToAppearance = true;
        setTab(SettingsTab::general);
        emit tabChanged();
        return;
    }
    applyAnchor(m_anchor);
}

void SettingsPane::selectTab(const QString& tab)
{
    if (const auto chosen = settingsTabFromRaw(tab))
        setTab(*chosen);
}

void SettingsPane::reveal(SettingsSection section)
{
    setTab(SettingsSections::homeTab(section));
    if (section == SettingsSection::advanced)
        setAdvancedExpanded(true);
    setLandingSection(SettingsSections::rawValue(section));
}

void SettingsPane::appearanceReturned()
{
    if (!std::exchange(m_returningToAppearance, false))
        return;
    emit tabChanged();
}

} // namespace lumavert
