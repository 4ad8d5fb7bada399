#include "core/writing/GeminiTextModel.h"

#include "core/cloud/GeminiClient.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/SettingsStore.h"
#include "core/history/SendLedger.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumavert {
namespace {

std::optional<QString> hostOf(const QUrl& url)
{
    if (url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

QString generatePath(const QString& model)
{
    return QStringLiteral("v1beta/models/") + QString::fromLatin1(QUrl::toPercentEncoding(model))
        + QStringLiteral(":generateContent");
}

} // namespace

GeminiTextModel::GeminiTextModel(std::shared_ptr<GeminiClient> client, QUrl endpoint,
    QString modelName, std::optional<QString> thinking, HasKey hasKey)
    : m_client(std::move(client))
    , m_endpoint(std::move(endpoint))
    , m_modelName(std::move(modelName))
    , m_thinking(std::move(thinking))
    , m_hasKey(std::move(hasKey))
{
}

TextModelFactory GeminiTextModel::storedKeyModels(
    std::function<std::shared_ptr<GeminiClient>()> client)
{
    return [client = std::move(client)](
               const QString& modelName, const std::optional<QString>& thinking) {
        return std::make_shared<GeminiTextModel>(
            client(), SettingsStore().geminiConfig().endpoint, modelName, thinking, [] {
                const auto key = KeychainStore::apiKey();
                return key && !key->isEmpty();
            });
    };
}

QCoro::Task<TextModel::Result> GeminiTextModel::generate(QString prompt, Call call)
{
    std::optional<QString> system = call.system;
    auto task = generate(
        std::move(prompt), std::move(system), std::vector<ModelImage>(), std::move(call));
    co_return co_await std::move(task);
}

QCoro::Task<TextModel::Result> GeminiTextModel::generate(
    QString prompt, std::vector<ModelImage> images, Call call)
{
    std::optional<QString> system = call.system;
    auto task = generate(std::move(prompt), std::move(system), std::move(images), std::move(call));
    co_return co_await std::move(task);
}

QCoro::Task<TextModel::Result> GeminiTextModel::generate(
    QString prompt, std::optional<QString> system, std::vector<ModelImage> images, Call call)
{
    const auto unavailable
        = tl::make_unexpected(WritingToolsError(WritingToolsError::Case::unavailable));
    if (!m_hasKey || !m_hasKey())
        co_return tl::make_unexpected(WritingToolsError(WritingToolsError::Case::noKey));
    // Kept alive across the request even if the owner lets go of it meanwhile.
    const std::shared_ptr<GeminiClient> client = m_client;
    if (!client)
        co_return unavailable;

    SendLedger::note(call.send, hostOf(m_endpoint), m_modelName);
    const QByteArray body
        = QJsonDocument(requestBody(prompt, m_modelName, system, images, m_thinking))
              .toJson(QJsonDocument::Compact);
    if (body.isEmpty())
        co_return unavailable;

    GeminiClient::Call clientCall(call.send, call.cancel);
    auto task = client->postJSON(generatePath(m_modelName), body, m_endpoint, timeoutSeconds,
        m_modelName, true, false, clientCall);
    const GeminiClient::Result<QByteArray> answer = co_await std::move(task);
    if (!answer) {
        // A cancelled call has no one left to tell; it still ends without a text.
        if (answer.error().isCancelled())
            co_return unavailable;
        co_return tl::make_unexpected(WritingToolsError::from(*answer.error().error));
    }
    const auto text = GeminiClient::parseText(*answer);
    if (!text)
        co_return tl::make_unexpected(WritingToolsError::from(text.error()));
    if (GeminiClient::finishReason(*answer) == QStringLiteral("MAX_TOKENS"))
        co_return tl::make_unexpected(WritingToolsError(WritingToolsError::Case::cutOff));
    co_return *text;
}

QJsonObject GeminiTextModel::requestBody(const QString& prompt, const QString& model,
    const std::optional<QString>& system, const std::vector<ModelImage>& images,
    const std::optional<QString>& thinking)
{
    QJsonArray parts { QJsonObject { { QStringLiteral("text"), prompt } } };
    for (const ModelImage& image : images)
        parts.append(QJsonObject { { QStringLiteral("inline_data"),
            QJsonObject { { QStringLiteral("mime_type"), image.mimeType },
                { QStringLiteral("data"), QString::fromLatin1(image.data.toBase64()) } } } });
    const QJsonObject thinkingConfig = model.startsWith(QLatin1String("gemini-2"))
        ? QJsonObject { { QStringLiteral("thinkingBudget"), 0 } }
        : QJsonObject { { QStringLiteral("thinkingLevel"),
            thinking.value_or(QStringLiteral("low")) } };
    QJsonObject body {
        { QStringLiteral("contents"),
            QJsonArray { QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                { QStringLiteral("parts"), parts } } } },
        { QStringLiteral("generationConfig"),
            QJsonObject { { QStringLiteral("temperature"), 0 },
                { QStringLiteral("thinkingConfig"), thinkingConfig } } },
    };
    if (system)
        body.insert(QStringLiteral("systemInstruction"),
            QJsonObject { { QStringLiteral("parts"),
                QJsonArray { QJsonObject { { QStringLiteral("text"), *system } } } } });
    return body;
}

} // namespace lumavert
