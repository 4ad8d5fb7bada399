#include "core/cloud/LiveProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumavert::LiveProtocol {
namespace {

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The camelCase key wins when present, even with an unusable value.
QJsonValue lookup(const QJsonObject& object, const QString& key, const QString& twin)
{
    return object.contains(key) ? object.value(key) : object.value(twin);
}

bool has(const QJsonObject& object, const QString& key, const QString& twin)
{
    return object.contains(key) || object.contains(twin);
}

std::optional<QString> transcriptText(
    const QJsonObject& object, const QString& key, const QString& twin)
{
    const QJsonValue value = lookup(object, key, twin);
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue text = value.toObject().value(QStringLiteral("text"));
    if (!text.isString() || text.toString().isEmpty())
        return std::nullopt;
    return text.toString();
}

} // namespace

QByteArray setupFrame(const LiveSetup& setup)
{
    QJsonObject transcription { { QStringLiteral("mode"),
        setup.smart ? QStringLiteral("SMART") : QStringLiteral("VERBATIM") } };
    if (!setup.customVocabulary.isEmpty())
        transcription.insert(
            QStringLiteral("customVocabulary"), QJsonArray::fromStringList(setup.customVocabulary));
    const QJsonObject body {
        { QStringLiteral("model"), QStringLiteral("models/") + setup.model },
        { QStringLiteral("generationConfig"),
            QJsonObject {
                { QStringLiteral("responseModalities"), QJsonArray { QStringLiteral("TEXT") } } } },
        { QStringLiteral("inputAudioTranscription"), transcription },
        { QStringLiteral("realtimeInputConfig"),
            QJsonObject { { QStringLiteral("automaticActivityDetection"),
                QJsonObject { { QStringLiteral("disabled"), true } } } } },
    };
    return compact(QJsonObject { { QStringLiteral("setup"), body } });
}

QByteArray activityMessage(const QString& key)
{
    return compact(QJsonObject {
        { QStringLiteral("realtimeInput"), QJsonObject { { key, QJsonObject {} } } } });
}

QByteArray activityStartFrame()
{
    return activityMessage(QStringLiteral("activityStart"));
}

QByteArray activityEndFrame()
{
    return activityMessage(QStringLiteral("activityEnd"));
}

QByteArray audioFrame(const QByteArray& pcm)
{
    const QJsonObject audio {
        { QStringLiteral("data"), QString::fromLatin1(pcm.toBase64()) },
        { QStringLiteral("mimeType"), QString::fromLatin1(audioMIME) },
    };
    return compact(QJsonObject {
        { QStringLiteral("realtimeInput"), QJsonObject { { QStringLiteral("audio"), audio } } } });
}

std::vector<LiveEvent> decodeAll(const QByteArray& message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();

    if (has(object, QStringLiteral("setupComplete"), QStringLiteral("setup_complete")))
        return { LiveEvent::setupComplete() };

    const QJsonValue errorValue = object.value(QStringLiteral("error"));
    if (errorValue.isObject()) {
        const QJsonValue text = errorValue.toObject().value(QStringLiteral("message"));
        return { LiveEvent::failed(
            text.isString() ? text.toString() : QStringLiteral("unknown live error")) };
    }

    std::vector<LiveEvent> events;
    const QJsonValue content
        = lookup(object, QStringLiteral("serverContent"), QStringLiteral("server_content"));
    if (content.isObject()) {
        const QJsonObject sc = content.toObject();
        if (has(sc, QStringLiteral("goAway"), QStringLiteral("go_away")))
            return { LiveEvent::goAway() };
        if (auto text = transcriptText(
                sc, QStringLiteral("inputTranscription"), QStringLiteral("input_transcription")))
            events.push_back(LiveEvent::final(*text));
        if (auto text = transcriptText(sc, QStringLiteral("interimInputTranscription"),
                QStringLiteral("interim_input_transcription")))
            events.push_back(LiveEvent::partial(*text));
        const QJsonValue turn
            = lookup(sc, QStringLiteral("turnComplete"), QStringLiteral("turn_complete"));
        bool done = turn.isBool() && turn.toBool();
        const QJsonValue generation = lookup(
            sc, QStringLiteral("generationComplete"), QStringLiteral("generation_complete"));
        if (generation.isBool())
            done = done || generation.toBool();
        if (done)
            events.push_back(LiveEvent::turnComplete());
    }

    if (has(object, QStringLiteral("goAway"), QStringLiteral("go_away")))
        return { LiveEvent::goAway() };
    return events;
}

std::optional<LiveEvent> decode(const QByteArray& message)
{
    auto events = decodeAll(message);
    if (events.empty())
        return std::nullopt;
    return events.front();
}

} // namespace lumavert::LiveProtocol
