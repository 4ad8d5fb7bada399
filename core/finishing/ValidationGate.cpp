#include "core/finishing/ValidationGate.h"

#include "base/Text.h"
#include "core/finishing/TranscriptSanity.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lumavert::ValidationGate {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 18> numberWords { {
    { "zero", "0" },
    { "one", "1" },
    { "two", "2" },
    { "three", "3" },
    { "four", "4" },
    { "five", "5" },
    { "six", "6" },
    { "seven", "7" },
    { "eight", "8" },
    { "nine", "9" },
    { "ten", "10" },
    { "eleven", "11" },
    { "twelve", "12" },
    { "twenty", "20" },
    { "thirty", "30" },
    { "forty", "40" },
    { "fifty", "50" },
    { "hundred", "100" },
} };

const std::vector<std::pair<IcuRegex, QString>>& numberPatterns()
{
    static const auto patterns = [] {
        std::vector<std::pair<IcuRegex, QString>> list;
        for (const auto& [word, digits] : numberWords)
            list.emplace_back(IcuRegex(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))),
                QString::fromLatin1(digits));
        return list;
    }();
    return patterns;
}

const IcuRegex& answerPattern()
{
    static const IcuRegex pattern(
        QStringLiteral("^(sure|okay|certainly|of course|great question|here('s| is)|i can('|no)t|"
                       "as an ai|i'm (sorry|an ai))\\b"),
        IcuRegex::CaseInsensitive);
    return pattern;
}

QString ratioText(double value)
{
    return QString::asprintf("%.2f", value);
}

} // namespace

QString normalizeNumbers(const QString& text)
{
    QString result = Text::lowercased(text);
    for (const auto& [pattern, digits] : numberPatterns())
        result = pattern.replaceAll(result, digits);
    return result;
}

QStringList contentWords(const QString& text)
{
    return TranscriptSanity::repetitionWords(normalizeNumbers(text));
}

QSet<QString> trigrams(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text) {
        if (!c.isSpace())
            compact.append(c);
    }
    const QStringList characters = Text::graphemes(compact);
    QSet<QString> set;
    if (characters.isEmpty())
        return set;
    if (characters.size() < 3) {
        set.insert(compact);
        return set;
    }
    set.reserve(characters.size());
    for (qsizetype i = 0; i + 2 < characters.size(); ++i)
        set.insert(characters[i] + characters[i + 1] + characters[i + 2]);
    return set;
}

double similarity(const QString& a, const QString& b)
{
    const QSet<QString> first = trigrams(a);
    const QSet<QString> second = trigrams(b);
    if (first.isEmpty() || second.isEmpty())
        return a == b ? 1.0 : 0.0;
    const QSet<QString>& smaller = first.size() <= second.size() ? first : second;
    const QSet<QString>& larger = first.size() <= second.size() ? second : first;
    qsizetype shared = 0;
    for (const QString& triple : smaller)
        shared += larger.contains(triple);
    return double(shared) / double(smaller.size());
}

Verdict validate(const QString& raw, const QString& cleaned)
{
    const QStringList in = contentWords(raw);
    const QStringList out = contentWords(cleaned);

    if (out.isEmpty())
        return in.isEmpty() ? Verdict::accept() : Verdict::reject(QStringLiteral("empty_output"));

    // "Sure, I can come." is fine when the speaker said sure too.
    if (answerPattern().firstMatch(cleaned) && (in.isEmpty() || out.front() != in.front()))
        return Verdict::reject(QStringLiteral("answer_pattern"));

    if (cleaned.contains(QLatin1String("as an ai"), Qt::CaseInsensitive)
        || cleaned.contains(QLatin1String("language model"), Qt::CaseInsensitive))
        return Verdict::reject(QStringLiteral("ai_selfreference"));

    if (in.isEmpty())
        return Verdict::accept();

    const double ratio = double(out.size()) / double(in.size());
    if (in.size() >= 3 && ratio > 1.6)
        return Verdict::reject(QStringLiteral("expansion_ratio_") + ratioText(ratio));
    if (in.size() >= 6 && ratio < 0.2)
        return Verdict::reject(QStringLiteral("shrink_ratio_") + ratioText(ratio));

    const QSet<QString> inSet(in.begin(), in.end());
    const auto sharedWords = std::count_if(
        out.begin(), out.end(), [&](const QString& w) { return inSet.contains(w); });
    const double share = double(sharedWords) / double(out.size());
    const double triples = similarity(normalizeNumbers(raw), normalizeNumbers(cleaned));
    if (share < 0.5 && triples < 0.55)
        return Verdict::reject(QStringLiteral("content_divergence_c") + ratioText(share)
            + QStringLiteral("_t") + ratioText(triples));
    return Verdict::accept();
}

QString stripArtifacts(const QString& reply)
{
    QString text = reply.trimmed();
    if (text.startsWith(QLatin1String("```"))) {
        static const IcuRegex fence(QStringLiteral("```[a-z]*\\n?"));
        text = fence.replaceAll(text, QString());
        text.remove(QLatin1String("```"));
        text = text.trimmed();
    }
    for (const char* label : { "CLEAN:", "Clean:", "Transcript:", "TRANSCRIPT:" }) {
        if (text.startsWith(QLatin1String(label)))
            text = text.mid(qsizetype(qstrlen(label))).trimmed();
    }
    if (text.size() > 1 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text;
}

} // namespace lumavert::ValidationGate
