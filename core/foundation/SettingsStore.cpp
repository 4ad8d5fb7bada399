#include "core/foundation/SettingsStore.h"

#include "core/foundation/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QHostAddress>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <vector>

namespace lumavert {
namespace {

constexpr double kTripWindowSeconds = 86400.0;
constexpr qint64 kTripLimit = 2;

std::shared_ptr<UserDefaults> defaults()
{
    return UserDefaults::standard();
}

bool strictBool(const QString& key, bool fallback)
{
    return defaults()->boolean(key).value_or(fallback);
}

bool lenientBool(const QString& key)
{
    return defaults()->lenientBool(key);
}

std::optional<QString> text(const QString& key)
{
    return defaults()->string(key);
}

template<typename E>
E choice(const QString& key, std::optional<E> (*fromRaw)(const QString&), E fallback)
{
    if (auto raw = defaults()->string(key)) {
        if (auto value = fromRaw(*raw))
            return *value;
    }
    return fallback;
}

QVariant optionalText(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Every element must be a number, else the whole list counts as empty.
QList<double> organizeTrips()
{
    QList<double> trips;
    const auto list = defaults()->array(QStringLiteral("organizeTrips"));
    if (!list)
        return trips;
    for (const QVariant& element : *list) {
        const int type = element.typeId();
        if (type != QMetaType::LongLong && type != QMetaType::Double)
            return {};
        trips.append(element.toDouble());
    }
    return trips;
}

bool isRecent(double trip, double now)
{
    return now - trip < kTripWindowSeconds;
}

double epochSeconds(const QDateTime& time)
{
    return double(time.toMSecsSinceEpoch()) / 1000.0;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString SettingsStore::settingChangedName()
{
    static const QString name = QStringLiteral("ai.lumavert.mac.setting-changed");
    return name;
}

QString SettingsStore::autoDegradedName()
{
    static const QString name = QStringLiteral("ai.lumavert.mac.auto-degraded");
    return name;
}

void SettingsStore::write(const QVariant& value, const QString& key) const
{
    if (value.isValid())
        defaults()->set(key, value);
    else
        defaults()->remove(key);
    NotificationCenter::defaultCenter().post(settingChangedName(), key);
}

#define LUMAVERT_STRICT_BOOL(getter, setter, key, fallback)                                        \
    bool SettingsStore::getter() const                                                             \
    {                                                                                              \
        return strictBool(QStringLiteral(key), fallback);                                          \
    }                                                                                              \
    void SettingsStore::setter(bool on) const                                                      \
    {                                                                                              \
        write(on, QStringLiteral(key));                                                            \
    }

#define LUMAVERT_LENIENT_BOOL(getter, setter, key)                                                 \
    bool SettingsStore::getter() const                                                             \
    {                                                                                              \
        return lenientBool(QStringLiteral(key));                                                   \
    }                                                                                              \
    void SettingsStore::setter(bool on) const                                                      \
    {                                                                                              \
        write(on, QStringLiteral(key));                                                            \
    }

LUMAVERT_LENIENT_BOOL(
    experimentalNoiseHandling, setExperimentalNoiseHandling, "experimentalNoiseHandling")
LUMAVERT_STRICT_BOOL(doubleTapLock, setDoubleTapLock, "doubleTapLock", true)
LUMAVERT_STRICT_BOOL(tapToToggle, setTapToToggle, "tapToToggle", false)
LUMAVERT_LENIENT_BOOL(hasCompletedOnboarding, setHasCompletedOnboarding, "hasCompletedOnboarding")
LUMAVERT_STRICT_BOOL(meetingSuggestions, setMeetingSuggestions, "meetingSuggestions", true)
LUMAVERT_STRICT_BOOL(meetingOpensNotepad, setMeetingOpensNotepad, "meetingOpensNotepad", true)
LUMAVERT_STRICT_BOOL(meetingCalendar, setMeetingCalendar, "meetingCalendar", false)
LUMAVERT_STRICT_BOOL(meetingLiveTranscript, setMeetingLiveTranscript, "meetingLiveTranscript", true)
LUMAVERT_STRICT_BOOL(learnWords, setLearnWords, "learnWords", true)
LUMAVERT_STRICT_BOOL(offlineTyping, setOfflineTyping, "offlineTyping", true)
LUMAVERT_STRICT_BOOL(
    matchConversationStyle, setMatchConversationStyle, "matchConversationStyle", true)
LUMAVERT_LENIENT_BOOL(matchChatLanguage, setMatchChatLanguage, "matchChatLanguage")
LUMAVERT_STRICT_BOOL(organizePrompts, setOrganizePrompts, "organizePrompts", true)
LUMAVERT_STRICT_BOOL(askSeesScreen, setAskSeesScreen, "askSeesScreen", true)
LUMAVERT_STRICT_BOOL(goThereEnabled, setGoThereEnabled, "goThereEnabled", false)
LUMAVERT_STRICT_BOOL(showInScreenShares, setShowInScreenShares, "showInScreenShares", true)
LUMAVERT_STRICT_BOOL(voiceCommands, setVoiceCommands, "voiceCommands", true)
LUMAVERT_STRICT_BOOL(readKeyboardDevices, setReadKeyboardDevices, "readKeyboardDevices", false)
LUMAVERT_STRICT_BOOL(showIdleIndicator, setShowIdleIndicator, "showIdleIndicator", true)
LUMAVERT_STRICT_BOOL(pillShowsTranscript, setPillShowsTranscript, "pillShowsTranscript", true)
LUMAVERT_STRICT_BOOL(soundsEnabled, setSoundsEnabled, "soundsEnabled", true)
LUMAVERT_STRICT_BOOL(transcribeKeepsAudio, setTranscribeKeepsAudio, "transcribeKeepsAudio", true)
LUMAVERT_STRICT_BOOL(liveTranscription, setLiveTranscription, "liveTranscription", true)

#undef LUMAVERT_STRICT_BOOL
#undef LUMAVERT_LENIENT_BOOL

qint64 SettingsStore::audioRetentionDays() const
{
    return defaults()->integer(QStringLiteral("audioRetentionDays")).value_or(7);
}

void SettingsStore::setAudioRetentionDays(qint64 days) const
{
    write(QVariant::fromValue<qint64>(days), QStringLiteral("audioRetentionDays"));
}

std::optional<QString> SettingsStore::meetingNotesLanguage() const
{
    return text(QStringLiteral("meetingNotesLanguage"));
}

void SettingsStore::setMeetingNotesLanguage(const QString& language) const
{
    write(language, QStringLiteral("meetingNotesLanguage"));
}

MeetingCaptionsMode SettingsStore::meetingCaptions() const
{
    return choice(
        QStringLiteral("meetingCaptions"), &meetingCaptionsModeFromRaw, MeetingCaptionsMode::ask);
}

void SettingsStore::setMeetingCaptions(MeetingCaptionsMode mode) const
{
    write(rawValue(mode), QStringLiteral("meetingCaptions"));
}

WritingToolsTrigger SettingsStore::writingToolsTrigger() const
{
    const auto stored = choice(QStringLiteral("writingToolsTrigger"), &writingToolsTriggerFromRaw,
        WritingToolsTrigger::doubleTapRightOption);
    return reconciled(hotkeyKey(), stored);
}

void SettingsStore::setWritingToolsTrigger(WritingToolsTrigger trigger) const
{
    write(rawValue(trigger), QStringLiteral("writingToolsTrigger"));
}

HotkeyKey SettingsStore::hotkeyKey() const
{
    return nearestHeard(storedHotkeyKey());
}

HotkeyKey SettingsStore::storedHotkeyKey() const
{
    // Fn rarely reaches a Linux desktop, so the right Control key is the default here.
    return choice(QStringLiteral("hotkeyKey"), &hotkeyKeyFromRaw, HotkeyKey::rightControl);
}

void SettingsStore::setHotkeyKey(HotkeyKey key) const
{
    write(rawValue(key), QStringLiteral("hotkeyKey"));
}

bool SettingsStore::celebrations() const
{
    return strictBool(QStringLiteral("celebrations"), true);
}

void SettingsStore::setCelebrations(bool on) const
{
    write(on, QStringLiteral("celebrations"));
    if (!on)
        defaults()->set(QStringLiteral("celebrationsBaselined"), false);
}

AISource SettingsStore::aiSource() const
{
    return choice(QStringLiteral("aiSource"), &aiSourceFromRaw, AISource::ownKey);
}

void SettingsStore::setAiSource(AISource source) const
{
    write(rawValue(source), QStringLiteral("aiSource"));
}

QString SettingsStore::userName() const
{
    const QString stored = text(QStringLiteral("userName")).value_or(QString()).trimmed();
    return stored.isEmpty() ? accountFullName() : stored;
}

void SettingsStore::setUserName(const QString& name) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        defaults()->remove(QStringLiteral("userName"));
    else
        write(trimmed, QStringLiteral("userName"));
}

QString SettingsStore::accountFullName()
{
    // getpwuid's one static record is shared by every thread that asks.
    passwd record {};
    passwd* entry = nullptr;
    std::vector<char> buffer(16384);
    while (getpwuid_r(getuid(), &record, buffer.data(), buffer.size(), &entry) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!entry)
        return {};
    // The first field of GECOS is the full name; the rest (room, phones) is not.
    const QString gecos = QString::fromUtf8(entry->pw_gecos ? entry->pw_gecos : "");
    const QString fullName = gecos.section(QLatin1Char(','), 0, 0).trimmed();
    if (!fullName.isEmpty())
        return fullName;
    return QString::fromUtf8(entry->pw_name ? entry->pw_name : "");
}

bool SettingsStore::voiceNoteDefaultOffered() const
{
    return lenientBool(QStringLiteral("voiceNoteDefaultOffered"));
}

void SettingsStore::markVoiceNoteDefaultOffered() const
{
    write(true, QStringLiteral("voiceNoteDefaultOffered"));
}

std::optional<MicMode> SettingsStore::micMode() const
{
    const auto data = defaults()->data(QStringLiteral("micMode"));
    if (!data)
        return std::nullopt;
    return MicMode::decode(*data);
}

void SettingsStore::setMicMode(const MicMode& mode) const
{
    const QByteArray data = mode.encoded();
    write(data.isEmpty() ? QVariant() : QVariant(data), QStringLiteral("micMode"));
}

QuietMusic SettingsStore::quietMusic() const
{
    return choice(QStringLiteral("quietMusic"), &quietMusicFromRaw, QuietMusic::withSpeakers);
}

void SettingsStore::setQuietMusic(QuietMusic value) const
{
    write(rawValue(value), QStringLiteral("quietMusic"));
}

bool SettingsStore::smartCleanupPass() const
{
    return strictBool(QStringLiteral("smartCleanupPass"), false);
}

void SettingsStore::setSmartCleanupPass(bool on) const
{
    if (on)
        defaults()->remove(QStringLiteral("gateTrips"));
    write(on, QStringLiteral("smartCleanupPass"));
}

std::optional<QString> SettingsStore::endpointOverride() const
{
    return text(QStringLiteral("endpointOverride"));
}

void SettingsStore::setEndpointOverride(const std::optional<QString>& endpoint) const
{
    write(optionalText(endpoint), QStringLiteral("endpointOverride"));
}

std::optional<QString> SettingsStore::transcribeModelOverride() const
{
    return text(QStringLiteral("transcribeModelOverride"));
}

void SettingsStore::setTranscribeModelOverride(const std::optional<QString>& model) const
{
    write(optionalText(model), QStringLiteral("transcribeModelOverride"));
}

std::optional<QString> SettingsStore::cleanupModelOverride() const
{
    return text(QStringLiteral("cleanupModelOverride"));
}

void SettingsStore::setCleanupModelOverride(const std::optional<QString>& model) const
{
    write(optionalText(model), QStringLiteral("cleanupModelOverride"));
}

WritingMode SettingsStore::writingMode() const
{
    if (auto raw = text(QStringLiteral("writingMode"))) {
        if (auto mode = writingModeFromRaw(*raw))
            return *mode;
    }
    if (auto legacy = defaults()->boolean(QStringLiteral("smartTranscription")))
        return *legacy ? WritingMode::clean : WritingMode::exact;
    return WritingMode::clean;
}

void SettingsStore::setWritingMode(WritingMode mode) const
{
    write(mode != WritingMode::exact, QStringLiteral("smartTranscription"));
    write(rawValue(mode), QStringLiteral("writingMode"));
}

SettingsStore::FormattingPolicy SettingsStore::formattingPolicy() const
{
    return { writingMode() != WritingMode::exact, smartCleanupPass() };
}

QStringList SettingsStore::micRanking() const
{
    return defaults()->stringArray(QStringLiteral("micRanking")).value_or(QStringList());
}

QMap<QString, QString> SettingsStore::micNames() const
{
    QMap<QString, QString> names;
    const auto stored = defaults()->dictionary(QStringLiteral("micNames"));
    if (!stored)
        return names;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
        names.insert(it.key(), it.value().toString());
    }
    return names;
}

void SettingsStore::setMicRanking(
    const QStringList& ranking, const QMap<QString, QString>& names) const
{
    QVariantMap kept;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (ranking.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    defaults()->set(QStringLiteral("micNames"), kept);
    write(QVariant(QVariantList(ranking.cbegin(), ranking.cend())), QStringLiteral("micRanking"));
}

qint64 SettingsStore::recordOrganizeTrip(const QDateTime& now) const
{
    const double nowSeconds = epochSeconds(now);
    QVariantList kept;
    for (double trip : organizeTrips()) {
        if (isRecent(trip, nowSeconds))
            kept.append(trip);
    }
    kept.append(nowSeconds);
    defaults()->set(QStringLiteral("organizeTrips"), kept);
    return kept.size();
}

bool SettingsStore::organizeTripsExceeded() const
{
    return organizeTripsExceeded(QDateTime::currentDateTimeUtc());
}

bool SettingsStore::organizeTripsExceeded(const QDateTime& now) const
{
    const double nowSeconds = epochSeconds(now);
    qint64 recent = 0;
    for (double trip : organizeTrips()) {
        if (isRecent(trip, nowSeconds))
            ++recent;
    }
    return recent > kTripLimit;
}

GeminiConfig SettingsStore::geminiConfig() const
{
    GeminiConfig config { GeminiConfig::publicEndpoint(),
        QString::fromLatin1(defaultTranscribeModel), QString::fromLatin1(defaultCleanupModel) };
    if (auto endpoint = validatedEndpoint(endpointOverride()))
        config.endpoint = *endpoint;
    // Model names are used as stored, spaces included.
    if (auto model = transcribeModelOverride(); model && !model->isEmpty())
        config.transcribeModel = *model;
    if (auto model = cleanupModelOverride(); model && !model->isEmpty())
        config.cleanupModel = *model;
    return config;
}

std::optional<QUrl> SettingsStore::validatedEndpoint(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    if (scheme == QLatin1String("https"))
        return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(host))
        return url;
    return std::nullopt;
}

} // namespace lumavert
