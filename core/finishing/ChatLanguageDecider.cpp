#include "core/finishing/ChatLanguageDecider.h"

#include "base/PrivateApps.h"

#include <QRegularExpression>

#include <variant>

namespace lumavert {

ChatLanguageDecider::ChatLanguageDecider(Services services)
    : m_services(std::move(services))
{
}

bool ChatLanguageDecider::applies(const DictationContext& context)
{
    using PromptV1::ToneCategory;
    if (context.category != ToneCategory::personalChat && context.category != ToneCategory::workChat
        && context.category != ToneCategory::email)
        return false;
    if (!context.targetPID)
        return false;
    // Password managers and secret stores are never read.
    return !ContextHints::isPrivateApp(context.targetAppBundleID);
}

std::optional<SharedTask<ChatLanguage::Verdict>> ChatLanguageDecider::decide(
    const DictationContext& context, std::shared_ptr<SendLedger> ledger)
{
    if (!applies(context))
        return std::nullopt;
    return SharedTask<ChatLanguage::Verdict>(run(*context.targetPID, std::move(ledger)));
}

QCoro::Task<ChatLanguage::Verdict> ChatLanguageDecider::run(
    qint32 pid, std::shared_ptr<SendLedger> ledger)
{
    Clock& clock = *m_services.clock;
    const qint64 started = clock.monotonicMs();
    if (m_services.settle) {
        auto settling = m_services.settle(pid);
        co_await settling;
    }
    QString text;
    if (m_services.readScreenText) {
        auto reading = m_services.readScreenText(pid);
        text = co_await reading;
    }
    const qint64 read = clock.monotonicMs();

    ChatLanguage::Verdict verdict;
    const ChatLanguage::ReadingResult reading = ChatLanguage::read(text);
    if (const auto* keep = std::get_if<ChatLanguage::Reading::Keep>(&reading)) {
        verdict = ChatLanguage::Verdict(std::nullopt, keep->reason);
    } else if (const auto* language = std::get_if<ChatLanguage::Reading::Language>(&reading)) {
        verdict = ChatLanguage::Verdict(language->tag, QStringLiteral("their letters"));
    } else {
        const QStringList messages = std::get<ChatLanguage::Reading::Ask>(reading).messages;
        std::shared_ptr<TextModel> model
            = m_services.models ? m_services.models(modelName, thinking) : nullptr;
        std::optional<QString> answer;
        if (model) {
            static const QRegularExpression whitespace(QStringLiteral("\\s+"));
            SendContext send(purpose);
            for (const QString& message : messages)
                send.textWords += int(message.split(whitespace, Qt::SkipEmptyParts).size());
            auto asking = model->generate(
                ChatLanguage::modelPrompt(messages), TextModel::Call(SendScope(ledger, send)));
            const TextModel::Result reply = co_await asking;
            if (reply)
                answer = *reply;
        }
        if (answer) {
            auto [tag, detail] = ChatLanguage::modelVerdict(*answer);
            verdict = ChatLanguage::Verdict(tag, QStringLiteral("model: ") + detail, messages);
        } else {
            verdict = ChatLanguage::Verdict(std::nullopt, QStringLiteral("model didn't answer"));
        }
    }
    verdict.readMilliseconds = read - started;
    verdict.decideMilliseconds = clock.monotonicMs() - read;
    co_return verdict;
}

} // namespace lumavert
