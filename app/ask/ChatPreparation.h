#pragma once

#include "app/ask/AgentChatPreparing.h"
#include "app/ask/ChatDriver.h"
#include "app/ask/GoThereController.h"
#include "base/TextModel.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// Prepares the chat message the voice agent was asked to send: finds the running chat
// application, opens the person's chat, reads it and has the model rewrite the draft as the user
// writes there. Nothing is typed or sent: the message is offered in the Ask panel, and only the
// user's Send sends it. Of the chat applications the agent knows, only Telegram Desktop runs
// on Linux. Main thread.
class ChatPreparation final : public AgentChatPreparing
{
public:
    struct Dependencies
    {
        // Empty: an accessibility chat driver, the installed backends and the system clock.
        std::shared_ptr<ChatDriver> driver;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<AccessibilityReader> reader;
        Clock* clock = nullptr;
        // Who the user is in the chat; empty: not named.
        QString userName;
    };

    // The chat applications that have a Linux client, by desktop-file id.
    static const QStringList& linuxChatApps();
    // How much of the chat's window is read for the rewrite.
    static constexpr int chatTextLimit = 4000;

    ChatPreparation();
    explicit ChatPreparation(Dependencies dependencies);

    // `app` and `person` as the model named them, its `draft` of the message and the user's
    // spoken words. A failing model leaves the draft as it is.
    QCoro::Task<GoThereController::Preparation> prepareGoThere(QString app, QString person,
        QString draft, QString spoken, std::shared_ptr<TextModel> model) override;

private:
    std::optional<Workspace::RunningApplication> runningChatApp(const QStringList& ids) const;
    QCoro::Task<QString> chatText(qint32 pid) const;

    Dependencies m_dependencies;
};

} // namespace lumavert
