#pragma once

#include "platform/FileDialogs.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>

namespace lumavert {

// The desktop portal's FileChooser, which sandboxes and every desktop answer alike; where no
// portal answers, the fallback's dialogs.
class PortalFileDialogs final : public FileDialogs
{
public:
    explicit PortalFileDialogs(
        std::shared_ptr<FileDialogs> fallback, QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<std::optional<QString>> openFile(
        QString title, std::vector<Filter> filters) override;
    // Several files, each filter's patterns in both cases, and "All files" last.
    QCoro::Task<QStringList> openFiles(OpenRequest request) override;
    QCoro::Task<std::optional<QString>> saveFile(
        QString title, QString proposedName, std::vector<Filter> filters) override;

private:
    // Outer none: no portal answered the call.
    QCoro::Task<std::optional<std::optional<QString>>> ask(
        QString method, QString title, QVariantMap options);
    // The local files chosen; none when no portal answered the call.
    QCoro::Task<std::optional<QStringList>> askFiles(
        QString method, QString title, QVariantMap options, QString parent = {});

    std::shared_ptr<FileDialogs> m_fallback;
    QDBusConnection m_bus;
};

} // namespace lumavert
