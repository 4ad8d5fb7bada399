#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Whether secure keyboard entry is on, who holds it and what the user can do about it. On the
// desktop it is another program holding the whole keyboard (KeyboardGrab); a focused password
// field is refused by the inserter instead. All calls are synchronous and may be made from any
// thread.
struct SecureInput
{
    struct Holder
    {
        qint32 pid = 0;
        QString name;
        bool operator==(const Holder&) const = default;
    };

    static bool isActive();
    static std::optional<Holder> holder();
    static QString advice(const QString& holderName);
    static std::optional<QString> processName(qint32 pid);
};

} // namespace lumavert
