#pragma once

#include "platform/SystemSettingsPanes.h"

#include <QStringList>

#include <functional>

namespace lumavert {

// The desktop's settings pages, each opened by one fixed command of the running desktop's
// settings program (GNOME's or KDE's). Nothing of the command comes from outside; a page the
// desktop lacks, or a program that is not installed, opens nothing.
class DesktopSettingsPanes final : public SystemSettingsPanes
{
public:
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

    // Empty desktop: $XDG_CURRENT_DESKTOP. No launcher: started detached when the program is
    // on the path.
    explicit DesktopSettingsPanes(QString desktop = {}, Launcher launch = {});

    bool canOpen(Pane pane) override;
    bool open(Pane pane) override;

    // The program and its arguments for the pane on that desktop; empty when there is none.
    static QStringList command(const QString& desktop, Pane pane);

private:
    QString m_desktop;
    Launcher m_launch;
};

} // namespace lumavert
