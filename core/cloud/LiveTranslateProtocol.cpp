#include "core/cloud/LiveTranslateProtocol.h"

#include "core/cloud/LiveProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace lumavert::LiveTranslateProtocol {
namespace {

std::optional<Event> transcription(const QJsonObject& content, const QString& key, Event::Case kind)
{
    const QJsonValue value = content.value(key);
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!text.isString() || text.toString().isEmpty())
        return std::nullopt;
    const QJsonValue code = object.value(QStringLiteral("languageCode"));
    Event event { kind, text.toString(), std::nullopt, {} };
    if (code.isString())
        event.language = code.toString();
    return event;
}

} // namespace

QByteArray setupFrame(const QString& target, const std::optional<QString>& handle)
{
    QJsonObject resumption;
    if (handle)
        resumption.insert(QStringLiteral("handle"), *handle);
    const QJsonObject generation {
        { QStringLiteral("responseModalities"), QJsonArray { QStringLiteral("AUDIO") } },
        { QStringLiteral("translationConfig"),
            QJsonObject { { QStringLiteral("targetLanguageCode"), target },
                { QStringLiteral("echoTargetLanguage"), false } } },
    };
    const QJsonObject setup {
        { QStringLiteral("model"), QStringLiteral("models/") + QLatin1String(model) },
        { QStringLiteral("generationConfig"), generation },
        { QStringLiteral("inputAudioTranscription"), QJsonObject {} },
        { QStringLiteral("outputAudioTranscription"), QJsonObject {} },
        { QStringLiteral("sessionResumption"), resumption },
    };
    return QJsonDocument(QJsonObject { { QStringLiteral("setup"), setup } })
        .toJson(QJsonDocument::Compact);
}

QByteArray audioFrame(const QByteArray& pcm)
{
    return LiveProtocol::audioFrame(pcm);
}

std::vector<Event> decode(const QByteArray& message)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();

    if (object.contains(QStringLiteral("setupComplete")))
        return { Event::setupComplete() };
    const QJsonValue errorValue = object.value(QStringLiteral("error"));
    if (errorValue.isObject()) {
        const QJsonValue text = errorValue.toObject().value(QStringLiteral("message"));
        return { Event::failed(
            text.isString() ? text.toString() : QStringLiteral("Live Translate failed")) };
    }

    std::vector<Event> events;
    const QJsonValue update = object.value(QStringLiteral("sessionResumptionUpdate"));
    if (update.isObject()) {
        const QJsonObject u = update.toObject();
        const QJsonValue resumable = u.value(QStringLiteral("resumable"));
        const QJsonValue handle = u.value(QStringLiteral("newHandle"));
        if (resumable.isBool() && resumable.toBool() && handle.isString())
            events.push_back(Event::resumable(handle.toString()));
    }
    if (object.contains(QStringLiteral("goAway")))
        events.push_back(Event::goAway());

    const QJsonValue contentValue = object.value(QStringLiteral("serverContent"));
    if (contentValue.isObject()) {
        const QJsonObject content = contentValue.toObject();
        if (auto heard
            = transcription(content, QStringLiteral("inputTranscription"), Event::Case::heard))
            events.push_back(*heard);
        if (auto translated = transcription(
                content, QStringLiteral("outputTranscription"), Event::Case::translated))
            events.push_back(*translated);
        const QJsonValue turn = content.value(QStringLiteral("modelTurn"));
        const QJsonValue parts = turn.toObject().value(QStringLiteral("parts"));
        if (turn.isObject() && parts.isArray()) {
            const QJsonArray list = parts.toArray();
            const bool allObjects = std::all_of(
                list.begin(), list.end(), [](const QJsonValue& part) { return part.isObject(); });
            for (const QJsonValue& part : list) {
                if (!allObjects)
                    break;
                const QJsonValue inline_ = part.toObject().value(QStringLiteral("inlineData"));
                const QJsonValue data = inline_.toObject().value(QStringLiteral("data"));
                if (!inline_.isObject() || !data.isString())
                    continue;
                auto decoded = QByteArray::fromBase64Encoding(
                    data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (decoded)
                    events.push_back(Event::audioPiece(*decoded));
            }
        }
    }
    return events;
}

} // namespace lumavert::LiveTranslateProtocol
