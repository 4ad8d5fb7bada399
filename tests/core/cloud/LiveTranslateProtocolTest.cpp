#include "core/cloud/LiveTranslateProtocol.h"
#include "core/cloud/LiveTranslateLanguages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace lumavert;
using Event = LiveTranslateProtocol::Event;

TEST(LiveTranslateProtocol, SetupNamesTheTargetAndTheResumptionHandle)
{
    const QJsonObject fresh
        = QJsonDocument::fromJson(LiveTranslateProtocol::setupFrame(QStringLiteral("de")))
              .object()
              .value(QStringLiteral("setup"))
              .toObject();
    EXPECT_EQ(fresh.value(QStringLiteral("model")).toString(),
        QStringLiteral("models/gemini-3.5-live-translate-preview"));
    EXPECT_EQ(fresh.value(QStringLiteral("generationConfig")).toObject(),
        (QJsonObject {
            { QStringLiteral("responseModalities"), QJsonArray { QStringLiteral("AUDIO") } },
            { QStringLiteral("translationConfig"),
                QJsonObject { { QStringLiteral("targetLanguageCode"), QStringLiteral("de") },
                    { QStringLiteral("echoTargetLanguage"), false } } } }));
    EXPECT_EQ(fresh.value(QStringLiteral("inputAudioTranscription")), QJsonValue(QJsonObject {}));
    EXPECT_EQ(fresh.value(QStringLiteral("outputAudioTranscription")), QJsonValue(QJsonObject {}));
    EXPECT_EQ(fresh.value(QStringLiteral("sessionResumption")), QJsonValue(QJsonObject {}));
    EXPECT_FALSE(fresh.contains(QStringLiteral("realtimeInputConfig")));

    const QJsonObject resumed = QJsonDocument::fromJson(
        LiveTranslateProtocol::setupFrame(QStringLiteral("ja"), QStringLiteral("h-1")))
                                    .object()
                                    .value(QStringLiteral("setup"))
                                    .toObject();
    EXPECT_EQ(resumed.value(QStringLiteral("sessionResumption")).toObject(),
        (QJsonObject { { QStringLiteral("handle"), QStringLiteral("h-1") } }));
}

TEST(LiveTranslateProtocol, ReadsServerMessagesInTheirOrder)
{
    struct Case
    {
        const char* message;
        std::vector<Event> expected;
    };
    const std::vector<Case> cases {
        { "{{", {} },
        { R"({"setupComplete":{},"goAway":{}})", { Event::setupComplete() } },
        { R"({"error":{}})", { Event::failed(QStringLiteral("Live Translate failed")) } },
        { R"({"error":{"message":"no"}})", { Event::failed(QStringLiteral("no")) } },
        { R"({"sessionResumptionUpdate":{"resumable":false,"newHandle":"h"}})", {} },
        { R"({"sessionResumptionUpdate":{"resumable":true}})", {} },
        { R"({"goAway":{},"sessionResumptionUpdate":{"resumable":true,"newHandle":"h2"},)"
          R"("serverContent":{"outputTranscription":{"text":"Hallo"},"inputTranscription":{"text":"Hello","languageCode":"en"}}})",
            { Event::resumable(QStringLiteral("h2")), Event::goAway(),
                Event::heard(QStringLiteral("Hello"), QStringLiteral("en")),
                Event::translated(QStringLiteral("Hallo")) } },
        { R"({"serverContent":{"inputTranscription":{"text":""},"modelTurn":{"parts":[)"
          R"({"inlineData":{"data":"AAEC","mimeType":"audio/pcm"}},{"text":"x"},{"inlineData":{"data":"***"}},{"inlineData":{"data":"AwQ="}}]}}})",
            { Event::audioPiece(QByteArray("\x00\x01\x02", 3)),
                Event::audioPiece(QByteArray("\x03\x04", 2)) } },
        { R"({"serverContent":{"modelTurn":{"parts":"AAEC"}}})", {} },
        { R"({"serverContent":"x","error":"plain"})", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveTranslateProtocol::decode(c.message), c.expected) << c.message;
}

TEST(LiveTranslateLanguages, MapsTagsToTheModelsCodes)
{
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        { QStringLiteral("zh-TW"), QStringLiteral("zh-Hant") },
        { QStringLiteral("zh-Hant-HK"), QStringLiteral("zh-Hant") },
        { QStringLiteral("zh-mo"), QStringLiteral("zh-Hant") },
        { QStringLiteral("zh"), QStringLiteral("zh-Hans") },
        { QStringLiteral("zh-CN"), QStringLiteral("zh-Hans") },
        { QStringLiteral("zh-Hans"), QStringLiteral("zh-Hans") },
        { QStringLiteral("pt"), QStringLiteral("pt-BR") },
        { QStringLiteral("pt-BR"), QStringLiteral("pt-BR") },
        { QStringLiteral("pt-PT"), QStringLiteral("pt-PT") },
        { QStringLiteral("tl"), QStringLiteral("fil") },
        { QStringLiteral("iw"), QStringLiteral("he") },
        { QStringLiteral("EN-us"), QStringLiteral("en") },
        { QStringLiteral("en-GB"), QStringLiteral("en") },
        { QStringLiteral("-fil-"), QStringLiteral("fil") },
        { QStringLiteral("xx"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("--"), std::nullopt },
    };
    for (const auto& [tag, code] : cases)
        EXPECT_EQ(LiveTranslateLanguages::code(tag), code) << tag.toStdString();
    EXPECT_EQ(LiveTranslateLanguages::supported().size(), 79);
}
