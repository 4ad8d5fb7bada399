#include "app/ask/ModelAgentDecider.h"

#include "core/agent/AgentPrompt.h"

namespace lumavert {

ModelAgentDecider::ModelAgentDecider(
    TextModelFactory models, std::optional<QString> userName, Clock& clock)
    : m_models(std::move(models))
    , m_userName(std::move(userName))
    , m_clock(clock)
{
    if (m_userName && m_userName->trimmed().isEmpty())
        m_userName.reset();
}

std::optional<AgentDecision> ModelAgentDecider::read(
    const QString& reply, const AgentRequest& request)
{
    std::optional<AgentDecision> decision = AgentDecision::parse(reply);
    if (!decision) {
        const auto plain = AgentDecision::plainBody(reply);
        if (!plain || plain->isEmpty())
            return std::nullopt;
        decision = AgentDecision::answerHere(*plain);
    }
    return AgentDecision::resolvingScreenAnswer(*decision, request);
}

QCoro::Task<std::optional<AgentDecision>> ModelAgentDecider::decide(QString question,
    std::optional<QString> conversation, std::optional<QString> screen, SendScope send,
    CancelToken cancel)
{
    const std::shared_ptr<TextModel> model
        = m_models ? m_models(AgentPrompt::defaultModel, std::nullopt) : nullptr;
    if (!model)
        co_return std::nullopt;
    AgentRequest request(question);
    request.answerWindow = std::move(screen);
    request.conversation = std::move(conversation);
    request.userName = m_userName;
    const QString prompt = AgentPrompt::system(request, AgentPrompt::makeSuffix(), m_clock.now());
    QCoro::Task<TextModel::Result> asked = model->generate(prompt, TextModel::Call(send, cancel));
    const TextModel::Result reply = co_await std::move(asked);
    if (!reply)
        co_return std::nullopt;
    co_return read(*reply, request);
}

} // namespace lumavert
