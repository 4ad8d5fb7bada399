#include "core/finishing/WordJudge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace lumavert::WordJudge {

QString prompt(const std::vector<CorrectionLearner::Candidate>& candidates)
{
    QStringList lines;
    for (const auto& candidate : candidates)
        lines.append(candidate.wrong + QStringLiteral(" \u2192 ") + candidate.right);
    return QStringLiteral("Right after dictating, the user corrected these words (what the speech "
                          "model wrote \u2192 what they meant):\n")
        + lines.join(QLatin1Char('\n'))
        + QStringLiteral(
            "\n\nWhich corrected words belong in their personal dictionary, so speech recognition "
            "spells them right next time? Yes: names of people, places, companies and products, "
            "technical terms, and uncommon words or spellings in any language. No: ordinary words "
            "fixed for grammar or a different choice of word (\"their \u2192 there\", \"a \u2192 "
            "the\", \"great \u2192 good\"), and anything that looks like a typo or a half-typed "
            "word.\n")
        + QStringLiteral(
            "Reply with JSON only: {\"accepted\": [\"the corrected words to add, exactly as "
            "written above\"]}");
}

std::vector<CorrectionLearner::Candidate> accepted(
    const QString& reply, const std::vector<CorrectionLearner::Candidate>& candidates)
{
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    const qsizetype close = reply.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || open >= close)
        return {};
    const QJsonDocument document
        = QJsonDocument::fromJson(reply.mid(open, close - open + 1).toUtf8());
    if (!document.isObject())
        return {};
    const QJsonValue list = document.object().value(QLatin1String("accepted"));
    if (!list.isArray())
        return {};
    QSet<QString> words;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isString())
            return {};
        QString word = value.toString();
        qsizetype start = 0;
        qsizetype end = word.size();
        const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(word.at(start)))
            ++start;
        while (end > start && blank(word.at(end - 1)))
            --end;
        words.insert(word.mid(start, end - start));
    }
    std::vector<CorrectionLearner::Candidate> result;
    for (const auto& candidate : candidates) {
        if (words.contains(candidate.right))
            result.push_back(candidate);
    }
    return result;
}

} // namespace lumavert::WordJudge
