#include "app/dictation/DictationSnippetSource.h"

#include "core/agent/AgentPrompt.h"
#include "core/cloud/GeminiClient.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/writing/GeminiTextModel.h"

namespace lumavert {
namespace {

bool storedKey()
{
    const auto key = KeychainStore::apiKey();
    return key && !key->isEmpty();
}

QCoro::Task<TextModel::Result> askGemini(QString model, QString prompt, SendScope scope)
{
    GeminiTextModel text(std::make_shared<GeminiClient>([] { return KeychainStore::apiKey(); }),
        SettingsStore().geminiConfig().endpoint, model, std::nullopt, storedKey);
    co_return co_await text.generate(prompt, TextModel::Call(scope));
}

} // namespace

DictationSnippetSource::DictationSnippetSource(Generate generate, std::function<bool()> hasKey)
    : m_generate(generate ? std::move(generate) : Generate(askGemini))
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
    const auto reply = co_await m_generate(model, question, scope);
    if (!reply)
        co_return std::nullopt;
    co_return *reply;
}

} // namespace lumavert
