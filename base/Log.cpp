#include "base/Log.h"

#include "base/SecretMemory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>

namespace lumavert::Log {
namespace {
std::atomic<bool> g_revealPrivate { false };
const QString kPrivate = QStringLiteral("<private>");
const QString kRedacted = QStringLiteral("<redacted>");

// Shorter secrets would match ordinary words.
constexpr qsizetype kShortestSecret = 8;

const QRegularExpression& headerEcho()
{
    // The header name, its separator and an optional quote stay; the value goes.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re((x-goog-api-key|(?:proxy-)?authorization|set-cookie|cookie)(\\?["']?\s*[:=]\s*\\?["']?)[^\r\n"'\\]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& keyQuery()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(([?&]key=)[^&\s"'\\]+)re"), QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& googleKey()
{
    static const QRegularExpression pattern(QStringLiteral("AIza[0-9A-Za-z_\\-]{35}"));
    return pattern;
}
// Every string inside `value` with the key replaced; `changed` tells whether one held it.
QJsonValue withoutKey(const QJsonValue& value, const QString& key, bool& changed)
{
    if (value.isString()) {
        QString text = value.toString();
        if (!text.contains(key))
            return value;
        changed = true;
        return text.replace(key, kRedacted);
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array.replace(i, withoutKey(array.at(i), key, changed));
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = withoutKey(it.value(), key, changed);
        return object;
    }
    return value;
}
} // namespace

QByteArray withoutKey(QByteArray answer, const QString& key)
{
    if (key.isEmpty())
        return answer;
    QByteArray bytes = key.toUtf8();
    if (key.size() >= kShortestSecret || !answer.contains(bytes)) {
        answer.replace(bytes, kRedacted.toUtf8());
        SecretMemory::wipe(bytes);
        return answer;
    }
    SecretMemory::wipe(bytes);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    if (error.error != QJsonParseError::NoError)
        return answer.replace(key.toUtf8(), kRedacted.toUtf8());
    bool changed = false;
    const QJsonValue root
        = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    const QJsonValue cleaned = withoutKey(root, key, changed);
    if (!changed)
        return answer;
    return (
        cleaned.isArray() ? QJsonDocument(cleaned.toArray()) : QJsonDocument(cleaned.toObject()))
        .toJson(QJsonDocument::Compact);
}

QByteArray withoutKey(QByteArray answer, QByteArrayView key)
{
    if (key.isEmpty())
        return answer;
    if (key.size() >= kShortestSecret || !answer.contains(key))
        return answer.replace(key, kRedacted.toUtf8());
    // A short key is looked for in the answer's strings, which needs it as text for a moment.
    QString text = QString::fromUtf8(key);
    answer = withoutKey(std::move(answer), text);
    SecretMemory::wipe(text);
    return answer;
}

QString withoutKey(QString text, const QString& key)
{
    if (key.isEmpty())
        return text;
    return text.replace(key, kRedacted);
}

QString redact(const QString& text, const QStringList& secrets)
{
    QString out = text;
    for (const QString& secret : secrets) {
        if (secret.size() < kShortestSecret)
            continue;
        out.replace(secret, kRedacted);
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            out.replace(encoded, kRedacted);
    }
    out.replace(headerEcho(), QStringLiteral("\\1\\2") + kRedacted);
    out.replace(keyQuery(), QStringLiteral("\\1") + kRedacted);
    out.replace(googleKey(), kRedacted);
    return out;
}

#define LUMAVERT_CATEGORY(fn, name)                                                                \
    const QLoggingCategory& fn()                                                                   \
    {                                                                                              \
        static const QLoggingCategory category("ai.lumavert.mac." name);                           \
        return category;                                                                           \
    }

LUMAVERT_CATEGORY(session, "session")
LUMAVERT_CATEGORY(hotkey, "hotkey")
LUMAVERT_CATEGORY(audio, "audio")
LUMAVERT_CATEGORY(transcription, "transcription")
LUMAVERT_CATEGORY(insertion, "insertion")
LUMAVERT_CATEGORY(history, "history")
LUMAVERT_CATEGORY(permissions, "permissions")
LUMAVERT_CATEGORY(ui, "ui")
LUMAVERT_CATEGORY(agent, "agent")
LUMAVERT_CATEGORY(flow, "flow")

#undef LUMAVERT_CATEGORY

QString priv(const QString& value)
{
    return g_revealPrivate.load() ? redact(value) : kPrivate;
}

QString priv(qint64 value)
{
    return g_revealPrivate.load() ? QString::number(value) : kPrivate;
}

QString priv(double value)
{
    return g_revealPrivate.load() ? QString::number(value) : kPrivate;
}

void quietUncategorizedDebug()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void setRevealPrivate(bool reveal)
{
    g_revealPrivate.store(reveal);
}

bool revealPrivate()
{
    return g_revealPrivate.load();
}

} // namespace lumavert::Log
