#pragma once

#include "platform/LoginItem.h"

namespace lumavert {

// The login item as an XDG autostart entry: a desktop file in the user's autostart folder that
// the desktop runs at login.
class XdgAutostartLoginItem final : public LoginItem
{
public:
    // Empty folder: $XDG_CONFIG_HOME/autostart; empty executable: this program.
    explicit XdgAutostartLoginItem(QString autostartFolder = {}, QString executable = {});

    Status status() override;
    tl::expected<void, QString> registerItem() override;
    tl::expected<void, QString> unregisterItem() override;

    QString entryPath() const;
    // The Exec value for `program` started with `argument`, quoted and escaped as desktop
    // entries require.
    static QString execLine(const QString& program, const QString& argument);

    static constexpr const char* entryName = "ai.lumavert.mac.desktop";

private:
    QString m_folder;
    QString m_executable;
};

} // namespace lumavert
