#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumavert {

// What the voice agent does in a chat application: open a person's chat, put a message into its
// empty compose field, send it, and tell what kind of chat it is. Each step stands alone and
// starts afresh from the process; none sends on its own, the callers decide the order. Nothing
// throws: every failure is a result. Await on the main thread.
class ChatDriver
{
public:
    struct OpenResult
    {
        enum class Kind { opened, ambiguous, notFound };
        Kind kind = Kind::notFound;
        // opened: the chat's name as the application shows it.
        QString chat;
        // ambiguous: the labels of the chats that fit; nothing was pressed.
        QStringList names;

        static OpenResult opened(QString chat) { return { Kind::opened, std::move(chat), {} }; }
        static OpenResult ambiguous(QStringList names)
        {
            return { Kind::ambiguous, {}, std::move(names) };
        }
        static OpenResult notFound() { return {}; }
        bool operator==(const OpenResult&) const = default;
    };

    enum class PutResult {
        // The compose field holds the message now.
        written,
        // It already held text: nothing was typed.
        draftThere,
        // No window or compose field, or the application did not take the text.
        refused,
    };

    virtual ~ChatDriver() = default;

    virtual QCoro::Task<OpenResult> open(QString person, qint32 pid) = 0;
    virtual QCoro::Task<PutResult> put(QString text, qint32 pid) = 0;
    // True when the message left the compose field.
    virtual QCoro::Task<bool> send(QString text, qint32 pid) = 0;
    // The kind shown on the person's chat row ("Not in your contacts", "Group"…).
    virtual QCoro::Task<std::optional<QString>> kind(QString person, qint32 pid) = 0;
};

} // namespace lumavert
