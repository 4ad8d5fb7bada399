#include "base/Log.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/meetings/TranscriptFiles.h"
#include "platform/DefaultAppRegistry.h"
#include "platform/UserDefaults.h"

#include <algorithm>

namespace lumavert::TranscriptFiles {
namespace {

const QString ownId = QString::fromLatin1(DefaultAppRegistry::ownDesktopId);

void announceChange()
{
    NotificationCenter::defaultCenter().post(
        SettingsStore::settingChangedName(), voiceNoteDefaultObject);
}

// The kept opener while it is still installed.
std::optional<QString> installedPreviousApp(DefaultAppRegistry& registry)
{
    const auto id = UserDefaults::standard()->string(previousAppKey);
    if (!id || id->isEmpty() || !registry.applicationName(*id))
        return std::nullopt;
    return id;
}

} // namespace

QStringList voiceNoteTypes()
{
    const auto registry = DefaultAppRegistry::current();
    QStringList types;
    for (const char* extension : { "opus", "ogg", "oga" }) {
        const auto type = registry->voiceNoteType(QString::fromLatin1(extension));
        if (type && !type->isEmpty() && !types.contains(*type))
            types.append(*type);
    }
    // Generic Ogg audio, whatever the extensions above were given.
    const QString ogg = QStringLiteral("audio/ogg");
    if (!types.contains(ogg) && registry->knowsType(ogg))
        types.append(ogg);
    return types;
}

bool isDefaultOpener(const QString& type)
{
    return DefaultAppRegistry::current()->defaultApplication(type) == ownId;
}

bool isVoiceNoteDefault()
{
    const QStringList types = voiceNoteTypes();
    return std::all_of(types.cbegin(), types.cend(), isDefaultOpener);
}

bool canBecomeVoiceNoteDefault()
{
    return DefaultAppRegistry::current()->canBecomeDefault();
}

QCoro::Task<bool> makeVoiceNoteDefault()
{
    SettingsStore().markVoiceNoteDefaultOffered();
    const auto registry = DefaultAppRegistry::current();
    const QStringList types = voiceNoteTypes();
    if (!types.isEmpty()) {
        const auto before = registry->defaultApplication(types.first());
        if (before && !before->isEmpty() && *before != ownId)
            UserDefaults::standard()->set(previousAppKey, *before);
    }
    bool allDone = true;
    for (const QString& type : types) {
        const auto claimed = co_await registry->setDefaultApplication(type, ownId);
        if (!claimed) {
            qCCritical(Log::session(), "voice note default for %s: %s", qUtf8Printable(type),
                qUtf8Printable(claimed.error()));
            allDone = false;
        }
    }
    announceChange();
    co_return allDone&& isVoiceNoteDefault();
}

QCoro::Task<> restoreVoiceNoteDefault()
{
    const auto registry = DefaultAppRegistry::current();
    const auto previous = installedPreviousApp(*registry);
    if (!previous)
        co_return;
    for (const QString& type : voiceNoteTypes())
        co_await registry->setDefaultApplication(type, *previous);
    announceChange();
}

std::optional<QString> previousAppName()
{
    const auto id = UserDefaults::standard()->string(previousAppKey);
    if (!id || id->isEmpty())
        return std::nullopt;
    if (const auto name = DefaultAppRegistry::current()->applicationName(*id))
        return name;
    // Removed since: its id without the suffix still tells the user which one it was.
    QString bare = *id;
    if (bare.endsWith(QStringLiteral(".desktop")))
        bare.chop(8);
    return bare;
}

bool shouldOfferDefault()
{
    return !SettingsStore().voiceNoteDefaultOffered() && !isVoiceNoteDefault()
        && canBecomeVoiceNoteDefault() && KeychainStore::apiKey().has_value();
}

} // namespace lumavert::TranscriptFiles
