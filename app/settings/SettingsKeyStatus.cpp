#include "app/settings/SettingsKeyStatus.h"

namespace lumavert::SettingsKeyStatuses {

QString rawValue(SettingsKeyStatus status)
{
    switch (status) {
    case SettingsKeyStatus::missing:
        return QStringLiteral("missing");
    case SettingsKeyStatus::stored:
        return QStringLiteral("stored");
    case SettingsKeyStatus::validating:
        return QStringLiteral("validating");
    case SettingsKeyStatus::valid:
        return QStringLiteral("valid");
    case SettingsKeyStatus::invalid:
        return QStringLiteral("invalid");
    case SettingsKeyStatus::storedRejected:
        return QStringLiteral("storedRejected");
    case SettingsKeyStatus::saveFailed:
        return QStringLiteral("saveFailed");
    case SettingsKeyStatus::savedOffline:
        return QStringLiteral("savedOffline");
    case SettingsKeyStatus::unreachable:
        return QStringLiteral("unreachable");
    }
    return {};
}

QString sentence(SettingsKeyStatus status, bool hasStoredKey, const QString& model)
{
    switch (status) {
    case SettingsKeyStatus::missing:
        return QStringLiteral("Add a key to start dictating.");
    case SettingsKeyStatus::stored:
        return QStringLiteral("Saved in your keyring.");
    case SettingsKeyStatus::validating:
        return QStringLiteral("Checking…");
    case SettingsKeyStatus::valid:
        return QStringLiteral("Connected · ") + model;
    case SettingsKeyStatus::invalid:
        return hasStoredKey ? QStringLiteral("That key didn't work. Your old key still works.")
                            : QStringLiteral("That key didn't work. Copy it again.");
    case SettingsKeyStatus::storedRejected:
        return QStringLiteral("Your key stopped working. Paste a new one.");
    case SettingsKeyStatus::saveFailed:
        return QStringLiteral("The key works but wasn't saved. Try again.");
    case SettingsKeyStatus::savedOffline:
        return QStringLiteral("You're offline. Key saved; we'll check it later.");
    case SettingsKeyStatus::unreachable:
        return QStringLiteral("No internet. Try again.");
    }
    return {};
}

QString icon(SettingsKeyStatus status)
{
    switch (status) {
    case SettingsKeyStatus::missing:
        return QStringLiteral("key");
    case SettingsKeyStatus::stored:
        return QStringLiteral("checkmark.circle");
    case SettingsKeyStatus::validating:
        return {};
    case SettingsKeyStatus::valid:
        return QStringLiteral("checkmark.circle.fill");
    case SettingsKeyStatus::invalid:
    case SettingsKeyStatus::storedRejected:
    case SettingsKeyStatus::saveFailed:
        return QStringLiteral("xmark.circle.fill");
    case SettingsKeyStatus::savedOffline:
    case SettingsKeyStatus::unreachable:
        return QStringLiteral("wifi.exclamationmark");
    }
    return {};
}

QString iconTone(SettingsKeyStatus status)
{
    switch (status) {
    case SettingsKeyStatus::valid:
        return QStringLiteral("success");
    case SettingsKeyStatus::invalid:
    case SettingsKeyStatus::storedRejected:
    case SettingsKeyStatus::saveFailed:
        return QStringLiteral("danger");
    case SettingsKeyStatus::savedOffline:
    case SettingsKeyStatus::unreachable:
        return QStringLiteral("warning");
    default:
        return QStringLiteral("ink2");
    }
}

QString sentenceTone(SettingsKeyStatus status)
{
    switch (status) {
    case SettingsKeyStatus::valid:
        return QStringLiteral("ink");
    case SettingsKeyStatus::invalid:
    case SettingsKeyStatus::storedRejected:
    case SettingsKeyStatus::saveFailed:
        return QStringLiteral("danger");
    default:
        return QStringLiteral("ink2");
    }
}

} // namespace lumavert::SettingsKeyStatuses
