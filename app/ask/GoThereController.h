#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// Puts a prepared chat message into the person's chat in another application and sends it.
// The voice agent's chat driver is the real one.
class MessageSender
{
public:
    // A chat message ready to send.
    struct Prepared
    {
        QString appName;
        QString bundleID;
        qint32 pid = 0;
        QString person;
        QString chat;
        std::optional<QString> kind;
        QString text;

        bool operator==(const Prepared&) const = default;
    };

    virtual ~MessageSender() = default;

    // Nothing when the message was sent; otherwise the sentence that says why it was not.
    virtual QCoro::Task<std::optional<QString>> send(Prepared message) = 0;
};

} // namespace lumavert
