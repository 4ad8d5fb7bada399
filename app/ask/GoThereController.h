#pragma once

#include "app/ask/ChatDriver.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// A chat message prepared by the voice agent, and its sending when the user presses Send in the
// Ask panel: the person's chat is reopened (the user may have moved on), the message is put
// into its empty compose field and Return is pressed there. Nothing is sent any other way.
class GoThereController
{
public:
    // A chat message ready to send.
    struct Prepared
    {
        // The chat application's name, for sentences.
        QString appName;
        QString bundleID;
        // 0 or less: no process.
        qint32 pid = 0;
        // The person as spoken, cleaned: the chat is reopened with it.
        QString person;
        // The chat's name as the application showed it.
        QString chat;
        // What kind of chat it is ("Not in your contacts", "Group"…).
        std::optional<QString> kind;
        QString text;

        bool operator==(const Prepared&) const = default;
    };

    // A prepared message, or the sentence that says why there is none.
    struct Preparation
    {
        std::optional<Prepared> ready;
        QString failed;

        static Preparation of(Prepared prepared) { return { std::move(prepared), {} }; }
        static Preparation failure(QString sentence)
        {
            return { std::nullopt, std::move(sentence) };
        }
        bool operator==(const Preparation&) const = default;
    };

    // The product's name as sentences say it.
    static inline const QString productName = QStringLiteral("Lumavert");

    // Null: a driver over the installed backends, made for each send.
    explicit GoThereController(std::shared_ptr<ChatDriver> driver = nullptr);
    virtual ~GoThereController() = default;

    // Nothing when the message was sent; otherwise the sentence that says why it was not.
    virtual QCoro::Task<std::optional<QString>> send(Prepared message);

private:
    std::shared_ptr<ChatDriver> m_driver;
};

} // namespace lumavert
