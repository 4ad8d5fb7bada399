#include "core/finishing/ChatLanguage.h"

#include "base/Text.h"
#include "base/TranslateLanguages.h"
#include "core/finishing/ConversationScope.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>

#include <array>
#include <cmath>
#include <map>

namespace lumavert::ChatLanguage {
namespace {

using OutputLanguage::Script;

constexpr int kMaxMessages = 10;
constexpr int kScriptCount = int(Script::ethiopic) + 1;

QString languagePart(const QString& tag)
{
    QString code = tag;
    code.replace(u'_', u'-');
    return Text::lowercased(code.section(u'-', 0, 0));
}

std::vector<OutputLanguage::Word> wordsOf(const QString& text)
{
    const QString withoutLinks
        = OutputLanguage::linkPattern().replaceAll(text, QStringLiteral(" "));
    return OutputLanguage::words(withoutLinks);
}

std::optional<QString> codeForScript(Script script, const QString& joined)
{
    switch (script) {
    case Script::arabic:
        return OutputLanguage::persianLettersLanguage(joined);
    case Script::greek:
        return QStringLiteral("el");
    case Script::hebrew:
        return QStringLiteral("he");
    case Script::cjk:
        return OutputLanguage::cjkLanguage(joined);
    case Script::thai:
        return QStringLiteral("th");
    case Script::georgian:
        return QStringLiteral("ka");
    case Script::armenian:
        return QStringLiteral("hy");
    default:
        return std::nullopt;
    }
}

QString icuLocale(const QString& tag)
{
    std::array<char, ULOC_FULLNAME_CAPACITY> id {};
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray utf8 = tag.toUtf8();
    uloc_forLanguageTag(utf8.constData(), id.data(), int32_t(id.size()), nullptr, &status);
    return U_FAILURE(status) ? QString::fromUtf8(utf8) : QString::fromLatin1(id.data());
}

// ICU answers an unknown name with the code itself or with a default-locale warning.
QString displayLanguage(const QString& code, const QString& displayLocale)
{
    std::array<UChar, 256> buffer {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(code.toLatin1().constData(),
        displayLocale.toLatin1().constData(), buffer.data(), int32_t(buffer.size()), &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return {};
    const QString name(reinterpret_cast<const QChar*>(buffer.data()), length);
    return name.compare(code, Qt::CaseInsensitive) == 0 ? QString() : name;
}

} // namespace

std::optional<Line> parseLine(const QString& raw)
{
    if (raw.startsWith(u'\u27E6'))
        return std::nullopt;
    Line line;
    QString text = raw;
    if (text.startsWith(ConversationScope::leftTag)) {
        line.side = Side::other;
        text = text.mid(ConversationScope::leftTag.size());
    } else if (text.startsWith(ConversationScope::rightTag)) {
        line.side = Side::own;
        text = text.mid(ConversationScope::rightTag.size());
    }
    if (const qsizetype colon = text.indexOf(QStringLiteral(": ")); colon >= 0) {
        const QString label = text.left(colon);
        if (Text::graphemeCount(label) <= 30 && label.split(u' ', Qt::SkipEmptyParts).size() <= 3)
            text = text.mid(colon + 2);
    }
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    text = text.mid(first, last - first);
    if (text.isEmpty() || ConversationScope::isTimeStamp(text))
        return std::nullopt;
    line.text = text;
    return line;
}

std::vector<Line> lines(const QString& chatText)
{
    std::vector<Line> result;
    for (const QString& raw : chatText.split(u'\n', Qt::SkipEmptyParts)) {
        if (auto line = parseLine(raw))
            result.push_back(std::move(*line));
    }
    return result;
}

int letters(const QString& text)
{
    int count = 0;
    for (const uint c : text.toUcs4())
        count += u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC) ? 1 : 0;
    return count;
}

std::optional<Script> dominantScript(const std::vector<OutputLanguage::Word>& words)
{
    std::array<int, kScriptCount> characters {};
    for (const OutputLanguage::Word& word : words)
        characters[size_t(word.script)] += Text::graphemeCount(word.text);
    // Ties go to the script listed first.
    std::optional<Script> best;
    int most = 0;
    for (int i = 0; i < kScriptCount; ++i) {
        if (characters[size_t(i)] > most) {
            most = characters[size_t(i)];
            best = Script(i);
        }
    }
    return best;
}

Analysis analyze(const QString& message)
{
    const std::vector<OutputLanguage::Word> words = wordsOf(message);
    double weight = 0;
    for (const OutputLanguage::Word& word : words) {
        const int count = letters(word.text);
        weight += word.script == Script::cjk ? std::round(count * 2.5) : count;
    }
    const int total = int(weight);
    if (!((words.size() > 1 || total > 5) && total > 3))
        return {};
    const auto dominant = dominantScript(words);
    if (!dominant)
        return { std::nullopt, total };
    QStringList joined;
    for (const OutputLanguage::Word& word : words) {
        if (word.script == *dominant)
            joined << word.text;
    }
    return { codeForScript(*dominant, joined.join(u' ')), total };
}

QString fullTag(const QString& code)
{
    const QString wanted = code == u"no" ? QStringLiteral("nb") : code;
    for (const QString& tag : TranslateLanguages::all()) {
        if (languagePart(tag) == wanted)
            return tag;
    }
    return code;
}

bool canDecideLocally(const QStringList& messages)
{
    std::vector<OutputLanguage::Word> all;
    for (const QString& message : messages) {
        const auto words = wordsOf(message);
        all.insert(all.end(), words.begin(), words.end());
    }
    const auto dominant = dominantScript(all);
    return dominant && *dominant != Script::latin && *dominant != Script::cyrillic
        && *dominant != Script::devanagari;
}

Verdict localVerdict(const QStringList& messages)
{
    // Ordered so that equal weights go to the code seen first.
    QStringList order;
    QHash<QString, int> weights;
    int unattributed = 0;
    for (const QString& message : messages) {
        const Analysis analysis = analyze(message);
        if (analysis.weight < 1)
            continue;
        if (analysis.code) {
            if (!weights.contains(*analysis.code))
                order << *analysis.code;
            weights[*analysis.code] += analysis.weight;
        } else {
            unattributed += analysis.weight;
        }
    }
    if (order.isEmpty())
        return Verdict(std::nullopt, QStringLiteral("unclear"));
    QString top = order.first();
    int total = unattributed;
    for (const QString& code : order) {
        total += weights.value(code);
        if (weights.value(code) > weights.value(top))
            top = code;
    }
    const int topWeight = weights.value(top);
    const double base = total < 2 ? 1.0 : double(total);
    if (topWeight / base >= 0.75)
        return Verdict(fullTag(top), QStringLiteral("clear"));
    return Verdict(std::nullopt,
        topWeight / 3 < unattributed ? QStringLiteral("unclear") : QStringLiteral("mixed"));
}

ReadingResult read(const QString& chatText)
{
    QStringList kept;
    int weight = 0;
    std::vector<int> weights;
    for (const Line& line : lines(chatText)) {
        if (line.side != Side::own)
            continue;
        const int w = analyze(line.text).weight;
        if (w > 0) {
            kept << line.text;
            weights.push_back(w);
        }
    }
    if (kept.size() > kMaxMessages) {
        const qsizetype drop = kept.size() - kMaxMessages;
        kept = kept.mid(drop);
        weights.erase(weights.begin(), weights.begin() + drop);
    }
    if (kept.isEmpty())
        return Reading::Keep { QStringLiteral("no messages from you yet") };
    for (const int w : weights)
        weight += w;
    if (weight < 20)
        return Reading::Keep { QStringLiteral("too little of yours") };
    if (!canDecideLocally(kept))
        return Reading::Ask { kept };
    const Verdict verdict = localVerdict(kept);
    if (verdict.tag)
        return Reading::Language { *verdict.tag };
    return Reading::Keep { verdict.reason };
}

QString modelPrompt(const QStringList& messages)
{
    QStringList shown;
    for (const QString& message : messages) {
        QString line = message;
        line.replace(u'\n', u' ');
        shown << QStringLiteral("- ") + Text::graphemePrefix(line, 300);
    }
    QString joined = shown.join(u'\n');
    joined.replace(QStringLiteral("</messages>"), QStringLiteral("</ messages>"));
    return QStringLiteral(
               "These are messages one person wrote in a chat. Which language do they write in? "
               "Reply with ONE tag and nothing else:\n"
               "- a BCP-47 language tag such as en, es, fa, ar, de, pt-BR, zh-CN;\n"
               "- \"fa-Latn\" (or \"ar-Latn\", \"hi-Latn\" …) when they type a language in Latin "
               "letters instead of its own script, like Persian written as \"salam chetori\";\n"
               "- \"unclear\" when they mix languages with no main one, or there are too few words "
               "to tell.\n"
               "\n"
               "<messages>\n")
        + joined + QStringLiteral("\n</messages>");
}

std::pair<std::optional<QString>, QString> modelVerdict(const QString& reply)
{
    const auto trims
        = [](QChar c) { return c.isSpace() || c == u'"' || c == u'\'' || c == u'`' || c == u'.'; };
    qsizetype first = 0;
    qsizetype last = reply.size();
    while (first < last && trims(reply[first]))
        ++first;
    while (last > first && trims(reply[last - 1]))
        --last;
    const QString answer = Text::lowercased(reply.mid(first, last - first));

    if (answer == u"unclear")
        return { std::nullopt, QStringLiteral("unclear") };
    if (answer == u"fa-latn")
        return { finglish, QStringLiteral("Finglish") };
    if (answer.endsWith(QStringLiteral("-latn")))
        return { std::nullopt, QStringLiteral("Latin letters") };
    QString hyphenated = answer;
    hyphenated.replace(u'_', u'-');
    const QStringList pieces = hyphenated.split(u'-', Qt::SkipEmptyParts);
    const QString code = pieces.isEmpty() ? QString() : Text::lowercased(pieces.first());
    const bool lettersOnly
        = std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter(); });
    if (code.size() < 2 || code.size() > 3 || !lettersOnly)
        return { std::nullopt, QStringLiteral("unexpected answer") };
    const QString tag = fullTag(code);
    if (TranslateLanguages::all().contains(tag))
        return { tag, QStringLiteral("clear") };
    return { std::nullopt, QStringLiteral("not offered") };
}

