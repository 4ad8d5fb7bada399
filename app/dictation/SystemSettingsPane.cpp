#include "app/dictation/SystemSettingsPane.h"

#include <QProcess>
#include <QStandardPaths>

namespace lumavert::SystemSettingsPane {
namespace {

QList<QStringList> candidates(Pane pane)
{
    switch (pane) {
    case Pane::microphone:
        return { { QStringLiteral("gnome-control-center"), QStringLiteral("sound") },
            { QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio") },
            { QStringLiteral("pavucontrol"), QStringLiteral("--tab=4") } };
    case Pane::accessibility:
        return { { QStringLiteral("gnome-control-center"), QStringLiteral("universal-access") },
            { QStringLiteral("systemsettings"), QStringLiteral("kcm_access") } };
    case Pane::screenCapture:
        // Screen capture needs no permission on X11: there is no page to open.
        return {};
    }
    return {};
}

} // namespace

std::optional<QStringList> command(Pane pane, const FindProgram& find)
{
    for (QStringList candidate : candidates(pane)) {
        const QString path = find(candidate.first());
        if (path.isEmpty())
            continue;
        candidate.first() = path;
        return candidate;
    }
    return std::nullopt;
}

bool open(Pane pane)
{
    const auto chosen
        = command(pane, [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!chosen)
        return false;
    return QProcess::startDetached(chosen->first(), chosen->mid(1));
}

} // namespace lumavert::SystemSettingsPane
