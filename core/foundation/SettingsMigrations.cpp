#include "core/foundation/SettingsMigrations.h"

#include "base/Log.h"
#include "core/foundation/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumavert {
namespace {

int gateTripCount(const UserDefaults& defaults)
{
    const auto list = defaults.array(QStringLiteral("gateTrips"));
    if (!list)
        return 0;
    for (const QVariant& element : *list) {
        if (element.typeId() != QMetaType::QDateTime)
            return 0;
    }
    return int(list->size());
}

} // namespace

namespace FormattingSettingsMigration {

void runAll(UserDefaults& defaults)
{
    migrateSmartFormatting(defaults);
    migrateWritingMode(defaults);
    applyStylesDefault(defaults);
}

void migrateSmartFormatting(UserDefaults& defaults)
{
    if (defaults.lenientBool(QStringLiteral("didMigrateSmartFormattingKeys")))
        return;
    const std::optional<bool> smartFormatting = defaults.boolean(QStringLiteral("smartFormatting"));
    const int gateTrips = gateTripCount(defaults);

    if (!smartFormatting || *smartFormatting) {
        defaults.set(QStringLiteral("smartTranscription"), true);
        defaults.set(QStringLiteral("smartCleanupPass"), false);
        qCInfo(Log::session(), "formatting migration: %s → native smart",
            smartFormatting ? "smart-on" : "default");
    } else if (gateTrips < 3) {
        defaults.set(QStringLiteral("smartTranscription"), false);
        defaults.set(QStringLiteral("smartCleanupPass"), false);
        qCInfo(Log::session(), "formatting migration: deliberate verbatim user preserved");
    } else {
        // Formatting had been switched off automatically, not by the user: restore it.
        defaults.set(QStringLiteral("smartTranscription"), true);
        defaults.set(QStringLiteral("smartCleanupPass"), false);
        defaults.remove(QStringLiteral("gateTrips"));
        defaults.set(QStringLiteral("shouldAnnounceSmartRestored"), true);
        qCInfo(Log::session(),
            "formatting migration: auto-degraded user → native smart, trips cleared");
    }
    defaults.remove(QStringLiteral("smartFormatting"));
    defaults.set(QStringLiteral("didMigrateSmartFormattingKeys"), true);
}

void migrateWritingMode(UserDefaults& defaults)
{
    if (defaults.lenientBool(QStringLiteral("didMigrateWritingMode")))
        return;
    if (defaults.string(QStringLiteral("writingMode"))) {
        defaults.set(QStringLiteral("didMigrateWritingMode"), true);
        return;
    }
    const std::optional<bool> smart = defaults.boolean(QStringLiteral("smartTranscription"));
    const WritingMode mode = smart && !*smart ? WritingMode::exact : WritingMode::clean;
    defaults.set(QStringLiteral("writingMode"), rawValue(mode));
    if (mode == WritingMode::exact && defaults.lenientBool(QStringLiteral("smartCleanupPass")))
        defaults.set(QStringLiteral("shouldAnnounceExactWords"), true);
    qCInfo(Log::session(), "writing mode migration: %s", qUtf8Printable(rawValue(mode)));
    defaults.set(QStringLiteral("didMigrateWritingMode"), true);
}

void applyStylesDefault(UserDefaults& defaults)
{
    if (defaults.lenientBool(QStringLiteral("didApplyStylesDefault")))
        return;
    if (!defaults.lenientBool(QStringLiteral("hasCompletedOnboarding"))) {
        defaults.set(QStringLiteral("smartCleanupPass"), true);
        qCInfo(Log::session(), "styles default: on for a new install");
    }
    defaults.set(QStringLiteral("didApplyStylesDefault"), true);
}

} // namespace FormattingSettingsMigration

namespace AboutMeMigration {
namespace {

struct Profile
{
    QString name;
    QString signOff;
    QString role;
    QString company;
    QString email;
    QString phone;
    QString address;
    QString website;
    QStringList notes;
};

// Every member is required and must have its type, as the old profile was written.
std::optional<Profile> decodeProfile(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Profile profile;
    const std::pair<const char*, QString*> texts[] = {
        { "name", &profile.name },
        { "signOff", &profile.signOff },
        { "role", &profile.role },
        { "company", &profile.company },
        { "email", &profile.email },
        { "phone", &profile.phone },
        { "address", &profile.address },
        { "website", &profile.website },
    };
    for (const auto& [key, field] : texts) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isArray())
        return std::nullopt;
    for (const QJsonValue& note : notes.toArray()) {
        if (!note.isString())
            return std::nullopt;
        profile.notes.append(note.toString());
    }
    return profile;
}

QString aboutMeText(const Profile& profile)
{
    const QString role = profile.role.trimmed();
    const QString company = profile.company.trimmed();
    QStringList lines;
    if (!role.isEmpty() && !company.isEmpty())
        lines.append(role + QStringLiteral(" at ") + company);
    else if (!role.isEmpty() || !company.isEmpty())
        lines.append(role.isEmpty() ? company : role);
    for (const QString& note : profile.notes) {
        const QString trimmed = note.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void run(UserDefaults& defaults, const SnippetSaver& saveSnippet)
{
    defaults.remove(QStringLiteral("toneProfiles"));
    defaults.remove(QStringLiteral("toneLearningEnabled"));

    const auto data = defaults.data(QStringLiteral("aboutMe"));
    if (!data)
        return;
    const auto profile = decodeProfile(*data);
    if (!profile) {
        defaults.remove(QStringLiteral("aboutMe"));
        return;
    }

    if (!profile->name.trimmed().isEmpty() && !defaults.string(QStringLiteral("userName")))
        SettingsStore().setUserName(profile->name);

    const std::pair<QString, QString> snippets[] = {
        { QStringLiteral("my email"), profile->email },
        { QStringLiteral("my phone"), profile->phone },
        { QStringLiteral("my address"), profile->address },
        { QStringLiteral("my website"), profile->website },
        { QStringLiteral("my signature"), profile->signOff },
        { QStringLiteral("about me"), aboutMeText(*profile) },
    };
    for (const auto& [trigger, value] : snippets) {
        // A refused snippet (its trigger taken, say) is skipped; the others still go in.
        if (!value.trimmed().isEmpty() && saveSnippet)
            saveSnippet(trigger, value);
    }
    defaults.remove(QStringLiteral("aboutMe"));
}

} // namespace AboutMeMigration
} // namespace lumavert
