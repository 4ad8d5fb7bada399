#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace lumavert {

// One quota refusal (HTTP 429) of the Gemini API on the user's key. Every such answer is
// broadcast once as `geminiLimitReached`, with the limit under the "limit" entry of the posted
// QVariantMap.
struct GeminiLimit
{
    enum class Kind { perMinute, perDay, spendCap };

    Kind kind = Kind::perMinute;
    bool freeTier = false;
    std::optional<qint64> limit;
    std::optional<double> retryAfter;

    bool operator==(const GeminiLimit&) const = default;

    static QString toRaw(Kind kind);
    static std::optional<Kind> kindFromRaw(const QString& raw);

    static GeminiLimit read(const QByteArray& body, std::optional<double> retryAfter);
    // `retryAfterHeader` is the answer's "Retry-After" value, empty when it has none.
    static void post(const QByteArray& body, const QByteArray& retryAfterHeader);
};

// "ai.lumavert.geminiLimitReached"
const QString& geminiLimitReached();

} // namespace lumavert

Q_DECLARE_METATYPE(lumavert::GeminiLimit)
