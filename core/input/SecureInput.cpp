#include "core/input/SecureInput.h"

#include "platform/KeyboardGrab.h"
#include "platform/Workspace.h"

namespace lumavert {

bool SecureInput::isActive()
{
    return KeyboardGrab::current()->heldElsewhere();
}

std::optional<SecureInput::Holder> SecureInput::holder()
{
    const std::optional<qint32> pid = KeyboardGrab::current()->holderProcess();
    if (!pid || *pid == 0)
        return std::nullopt;
    return Holder { *pid, processName(*pid).value_or(QStringLiteral("another app")) };
}

QString SecureInput::advice(const QString& holderName)
{
    const QString lower = holderName.toLower();
    if (lower.contains(QLatin1String("loginwindow")))
        return QStringLiteral("Lock your screen and unlock it to clear this.");
    if (lower.contains(QLatin1String("terminal")) || lower.contains(QLatin1String("iterm")))
        return QStringLiteral("Turn off Secure Keyboard Entry in ") + holderName
            + QStringLiteral("'s menu.");
    return QStringLiteral("Click out of any password field in ") + holderName + QLatin1Char('.');
}

std::optional<QString> SecureInput::processName(qint32 pid)
{
    QByteArray raw = Workspace::current()->processName(pid);
    const qsizetype zero = raw.indexOf('\0');
    if (zero >= 0)
        raw.truncate(zero);
    // Invalid sequences become replacement characters.
    const QString name = QString::fromUtf8(raw);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace lumavert
