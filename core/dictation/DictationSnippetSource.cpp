#include "core/dictation/DictationSnippetSource.h"

#include "core/agent/AgentPrompt.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SnippetStore.h"

namespace lumavert {
namespace {

bool storedKey()
{
    const auto key = KeychainStore::apiKey();
    return key && !key->isEmpty();
}

} // namespace

DictationSnippetSource::DictationSnippetSource(
    TextModelFactory models, std::function<bool()> hasKey)
    : m_models(std::move(models))
    , m_hasKey(hasKey ? std::move(hasKey) : std::function<bool()>(storedKey))
{
}

QList<Snippet> DictationSnippetSource::snippets()
{
    return SnippetStore::snippets();
}

QCoro::Task<std::optional<QString>> DictationSnippetSource::snippetModel(
    QString question, QString spoken, SendScope scope)
{
    if (!m_hasKey())
        co_return std::nullopt;
    const QString model = AgentPrompt::modelByLanguage(spoken, std::nullopt, false);
    const std::shared_ptr<TextModel> text = m_models ? m_models(model, std::nullopt) : nullptr;
    if (!text)
        co_return std::nullopt;
    auto asking = text->generate(question, TextModel::Call(scope));
    const TextModel::Result reply = co_await std::move(asking);
    if (!reply)
        co_return std::nullopt;
    co_return *reply;
}

} // namespace lumavert
