#pragma once

#include "core/base/TextModel.h"
#include "core/dictation/DictationSnippets.h"

#include <functional>

namespace lumavert {

// The stored snippets, and the model that picks the one a dictation means: the agent's model for
// the spoken text's language, on the stored key. Main thread.
class DictationSnippetSource final : public DictationSnippets
{
public:
    // One request to `model`.
    using Generate = std::function<QCoro::Task<TextModel::Result>(
        QString model, QString prompt, SendScope scope)>;

    // Empty arguments: the Gemini model and the keyring.
    explicit DictationSnippetSource(Generate generate = {}, std::function<bool()> hasKey = {});

    QList<Snippet> snippets() override;
    QCoro::Task<std::optional<QString>> snippetModel(
        QString question, QString spoken, SendScope scope) override;

private:
    Generate m_generate;
    std::function<bool()> m_hasKey;
};

} // namespace lumavert
