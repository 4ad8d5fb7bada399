#include "tests/app/wayland/WaylandWhole.h"

#include "platform/linux/AtspiWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QProcess>

#include <optional>

namespace lumavert::test {

namespace {

// What the program printed, or nothing when it failed or hung.
std::optional<QString> outputOf(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLatin1(process.readAllStandardOutput());
}

} // namespace

QStringList shownWindows(qint64 pid, const QString& role)
{
    const std::optional<QString> found = outputOf(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
            QString::number(pid) });
    QStringList windows;
    for (const QString& window : found.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<QString> text = outputOf(QStringLiteral("xprop"),
            { QStringLiteral("-id"), window, QStringLiteral("WM_WINDOW_ROLE") });
        if (text && text->contains(QLatin1Char('"') + role + QLatin1Char('"')))
            windows << window;
    }
    return windows;
}

QStringList shownWindowsStates(qint64 pid, const QString& role)
{
    QStringList states;
    for (const QString& window : shownWindows(pid, role)) {
        if (const std::optional<QString> text = outputOf(QStringLiteral("xprop"),
                { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE") }))
            states << text->section(QStringLiteral("_NET_WM_STATE"), 1);
    }
    return states;
}

std::optional<QRect> windowFrame(const QString& window)
{
    const std::optional<QString> text
        = outputOf(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window });
    if (!text)
        return std::nullopt;
    // The lines "  Absolute upper-left X:  230", "  Width: 820" and so on.
    const auto value = [&](QLatin1String name) -> std::optional<int> {
        const qsizetype at = text->indexOf(name);
        if (at < 0)
            return std::nullopt;
        bool ok = false;
        const int number = text->mid(at + name.size()).section(u'\n', 0, 0).trimmed().toInt(&ok);
        return ok ? std::optional<int>(number) : std::nullopt;
    };
    const auto x = value(QLatin1String("Absolute upper-left X:"));
    const auto y = value(QLatin1String("Absolute upper-left Y:"));
    const auto width = value(QLatin1String("Width:"));
    const auto height = value(QLatin1String("Height:"));
    if (!x || !y || !width || !height)
        return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::optional<QRect> overlayFrame(qint64 pid, const QString& title)
{
    for (const QString& window : shownWindows(pid, QStringLiteral("ai.lumavert.overlay"))) {
        const std::optional<QString> name = outputOf(
            QStringLiteral("xprop"), { QStringLiteral("-id"), window, QStringLiteral("WM_NAME") });
        if (name && name->contains(QLatin1Char('"') + title + QLatin1Char('"')))
            return windowFrame(window);
    }
    return std::nullopt;
}

QString inputFocusWindow()
{
    return outputOf(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") })
        .value_or(QString())
        .trimmed();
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
