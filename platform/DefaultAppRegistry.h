#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

namespace lumavert {

// Which application the desktop opens a kind of file with. Kinds are MIME types and
// applications their desktop-file ids ("org.gnome.Totem.desktop").
class DefaultAppRegistry
{
public:
    // This application's own desktop-file id.
    static constexpr const char* ownDesktopId = "ai.lumavert.mac.desktop";

    virtual ~DefaultAppRegistry() = default;

    // The MIME type the desktop gives a received voice note (Ogg Opus audio) saved with this
    // extension; none when it knows none.
    virtual std::optional<QString> voiceNoteType(const QString& extension) = 0;
    // Whether the desktop knows the MIME type at all.
    virtual bool knowsType(const QString& type) = 0;
    // The desktop id of the application that opens `type`; none when no application does.
    virtual std::optional<QString> defaultApplication(const QString& type) = 0;
    // Makes `desktopId` the application that opens `type`; the reason when the desktop refuses.
    virtual QCoro::Task<tl::expected<void, QString>> setDefaultApplication(
        QString type, QString desktopId)
        = 0;
    // The display name (Name=) of an installed application; none when it is not installed.
    virtual std::optional<QString> applicationName(const QString& desktopId) = 0;
    // Whether the desktop can hand files to this application at all: its desktop file is
    // installed where the desktop looks, and it does not run from a bundle mounted for the run.
    virtual bool canBecomeDefault() = 0;

    // The process's backend, installed at start-up; one that knows no types until then.
    static std::shared_ptr<DefaultAppRegistry> current();
    static void install(std::shared_ptr<DefaultAppRegistry> registry);
};

} // namespace lumavert
