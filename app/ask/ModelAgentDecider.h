#pragma once

#include "app/ask/AgentDecider.h"
#include "base/TextModel.h"
#include "platform/Clock.h"

#include <QString>

#include <memory>
#include <optional>

namespace lumavert {

// The agent's decision for an Ask question, asked of the agent's model with the agent's own
// prompt and read with its reply grammar.
class ModelAgentDecider final : public AgentDecider
{
public:
    // `models` makes the agent's model on the key and endpoint stored at each question; a model
    // it cannot make decides nothing.
    ModelAgentDecider(
        TextModelFactory models, std::optional<QString> userName, Clock& clock = Clock::system());

    QCoro::Task<std::optional<AgentDecision>> decide(QString question,
        std::optional<QString> conversation, std::optional<QString> screen, SendScope send,
        CancelToken cancel) override;

    // The decision a reply holds: its tagged form, else its plain text as a screen answer.
    static std::optional<AgentDecision> read(const QString& reply, const AgentRequest& request);

private:
    TextModelFactory m_models;
    std::optional<QString> m_userName;
    Clock& m_clock;
};

} // namespace lumavert
