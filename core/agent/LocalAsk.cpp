#include "core/agent/LocalAsk.h"

#include "base/AgentTextRules.h"
#include "base/Text.h"
#include "core/finishing/PromptPack.h"
#include "core/foundation/SnippetEngine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lumavert::LocalAsk {
namespace {

// The shared neutraliser, plus the closing tags of this prompt's own blocks.
QString neutralized(const QString& text)
{
    return AgentTextRules::guardClosingTags(PromptPack::neutralizeClosingTags(text),
        { QStringLiteral("question"), QStringLiteral("sources"), QStringLiteral("names") });
}

using namespace AgentTextRules;

// A calendar day in the local time zone, written strictly as yyyy-MM-dd.
std::optional<QDate> strictDay(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    static const IcuRegex shape(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
    if (!shape.matchesWhole(text))
        return std::nullopt;
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

} // namespace

QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::draft:
        return QStringLiteral("draft");
    case Kind::meeting:
        return QStringLiteral("meeting");
    case Kind::dictation:
        return QStringLiteral("dictation");
    case Kind::transcription:
        return QStringLiteral("transcription");
    }
    return {};
}

std::optional<Kind> kindFromRaw(const QString& raw)
{
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString title(Kind kind)
{
    switch (kind) {
    case Kind::draft:
        return QStringLiteral("Draft");
    case Kind::meeting:
        return QStringLiteral("Meeting");
    case Kind::dictation:
        return QStringLiteral("Dictation");
    case Kind::transcription:
        return QStringLiteral("Transcription");
    }
    return {};
}

const QList<Kind>& allKinds()
{
    static const QList<Kind> kinds
        = { Kind::draft, Kind::meeting, Kind::dictation, Kind::transcription };
    return kinds;
}

const QSet<Kind>& defaultSet()
{
    static const QSet<Kind> kinds = { Kind::draft, Kind::meeting, Kind::dictation };
    return kinds;
}

bool Plan::covers(const QDateTime& date) const
{
    return (!from || date >= *from) && (!to || date <= *to);
}

QString planPrompt(const QString& question, const QDateTime& today,
    const std::optional<QString>& conversation, const QStringList& languages)
{
    const QString day
        = QLocale::c().toString(today.toLocalTime().date(), QStringLiteral("yyyy-MM-dd (dddd)"));
    const QString languageClause = languages.isEmpty()
        ? QStringLiteral("and the same words in English and in the question's language")
        : QStringLiteral("and every key word and name in each language the notes are written in: ")
            + languages.join(QStringLiteral(", "))
            + QString::fromUtf8(" (\"Sara\" and \"سارا\", \"debts\" and \"بدهی\")");
    QStringList lines;
    lines << QStringLiteral("The user is asking about their own notes, meeting notes and "
                            "dictations on their computer. Today is ")
            + day + QStringLiteral(".");
    lines << QStringLiteral("Turn the question below into a search. Return JSON only: {\"terms\": "
                            "[...], \"from\": \"YYYY-MM-DD\" or null, \"to\": \"YYYY-MM-DD\" or "
                            "null, \"title\": \"...\"}.");
    lines << QStringLiteral("- terms: up to 16 short words or names that would appear in the "
                            "notes: the key names, topics and nouns, plus close synonyms, ")
            + languageClause + QStringLiteral(". No stopwords.");
    lines << QStringLiteral("- from/to: only when the question names a day or a time (\"on Oct "
                            "20\", \"yesterday\", \"last week\", \"in September\"); one day gives "
                            "the same from and to. A date without a year is the latest one up to "
                            "today. Otherwise null.");
    lines << QStringLiteral("- title: a heading of 2 to 5 words for the answer, in the question's "
                            "language (\"Oct 20 meetings\", \"Pricing decisions\"), with any typo "
                            "in the question corrected. No full stop.");
    lines << QString();
    if (conversation) {
        lines << QStringLiteral("The question may follow up on this conversation (\"the second "
                                "one\", \"what did we decide?\"): use it to know what the question "
                                "refers to. When it follows up on meetings or notes the "
                                "conversation was about, set from/to to their dates and include "
                                "their key words in terms.");
        lines << QStringLiteral("<conversation>");
        lines << neutralized(*conversation);
        lines << QStringLiteral("</conversation>");
    }
    lines << QStringLiteral("<question>");
    lines << neutralized(question);
    lines << QStringLiteral("</question>");
    return lines.join(QLatin1Char('\n'));
}

Plan parsePlan(const QString& reply, const QString& question)
{
    Plan fallback;
    fallback.terms = words(question);

    QString text = trimWhiteAndLineBreaks(reply);
    const QString fence = QStringLiteral("```");
    if (text.startsWith(fence)) {
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        text = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);
        const qsizetype closing = text.lastIndexOf(fence);
        if (closing >= 0)
            text = text.left(closing);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fallback;
    const QJsonObject object = document.object();

    Plan plan;
    const QJsonValue terms = object.value(QStringLiteral("terms"));
    if (terms.isArray()) {
        const QJsonArray array = terms.toArray();
        bool allStrings = true;
        for (const QJsonValue& item : array)
            allStrings = allStrings && item.isString();
        if (allStrings) {
            for (const QJsonValue& item : array) {
                const QString term = Text::trimSpacesAndTabs(item.toString());
                if (!term.isEmpty())
                    plan.terms << term;
            }
        }
    }
    if (plan.terms.isEmpty())
        plan.terms = fallback.terms;

    if (const auto day = strictDay(object.value(QStringLiteral("from"))))
        plan.from = day->startOfDay();
    // The next day's start minus one second, so days when the clocks change end right too.
    if (const auto day = strictDay(object.value(QStringLiteral("to"))))
        plan.to = day->addDays(1).startOfDay().addSecs(-1);

    const QJsonValue heading = object.value(QStringLiteral("title"));
    if (heading.isString()) {
        const QString cut = Text::graphemePrefix(trimWhiteAndLineBreaks(heading.toString()), 60);
        if (!cut.isEmpty())
            plan.title = cut;
    }
    return plan;
}

QStringList words(const QString& text)
{
    QStringList result;
    const QString folded = SnippetEngine::fold(Text::lowercased(text));
    for (const QString& piece : splitWhiteAndLineBreaks(folded)) {
        if (Text::graphemeCount(piece) >= 2)
            result << piece;
    }
    return result;
}

} // namespace lumavert::LocalAsk
