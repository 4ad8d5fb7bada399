#pragma once

#include "base/TextModel.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

class GeminiClient;

// Text generation on the user's Gemini key through the shared REST client. Every failure is a
// `WritingToolsError`.
class GeminiTextModel final : public TextModel
{
public:
    // Safe to call from any thread: whether a key is there now.
    using HasKey = std::function<bool()>;

    GeminiTextModel(std::shared_ptr<GeminiClient> client, QUrl endpoint, QString modelName,
        std::optional<QString> thinking, HasKey hasKey);

    QCoro::Task<Result> generate(QString prompt, Call call = {}) override;
    QCoro::Task<Result> generate(
        QString prompt, std::vector<ModelImage> images, Call call = {}) override;
    // With a system instruction or images; nothing is sent without a key.
    QCoro::Task<Result> generate(QString prompt, std::optional<QString> system,
        std::vector<ModelImage> images, Call call = {});

    // One user turn: the prompt's text part first, then the images; temperature 0; no thinking
    // budget for "gemini-2" models, else the thinking level ("low" when none).
    static QJsonObject requestBody(const QString& prompt, const QString& model,
        const std::optional<QString>& system, const std::vector<ModelImage>& images,
        const std::optional<QString>& thinking);

    static constexpr double timeoutSeconds = 20;

    // Models on the key and endpoint stored at the time each is made, over the client `client`
    // gives then.
    static TextModelFactory storedKeyModels(std::function<std::shared_ptr<GeminiClient>()> client);

    const std::shared_ptr<GeminiClient>& client() const { return m_client; }
    const QUrl& endpoint() const { return m_endpoint; }
    const QString& modelName() const { return m_modelName; }
    const std::optional<QString>& thinking() const { return m_thinking; }

private:
    std::shared_ptr<GeminiClient> m_client;
    QUrl m_endpoint;
    QString m_modelName;
    std::optional<QString> m_thinking;
    HasKey m_hasKey;
};

} // namespace lumavert
