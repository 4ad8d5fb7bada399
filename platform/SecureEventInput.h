#pragma once

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

// The platform's secure keyboard entry: a state one process switches on (a password field, a
// terminal's secure keyboard option, the login window) that keeps other programs from seeing
// keystrokes. X11 has no such state: the Linux backend reports it off and held by nobody.
class SecureEventInput
{
public:
    virtual ~SecureEventInput() = default;

    virtual bool isEnabled() = 0;
    // For each console user in the platform's order, the process holding secure input as
    // recorded for that user (0 for none); nothing when the users cannot be read.
    virtual std::optional<std::vector<qint64>> consoleUserHolders() = 0;
    // The process's short name as the platform reports it, raw bytes; empty when unknown.
    virtual QByteArray processName(qint32 pid) = 0;

    // The process's backend, installed at start-up; until then one that reports secure input
    // off and knows no names.
    static std::shared_ptr<SecureEventInput> current();
    static void install(std::shared_ptr<SecureEventInput> input);
};

} // namespace lumavert
