#include "core/finishing/ContextHintsStore.h"

#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"

namespace lumavert {
namespace {

const QString enabledKey = QStringLiteral("contextHintsEnabled");
const QString oldEnabledKey = QStringLiteral("windowHintsEnabled");
const QString blockedKey = QStringLiteral("contextHintsBlocked");

void store(const QString& key, const QVariant& value)
{
    UserDefaults::standard()->set(key, value);
    NotificationCenter::defaultCenter().post(SettingsStore::settingChangedName(), key);
}

} // namespace

bool ContextHintsStore::enabled()
{
    const auto defaults = UserDefaults::standard();
    if (const auto value = defaults->boolean(enabledKey))
        return *value;
    if (const auto value = defaults->boolean(oldEnabledKey))
        return *value;
    return true;
}

void ContextHintsStore::setEnabled(bool enabled)
{
    store(enabledKey, enabled);
}

QStringList ContextHintsStore::blocked()
{
    return UserDefaults::standard()->stringArray(blockedKey).value_or(QStringList {});
}

void ContextHintsStore::block(const QString& term)
{
    QStringList terms = blocked();
    for (const QString& stored : terms) {
        if (stored.compare(term, Qt::CaseInsensitive) == 0)
            return;
    }
    terms.append(term);
    store(blockedKey, terms);
}

void ContextHintsStore::unblock(const QString& term)
{
    QStringList terms = blocked();
    terms.removeIf(
        [&](const QString& stored) { return stored.compare(term, Qt::CaseInsensitive) == 0; });
    store(blockedKey, terms);
}

} // namespace lumavert
