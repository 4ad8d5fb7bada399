#pragma once

#include "base/TextModel.h"
#include "core/dictation/DictationSnippets.h"

#include <functional>

namespace lumavert {

// The stored snippets, and the model that picks the one a dictation means: the agent's model for
// the spoken text's language. Main thread.
class DictationSnippetSource final : public DictationSnippets
{
public:
    // `models` makes the chosen model for each question; an empty `hasKey` asks the keyring.
    explicit DictationSnippetSource(TextModelFactory models, std::function<bool()> hasKey = {});

    QList<Snippet> snippets() override;
    QCoro::Task<std::optional<QString>> snippetModel(
        QString question, QString spoken, SendScope scope) override;

private:
    TextModelFactory m_models;
    std::function<bool()> m_hasKey;
};

} // namespace lumavert
