#include "tests/app/wayland/WaylandWhole.h"

#include "platform/linux/AtspiWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <optional>

namespace lumavert::test {

QStringList shownWindowsStates(qint64 pid, const QString& role)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid) });
    if (!search.waitForFinished(5000))
        return {};
    QStringList states;
    for (const QString& window :
        QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        QProcess properties;
        properties.start(QStringLiteral("xprop"),
            { QStringLiteral("-id"), window, QStringLiteral("WM_WINDOW_ROLE"),
                QStringLiteral("_NET_WM_STATE") });
        if (!properties.waitForFinished(5000))
            continue;
        const QString text = QString::fromLatin1(properties.readAllStandardOutput());
        if (text.contains(QLatin1Char('"') + role + QLatin1Char('"')))
            states << text.section(QStringLiteral("_NET_WM_STATE"), 1);
    }
    return states;
}

bool becomesFront(qint64 pid, int timeoutMs)
{
    AtspiWorkspace atspi(nullptr);
    return spinUntil(
        [&] {
            const std::optional<Workspace::RunningApplication> front = atspi.frontmostApplication();
            return front && front->processIdentifier == qint32(pid);
        },
        timeoutMs);
}

} // namespace lumavert::test
