#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// Whether secure keyboard entry is on, who holds it and what the user can do about it. Linux
// has no such state: it is never on and nobody holds it, and password fields are refused by the
// inserter instead. All calls are synchronous and may be made from any thread.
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
