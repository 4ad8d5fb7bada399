#include "core/cloud/GeminiLimit.h"

#include "base/Text.h"
#include "core/cloud/GeminiClient.h"
#include "core/foundation/NotificationCenter.h"

#include <QStringDecoder>
#include <QVariantMap>

#include <limits>

namespace lumavert {

const QString& geminiLimitReached()
{
    static const QString name = QStringLiteral("ai.lumavert.geminiLimitReached");
    return name;
}

QString GeminiLimit::toRaw(Kind kind)
{
    switch (kind) {
    case Kind::perMinute:
        return QStringLiteral("perMinute");
    case Kind::perDay:
        return QStringLiteral("perDay");
    case Kind::spendCap:
        return QStringLiteral("spendCap");
    }
    return {};
}

std::optional<GeminiLimit::Kind> GeminiLimit::kindFromRaw(const QString& raw)
{
    for (Kind kind : { Kind::perMinute, Kind::perDay, Kind::spendCap }) {
        if (toRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

GeminiLimit GeminiLimit::read(const QByteArray& body, std::optional<double> retryAfter)
{
    const QString text = GeminiClient::utf8Text(body).value_or(QString());
    GeminiLimit limit;
    if (GeminiClient::isSpendCap(body))
        limit.kind = Kind::spendCap;
    else if (GeminiClient::isPerDayQuota(body))
        limit.kind = Kind::perDay;

    static const IcuRegex quotaValue(QStringLiteral("\"quotaValue\"\\s*:\\s*\"?([0-9]+)"));
    if (auto match = quotaValue.firstMatch(text)) {
        QString digits;
        for (QChar c : match->captured(0)) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        }
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        if (ok)
            limit.limit = value;
    }

    const QString lower = text.toLower();
    limit.freeTier
        = lower.contains(QLatin1String("freetier")) || lower.contains(QLatin1String("free_tier"));
    limit.retryAfter = retryAfter;
    return limit;
}

void GeminiLimit::post(const QByteArray& body, const QByteArray& retryAfterHeader)
{
    const GeminiLimit limit = read(body, GeminiClient::retryDelay(body, retryAfterHeader));
    NotificationCenter::defaultCenter().post(geminiLimitReached(),
        QVariantMap { { QStringLiteral("limit"), QVariant::fromValue(limit) } });
}

} // namespace lumavert
