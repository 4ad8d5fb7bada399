#pragma once

#include "app/ask/GoThereController.h"
#include "base/TextModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace lumavert {

// Goes to a person's chat in a messaging application, opens it, reads it and has the model put
// the agent's draft in the user's voice. Nothing is typed or sent. Main thread.
class AgentChatPreparing
{
public:
    // Either a message ready to send or one sentence that says why there is none.
    using Preparation = GoThereController::Preparation;

    virtual ~AgentChatPreparing() = default;

    // The message `draft` for `person` in the application named `app`; `spoken` is what the
    // user said, `model` the run's text model. Chat text read on the way is prompt data only.
    // Only Telegram Desktop ("org.telegram.desktop") has a chat to go to: naming another
    // messenger fails with "Lumavert can reply in Telegram."; the person's name is logged only
    // through Log::priv.
    virtual QCoro::Task<Preparation> prepareGoThere(QString app, QString person, QString draft,
        QString spoken, std::shared_ptr<TextModel> model)
        = 0;
};

} // namespace lumavert
