#pragma once

#include "platform/DefaultAppRegistry.h"

#include <QMap>
#include <QSet>
#include <QStringList>

namespace lumavert {

// Default applications kept in memory. A test lists the known types, the installed
// applications and the types the desktop refuses to change; every change is recorded.
class FakeDefaultAppRegistry final : public DefaultAppRegistry
{
public:
    struct Change
    {
        QString type;
        QString desktopId;
        bool operator==(const Change&) const = default;
    };

    QMap<QString, QString> typesByExtension;
    // Types known beyond those of the extensions.
    QSet<QString> otherTypes;
    QMap<QString, QString> defaults;
    // Desktop id → Name=.
    QMap<QString, QString> installed;
    QSet<QString> refused;
    bool canBecome = true;
    std::vector<Change> changes;

    std::optional<QString> voiceNoteType(const QString& extension) override
    {
        const auto found = typesByExtension.constFind(extension);
        return found == typesByExtension.cend() ? std::nullopt : std::optional(*found);
    }
    bool knowsType(const QString& type) override
    {
        return otherTypes.contains(type) || typesByExtension.values().contains(type);
    }
    std::optional<QString> defaultApplication(const QString& type) override
    {
        const auto found = defaults.constFind(type);
        return found == defaults.cend() ? std::nullopt : std::optional(*found);
    }
    QCoro::Task<tl::expected<void, QString>> setDefaultApplication(
        QString type, QString desktopId) override
    {
        changes.push_back({ type, desktopId });
        if (refused.contains(type))
            co_return tl::make_unexpected(QStringLiteral("refused"));
        defaults.insert(type, desktopId);
        co_return tl::expected<void, QString> {};
    }
    std::optional<QString> applicationName(const QString& desktopId) override
    {
        const auto found = installed.constFind(desktopId);
        return found == installed.cend() ? std::nullopt : std::optional(*found);
    }
    bool canBecomeDefault() override { return canBecome; }
};

} // namespace lumavert
