#pragma once

#include "base/Text.h"
#include "core/agent/AgentRequest.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace lumavert::AgentPrompt {

inline constexpr int conversationLimit = 8000;
inline constexpr int documentLimit = 40000;
inline constexpr int snippetPreview = 200;

// The whole system prompt of one request: the rules, then the request's texts as data blocks
// whose tags end in `suffix`.
QString system(const AgentRequest& request, const QString& suffix, const QDateTime& today);
// Eight lower-case hexadecimal characters from the system's secure random source, made anew for
// each request so that screen text cannot guess the tags of its blocks.
QString makeSuffix();
// Appends "<tag_suffix>\ntext\n</tag_suffix>" with the text's closing tags neutralised; nothing
// for an absent or blank text.
void block(const QString& tag, const std::optional<QString>& text, const QString& suffix,
    QStringList& blocks);
QString toolLine(const CustomTool& tool);
// The English name of the language the request was spoken in, when it is clear.
std::optional<QString> answerLanguage(const QString& spoken);
QString replaceRule(const AgentRequest& request);
QString screenNote(const AgentRequest& request, const QString& suffix);

// Days as the prompt writes them ("yyyy-MM-dd", in the given time zone).
QString formatDay(const QDateTime& time, const QTimeZone& zone = QTimeZone::systemTimeZone());
std::optional<QDate> parseDay(const QString& text);
// The first and the last second of a day in the zone; the last is the next day's start minus
// one second, so days when the clocks change have their true length.
QDateTime startOfDay(const QDate& day, const QTimeZone& zone = QTimeZone::systemTimeZone());
QDateTime endOfDay(const QDate& day, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The reply grammar.
const IcuRegex& replyPattern();
const IcuRegex& attributePattern();
const IcuRegex& refPattern();
const IcuRegex& refTagPattern();
const IcuRegex& tagPattern();
const IcuRegex& needsScreenPattern();
QString decodeEntities(const QString& text);
const QString& screenNeededMessage();

// Models.
inline const QString defaultModel = QStringLiteral("gemini-3.5-flash");
inline const QString liteModel = QStringLiteral("gemini-3.5-flash-lite");
const QSet<QString>& liteLanguages();
QString model(const QString& spoken, const std::optional<QString>& selection, bool forceFull,
    bool byLanguage);
QString modelByLanguage(
    const QString& text, const std::optional<QString>& selection, bool forceFull);
// The progress line while the agent waits.
std::optional<QString> statusText(
    bool hasSelection, bool hasConversation, const std::optional<QString>& bundleID);

} // namespace lumavert::AgentPrompt
