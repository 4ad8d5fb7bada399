#include "app/ask/GoThereController.h"

#include "app/ask/AccessibilityChatDriver.h"
#include "core/agent/GoThere.h"

namespace lumavert {

GoThereController::GoThereController(std::shared_ptr<ChatDriver> driver)
    : m_driver(std::move(driver))
{
}

QCoro::Task<std::optional<QString>> GoThereController::send(Prepared message)
{
    const auto text = GoThere::cleanChatText(message.text);
    if (!text)
        co_return QStringLiteral("There's nothing to send.");
    const std::shared_ptr<ChatDriver> driver
        = m_driver ? m_driver : std::make_shared<AccessibilityChatDriver>();

    const ChatDriver::OpenResult opened = co_await driver->open(message.person, message.pid);
    if (opened.kind != ChatDriver::OpenResult::Kind::opened
        || GoThere::spacedKey(opened.chat) != GoThere::spacedKey(message.chat))
        co_return message.chat + QStringLiteral("'s chat isn't open in ") + message.appName
            + QStringLiteral(" any more. Nothing was sent.");

    switch (co_await driver->put(*text, message.pid)) {
    case ChatDriver::PutResult::draftThere:
        co_return message.chat + QStringLiteral("'s chat already has a draft, so ") + productName
            + QStringLiteral(" left it alone.");
    case ChatDriver::PutResult::refused:
        co_return message.appName
            + QStringLiteral(" didn't take the message from the background. Nothing was sent.");
    case ChatDriver::PutResult::written:
        break;
    }
    if (co_await driver->send(*text, message.pid))
        co_return std::nullopt;
    co_return QStringLiteral("The message is in ") + message.chat
        + QStringLiteral("'s chat, but it didn't send. Send it there.");
}

} // namespace lumavert
