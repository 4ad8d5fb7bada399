#include "platform/linux/ProcSecureEventInput.h"

#include <QFile>

namespace lumavert {

QByteArray ProcSecureEventInput::processName(qint32 pid)
{
    if (pid <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

} // namespace lumavert
