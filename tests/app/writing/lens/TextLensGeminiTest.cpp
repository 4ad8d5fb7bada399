#include "app/writing/lens/TextLens.h"
#include "core/foundation/SettingsStore.h"
#include "platform/UserDefaults.h"
#include "tests/support/FakeGeminiServer.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::FakeGeminiServer;

const QByteArray kGenerate = "/v1beta/models/gemini-3.5-flash-lite:generateContent";

QByteArray answer(const QString& text)
{
    const QJsonObject part { { QStringLiteral("text"), text } };
    const QJsonObject content { { QStringLiteral("parts"), QJsonArray { part } } };
    const QJsonObject candidate { { QStringLiteral("content"), content } };
    return QJsonDocument(QJsonObject { { QStringLiteral("candidates"), QJsonArray { candidate } } })
        .toJson(QJsonDocument::Compact);
}

QCoro::Task<void> readInto(
    std::function<QCoro::Task<WritingToolsModel::LensReading>(QByteArray)> reader, QByteArray png,
    std::optional<WritingToolsModel::LensReading>* out)
{
    *out = co_await reader(std::move(png));
}

class TextLensGeminiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        test::freshDefaults();
        SettingsStore().setEndpointOverride(server.endpoint().toString());
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    WritingToolsModel::LensReading read(const QByteArray& png)
    {
        std::optional<WritingToolsModel::LensReading> result;
        auto task = readInto(TextLens::geminiReader(client), png, &result);
        EXPECT_TRUE(test::spinUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(tl::unexpected(WritingToolsModel::LensFailure::unreachable));
    }

    FakeGeminiServer server;
    std::shared_ptr<GeminiClient> client = std::make_shared<GeminiClient>(
        [] { return std::optional(SecretBytes::fromUtf16(QStringLiteral("test-key"))); });
};

TEST_F(TextLensGeminiTest, PictureGoesToTheWritingModelAtTheConfiguredEndpointAndComesBackTrimmed)
{
    server.enqueue(kGenerate,
        FakeGeminiServer::Answer::json(200, answer(QStringLiteral("\n  First line\nSecond  \n"))));
    const QByteArray png("\x89PNG fake bytes", 15);
    const auto reading = read(png);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(*reading, QStringLiteral("First line\nSecond"));

    const auto requests = server.requests(kGenerate);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("x-goog-api-key"), "test-key");
    const QJsonArray parts = requests[0]
                                 .json()[QStringLiteral("contents")]
                                 .toArray()[0]
                                 .toObject()[QStringLiteral("parts")]
                                 .toArray();
    ASSERT_EQ(parts.size(), 2);
    const QJsonObject image = parts[0].toObject()[QStringLiteral("inline_data")].toObject();
    EXPECT_EQ(image[QStringLiteral("mime_type")].toString(), QStringLiteral("image/png"));
    EXPECT_EQ(QByteArray::fromBase64(image[QStringLiteral("data")].toString().toLatin1()), png);
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("text")].toString(), TextLens::geminiPrompt);
    EXPECT_FALSE(requests[0].json().contains(QStringLiteral("systemInstruction")));
}

TEST_F(TextLensGeminiTest, AFailedRequestIsAFailedReading)
{
    server.enqueue(
        kGenerate, FakeGeminiServer::Answer::json(500, "{\"error\":{\"message\":\"x\"}}"));
    server.enqueue(
        kGenerate, FakeGeminiServer::Answer::json(500, "{\"error\":{\"message\":\"x\"}}"));
    server.enqueue(
        kGenerate, FakeGeminiServer::Answer::json(500, "{\"error\":{\"message\":\"x\"}}"));
    const auto reading = read(QByteArray("png"));
    ASSERT_FALSE(reading.has_value());
    EXPECT_EQ(reading.error(), WritingToolsModel::LensFailure::unreachable);
}

} // namespace
} // namespace lumavert
