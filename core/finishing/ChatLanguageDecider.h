#pragma once

#include "base/DictationContext.h"
#include "base/SendScope.h"
#include "base/SharedTask.h"
#include "base/TextModel.h"
#include "core/finishing/ChatLanguage.h"
#include "platform/Clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// Which language a chat or mail dictation should come out in: the user's own messages on the
// screen, judged by their letters, and when those do not settle it, one short model question.
// Runs while the user is still speaking. Main thread.
class ChatLanguageDecider
{
public:
    struct Services
    {
        // Waits until a wake of the application's accessibility tree has settled.
        std::function<QCoro::Task<void>(qint32 pid)> settle;
        // The visible text of the application's window, as chat lines.
        std::function<QCoro::Task<QString>(qint32 pid)> readScreenText;
        // Makes the lite model the question goes to.
        TextModelFactory models;
        Clock* clock = nullptr;
    };

    static inline const QString purpose = QStringLiteral("chat language");
    static inline const QString modelName = QStringLiteral("gemini-3.5-flash-lite");
    static inline const QString thinking = QStringLiteral("minimal");

    explicit ChatLanguageDecider(Services services);

    // None when the target is not a chat or mail, has no process, or may not be read.
    std::optional<SharedTask<ChatLanguage::Verdict>> decide(
        const DictationContext& context, std::shared_ptr<SendLedger> ledger = nullptr);

    static bool applies(const DictationContext& context);

private:
    QCoro::Task<ChatLanguage::Verdict> run(qint32 pid, std::shared_ptr<SendLedger> ledger);

    Services m_services;
};

} // namespace lumavert
