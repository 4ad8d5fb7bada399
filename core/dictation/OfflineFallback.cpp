#include "core/dictation/OfflineFallback.h"
#include "base/Text.h"

#include <QHash>
#include <QNetworkReply>

#include <array>

namespace lumavert::OfflineFallback {
namespace {

// The transport errors, written as the Gemini client writes a `network` text (the decimal number
// of Qt's error), of a host that could not be found or reached and of a failed secure connection.
const std::array<QString, 4>& offlineCodes()
{
    static const std::array<QString, 4> codes {
        QString::number(int(QNetworkReply::HostNotFoundError)),
        QString::number(int(QNetworkReply::ConnectionRefusedError)),
        QString::number(int(QNetworkReply::UnknownNetworkError)),
        QString::number(int(QNetworkReply::SslHandshakeFailedError)),
    };
    return codes;
}

bool isPersianLetter(char32_t scalar)
{
    switch (scalar) {
    case 0x067E:
    case 0x0686:
    case 0x0698:
    case 0x06AF:
    case 0x06A9:
    case 0x06CC:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isOffline(const TranscriptionError& error)
{
    using Case = TranscriptionError::Case;
    if (error.kind() == Case::offline)
        return true;
    if (error.kind() != Case::network)
        return false;
    for (const QString& code : offlineCodes()) {
        if (error.message() == code)
            return true;
    }
    return false;
}

bool isOffline(const TranscriptionFailure& failure)
{
    const auto* error = std::get_if<TranscriptionError>(&failure);
    return error && isOffline(*error);
}

bool hasPersianLetter(const QString& text)
{
    // All six letters are in the Basic Multilingual Plane.
    for (QChar c : text) {
        if (isPersianLetter(c.unicode()))
            return true;
    }
    return false;
}

std::optional<QString> dominantLanguage(const QStringList& texts, const Recognizer& recognize)
{
    QHash<QString, int> tally;
    QStringList order;
    for (const QString& text : texts) {
        const auto recognised = recognize ? recognize(text) : std::nullopt;
        if (!recognised)
            continue;
        const QString language
            = (*recognised == u"fa" || hasPersianLetter(text)) ? QStringLiteral("fa") : *recognised;
        if (!tally.contains(language))
            order.append(language);
        tally[language] += int(Text::whitespaceWordCount(text));
    }
    int total = 0;
    for (int count : std::as_const(tally))
        total += count;
    if (total < 1)
        return std::nullopt;
    QString best;
    int bestCount = -1;
    for (const QString& language : order) {
        if (tally.value(language) > bestCount) {
            best = language;
            bestCount = tally.value(language);
        }
    }
    if (double(bestCount) / double(total) >= 0.7)
        return best;
    return std::nullopt;
}

} // namespace lumavert::OfflineFallback
