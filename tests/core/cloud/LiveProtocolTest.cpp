#include "core/cloud/LiveProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

QJsonObject parse(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

TEST(LiveProtocol, SetupMessageAsksForTextWithOwnActivityMarks)
{
    const QJsonObject setup = parse(
        LiveProtocol::setupFrame({ QStringLiteral("gemini-3.5-transcribe-live"), false, {} }))
                                  .value(QStringLiteral("setup"))
                                  .toObject();
    EXPECT_EQ(setup.value(QStringLiteral("model")).toString(),
        QStringLiteral("models/gemini-3.5-transcribe-live"));
    EXPECT_EQ(setup.value(QStringLiteral("generationConfig")).toObject(),
        (QJsonObject {
            { QStringLiteral("responseModalities"), QJsonArray { QStringLiteral("TEXT") } } }));
    EXPECT_EQ(setup.value(QStringLiteral("inputAudioTranscription")).toObject(),
        (QJsonObject { { QStringLiteral("mode"), QStringLiteral("VERBATIM") } }))
        << "an empty vocabulary is left out";
    EXPECT_EQ(setup.value(QStringLiteral("realtimeInputConfig"))
                  .toObject()
                  .value(QStringLiteral("automaticActivityDetection"))
                  .toObject()
                  .value(QStringLiteral("disabled")),
        QJsonValue(true));

    const QJsonObject smart = parse(
        LiveProtocol::setupFrame({ QStringLiteral("m"), true, { QStringLiteral("Lumavert") } }))
                                  .value(QStringLiteral("setup"))
                                  .toObject()
                                  .value(QStringLiteral("inputAudioTranscription"))
                                  .toObject();
    EXPECT_EQ(smart.value(QStringLiteral("mode")).toString(), QStringLiteral("SMART"));
    EXPECT_EQ(smart.value(QStringLiteral("customVocabulary")).toArray(),
        QJsonArray { QStringLiteral("Lumavert") });
}

TEST(LiveProtocol, ActivityAndAudioMessages)
{
    EXPECT_EQ(LiveProtocol::activityStartFrame(),
        QByteArray(R"({"realtimeInput":{"activityStart":{}}})"));
    EXPECT_EQ(
        LiveProtocol::activityEndFrame(), QByteArray(R"({"realtimeInput":{"activityEnd":{}}})"));
    for (int n : { 1, 2, 3, 3200 }) {
        const QByteArray pcm(n, '\x7f');
        const QJsonObject audio = parse(LiveProtocol::audioFrame(pcm))
                                      .value(QStringLiteral("realtimeInput"))
                                      .toObject()
                                      .value(QStringLiteral("audio"))
                                      .toObject();
        EXPECT_EQ(audio.value(QStringLiteral("mimeType")).toString(),
            QStringLiteral("audio/pcm;rate=16000"));
        const QString data = audio.value(QStringLiteral("data")).toString();
        EXPECT_EQ(data.size(), 4 * ((n + 2) / 3));
        EXPECT_EQ(QByteArray::fromBase64(data.toLatin1()), pcm);
    }
}

TEST(LiveProtocol, ReadsServerMessages)
{
    using E = LiveEvent;
    struct Case
    {
        const char* message;
        std::vector<LiveEvent> expected;
    };
    const std::vector<Case> cases {
        { "not json", {} },
        { "[1,2]", {} },
        { R"({"setupComplete":null,"serverContent":{"inputTranscription":{"text":"x"}}})",
            { E::setupComplete() } },
        { R"({"setup_complete":{}})", { E::setupComplete() } },
        { R"({"error":{"code":3}})", { E::failed(QStringLiteral("unknown live error")) } },
        { R"({"error":{"message":"quota"}})", { E::failed(QStringLiteral("quota")) } },
        { R"({"error":"plain","serverContent":{"turnComplete":true}})", { E::turnComplete() } },
        { R"({"serverContent":{"interimInputTranscription":{"text":"par"},"inputTranscription":{"text":"fin"},"turnComplete":true}})",
            { E::final(QStringLiteral("fin")), E::partial(QStringLiteral("par")),
                E::turnComplete() } },
        { R"({"server_content":{"input_transcription":{"text":"  "},"interim_input_transcription":{"text":"p"}}})",
            { E::final(QStringLiteral("  ")), E::partial(QStringLiteral("p")) } },
        { R"({"serverContent":{"inputTranscription":{"text":""},"interimInputTranscription":{"text":5},"generationComplete":true}})",
            { E::turnComplete() } },
        { R"({"serverContent":{"turnComplete":"yes","generationComplete":false}})", {} },
        { R"({"serverContent":{"inputTranscription":5,"input_transcription":{"text":"twin ignored"}}})",
            {} },
        { R"({"serverContent":{"goAway":{},"inputTranscription":{"text":"x"}}})", { E::goAway() } },
        { R"({"goAway":{"timeLeft":"5s"},"serverContent":{"inputTranscription":{"text":"dropped"}}})",
            { E::goAway() } },
        { R"({"serverContent":[1]})", {} },
        { R"({"serverContent":"text","go_away":{}})", { E::goAway() } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiveProtocol::decodeAll(c.message), c.expected) << c.message;
    EXPECT_EQ(
        LiveProtocol::decode(
            R"({"serverContent":{"interimInputTranscription":{"text":"a"},"turnComplete":true}})"),
        LiveEvent::partial(QStringLiteral("a")));
    EXPECT_EQ(LiveProtocol::decode("{}"), std::nullopt);
}