QString foldName(const QString& name)
{
    QString folded = Text::foldCaseAndDiacritics(name);
    folded.replace(QChar(0x200C), u' ');
    folded.replace(QChar(0x064A), QChar(0x06CC));
    folded.replace(QChar(0x0643), QChar(0x06A9));
    qsizetype first = 0;
    qsizetype last = folded.size();
    while (first < last && (folded[first] == u' ' || folded[first] == u'\t'))
        ++first;
    while (last > first && (folded[last - 1] == u' ' || folded[last - 1] == u'\t'))
        --last;
    return folded.mid(first, last - first);
}

const QHash<QString, QString>& languageNames()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        QSet<QString> seenCodes;
        for (const QString& tag : TranslateLanguages::all()) {
            QString code = languagePart(tag);
            if (code == u"no")
                code = QStringLiteral("nb");
            if (seenCodes.contains(code))
                continue;
            seenCodes.insert(code);
            const QString own = icuLocale(tag);
            for (const QString& display :
                { QStringLiteral("en_US"), QStringLiteral("fa_IR"), own }) {
                const QString name = displayLanguage(code, display);
                if (name.isEmpty())
                    continue;
                const QString key = foldName(name);
                if (!key.isEmpty() && !names.contains(key))
                    names.insert(key, tag);
            }
        }
        const std::pair<const char*, const char*> aliases[]
            = { { "ترکی", "tr-TR" }, { "عربی", "ar-SA" }, { "farsi", "fa-IR" },
                  { "persian", "fa-IR" }, { "español", "es-ES" }, { "espanol", "es-ES" },
                  { "castellano", "es-ES" }, { "finglish", "fa-Latn" }, { "فینگلیش", "fa-Latn" } };
        for (const auto& [alias, tag] : aliases)
            names.insert(foldName(QString::fromUtf8(alias)), QString::fromLatin1(tag));
        return names;
    }();
    return table;
}

} // namespace lumavert::ChatLanguage
