#include "core/input/SecureInput.h"

#include "platform/SecureEventInput.h"

#include <limits>

namespace lumavert {

bool SecureInput::isActive()
{
    return SecureEventInput::current()->isEnabled();
}

std::optional<SecureInput::Holder> SecureInput::holder()
{
    const auto holders = SecureEventInput::current()->consoleUserHolders();
    if (!holders)
        return std::nullopt;
    for (const qint64 pid : *holders) {
        if (pid == 0 || pid < std::numeric_limits<qint32>::min()
            || pid > std::numeric_limits<qint32>::max())
            continue;
        const auto name = processName(qint32(pid));
        return Holder { qint32(pid), name.value_or(QStringLiteral("another app")) };
    }
    return std::nullopt;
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
    QByteArray raw = SecureEventInput::current()->processName(pid);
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
