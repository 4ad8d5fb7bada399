#include "core/history/ChatStyleInference.h"
#include "base/Text.h"

#include <algorithm>

namespace lumavert::ConversationStyle {
namespace {

bool hasCasedLetter(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if (QChar::isUpper(c) || QChar::isLower(c))
            return true;
    }
    return false;
}

bool hasUpperCase(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        if (QChar::isUpper(c))
            return true;
    }
    return false;
}

} // namespace

std::optional<WritingStyle> inferredStyle(const QStringList& messages)
{
    QStringList recent;
    for (qsizetype i = std::max<qsizetype>(0, messages.size() - window); i < messages.size(); ++i) {
        const QString trimmed = messages.at(i).trimmed();
        if (!trimmed.isEmpty())
            recent << trimmed;
    }
    int words = 0;
    for (const QString& message : recent)
        words += int(Text::whitespaceWordCount(message));
    if (recent.size() < minimumMessages && words < minimumWords)
        return std::nullopt;

    int withLetters = 0;
    int lowerOnly = 0;
    for (const QString& message : recent) {
        if (!hasCasedLetter(message))
            continue;
        ++withLetters;
        if (!hasUpperCase(message))
            ++lowerOnly;
    }
    if (withLetters > 0 && 3 * lowerOnly >= 2 * withLetters)
        return WritingStyle::veryCasual;

    int statements = 0;
    int withoutPeriod = 0;
    for (const QString& message : recent) {
        if (message.endsWith(u'?') || message.endsWith(u'!') || message.endsWith(QChar(0x061F)))
            continue;
        ++statements;
        if (!message.endsWith(u'.') || message.endsWith(QStringLiteral("..")))
            ++withoutPeriod;
    }
    if (statements == 0)
        return std::nullopt;
    return 3 * withoutPeriod >= 2 * statements ? WritingStyle::casual : WritingStyle::formal;
}

} // namespace lumavert::ConversationStyle
