#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

namespace lumavert {

// The microphone choice: the system's default input, or one device by its unique identifier.
// Coded as an object with one member: {"automatic":{}} or {"fixed":{"uid":…,"name":…}}.
struct MicMode
{
    struct Automatic
    {
        bool operator==(const Automatic&) const = default;
    };
    struct Fixed
    {
        QString uid;
        QString name;
        bool operator==(const Fixed&) const = default;
    };

    std::variant<Automatic, Fixed> value;

    static MicMode automatic() { return MicMode { Automatic {} }; }
    static MicMode fixed(QString uid, QString name)
    {
        return MicMode { Fixed { std::move(uid), std::move(name) } };
    }

    bool isAutomatic() const { return std::holds_alternative<Automatic>(value); }
    const Fixed* fixedDevice() const { return std::get_if<Fixed>(&value); }

    QJsonObject toJson() const;
    // Nothing unless the object has exactly one known member of the right shape.
    static std::optional<MicMode> fromJson(const QJsonObject& object);
    // Compact JSON text, as stored under "micMode".
    QByteArray encoded() const;
    static std::optional<MicMode> decode(const QByteArray& data);

    bool operator==(const MicMode&) const = default;
};

} // namespace lumavert
