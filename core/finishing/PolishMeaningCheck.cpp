#include "core/finishing/PolishMeaningCheck.h"

#include "base/Text.h"
#include "core/finishing/FinishedTextAcceptance.h"

#include <QRegularExpression>

#include <algorithm>

namespace lumavert::Finishing {
namespace {

bool isWordCharacter(uint c)
{
    return QChar::isLetterOrNumber(c) || c == U'\'';
}

QString fromScalar(uint c)
{
    const char32_t scalar = c;
    return QString::fromUcs4(&scalar, 1);
}

void appendExpanded(QStringList& out, const QString& word)
{
    const auto stemThen = [&](qsizetype suffix, const char* then) {
        const QString stem = word.chopped(suffix);
        if (!stem.isEmpty())
            out << stem;
        if (then)
            out << QString::fromLatin1(then);
    };
    if (word == u"can't" || word == u"cannot") {
        out << QStringLiteral("can") << QStringLiteral("not");
    } else if (word == u"won't") {
        out << QStringLiteral("will") << QStringLiteral("not");
    } else if (word == u"shan't") {
        out << QStringLiteral("shall") << QStringLiteral("not");
    } else if (word.endsWith(u"n't")) {
        stemThen(3, "not");
    } else if (word.endsWith(u"'ll")) {
        stemThen(3, "will");
    } else if (word.endsWith(u"'re")) {
        stemThen(3, "are");
    } else if (word.endsWith(u"'ve")) {
        stemThen(3, "have");
    } else if (word.endsWith(u"'m")) {
        stemThen(2, "am");
    } else if (word.endsWith(u"'s") || word.endsWith(u"'d")) {
        stemThen(2, nullptr);
    } else if (const auto it = shorthand().constFind(word); it != shorthand().constEnd()) {
        out << it->split(u' ');
    } else {
        out << numberWords().value(word, word);
    }
}

QStringList sentences(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("[.!?\\n]"));
    return text.split(ends);
}

QString trimmedPunctuation(const QString& word)
{
    const QList<uint> scalars = word.toUcs4();
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && QChar::isPunct(scalars[first]))
        ++first;
    while (last > first && QChar::isPunct(scalars[last - 1]))
        --last;
    return QString::fromUcs4(
        reinterpret_cast<const char32_t*>(scalars.constData()) + first, last - first);
}

QSet<QString> present(const QStringList& words, const QSet<QString>& group)
{
    QSet<QString> result;
    for (const QString& word : words) {
        if (group.contains(word))
            result.insert(word);
    }
    return result;
}

// Capitalised words after a sentence's first must be "I" or words the person said.
bool namesHold(const QString& edited, const QSet<QString>& inputWords)
{
    for (const QString& sentence : sentences(edited)) {
        const QStringList pieces = Text::splitAtWhitespace(sentence);
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString word = trimmedPunctuation(pieces[i]);
            if (word.isEmpty())
                continue;
            const uint first = word.toUcs4().front();
            if (!QChar::isLetter(first) || !QChar::isUpper(first))
                continue;
            if (word != u"I" && !inputWords.contains(Text::lowercased(word)))
                return false;
        }
    }
    return true;
}

} // namespace

const QSet<QString>& negations()
{
    static const QSet<QString> set { "not", "no", "never", "nothing", "cannot", "without", "nobody",
        "nowhere", "neither", "nor" };
    return set;
}

const QSet<QString>& modals()
{
    static const QSet<QString> set { "can", "could", "will", "would", "should", "must", "may",
        "might", "shall" };
    return set;
}

const QSet<QString>& pronouns()
{
    static const QSet<QString> set { "i", "we", "you", "he", "she", "they", "it", "me", "us", "him",
        "her", "them" };
    return set;
}

const QSet<QString>& auxiliaries()
{
    static const QSet<QString> set { "did", "had", "was", "were", "has", "have", "is", "are", "am",
        "do", "does" };
    return set;
}

const QSet<QString>& quantifiers()
{
    static const QSet<QString> set { "all", "some", "none", "every", "any", "each", "both", "few",
        "many", "most" };
    return set;
}

const QSet<QString>& timeWords()
{
    static const QSet<QString> set { "today", "tomorrow", "tonight", "yesterday", "monday",
        "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "morning", "afternoon",
        "evening", "week", "month", "year" };
    return set;
}

const QSet<QString>& greetings()
{
    static const QSet<QString> set { "hi", "hey", "hello", "dear", "thanks", "thank", "regards",
        "cheers", "hope", "best", "sincerely", "sorry" };
    return set;
}

const QSet<QString>& fillers()
{
    static const QSet<QString> set { "the", "a", "an", "so", "um", "uh", "like", "really", "just",
        "very", "actually", "basically", "and", "but", "also", "then", "that", "to", "of", "think",
        "thinking", "probably", "kind", "sort" };
    return set;
}

const QHash<QString, QString>& numberWords()
{
    static const QHash<QString, QString> table { { "zero", "0" }, { "one", "1" }, { "two", "2" },
        { "three", "3" }, { "four", "4" }, { "five", "5" }, { "six", "6" }, { "seven", "7" },
        { "eight", "8" }, { "nine", "9" }, { "ten", "10" }, { "eleven", "11" }, { "twelve", "12" },
        { "fifteen", "15" }, { "twenty", "20" }, { "thirty", "30" }, { "fifty", "50" },
        { "hundred", "100" }, { "thousand", "1000" } };
    return table;
}

const QHash<QString, QString>& shorthand()
{
    static const QHash<QString, QString> table { { "u", "you" }, { "ya", "you" }, { "ur", "your" },
        { "r", "are" }, { "im", "i am" }, { "ive", "i have" }, { "youre", "you are" },
        { "ill", "i will" }, { "youll", "you will" }, { "theyll", "they will" },
        { "itll", "it will" }, { "thats", "that" }, { "whats", "what" }, { "theres", "there" },
        { "dont", "do not" }, { "doesnt", "does not" }, { "didnt", "did not" },
        { "cant", "can not" }, { "wont", "will not" }, { "isnt", "is not" }, { "arent", "are not" },
        { "wasnt", "was not" }, { "werent", "were not" }, { "havent", "have not" },
        { "hasnt", "has not" }, { "shouldnt", "should not" }, { "wouldnt", "would not" },
        { "hes", "he" }, { "couldnt", "could not" }, { "thx", "thank" }, { "thanks", "thank" },
        { "pls", "please" }, { "plz", "please" }, { "lets", "let" }, { "let's", "let" },
        { "gonna", "going to" }, { "wanna", "want to" }, { "gotta", "got to" },
        { "tmrw", "tomorrow" }, { "tmr", "tomorrow" }, { "mins", "minutes" }, { "shes", "she" } };
    return table;
}

QStringList meaningWords(const QString& text)
{
    QString source = text;
    source.replace(QChar(0x2019), u'\'');
    source = Text::lowercased(source);
    QStringList result;
    QString current;
    const auto flush = [&] {
        while (current.startsWith(u'\''))
            current.remove(0, 1);
        while (current.endsWith(u'\''))
            current.chop(1);
        if (!current.isEmpty())
            appendExpanded(result, current);
        current.clear();
    };
    for (const uint c : source.toUcs4()) {
        if (isWordCharacter(c))
            current += fromScalar(c);
        else
            flush();
    }
    flush();
    return result;
}

QStringList droppingAtAll(const QStringList& words, bool drop)
{
    if (!drop)
        return words;
    QStringList result;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == u"at" && i + 1 < words.size() && words[i + 1] == u"all") {
            ++i;
            continue;
        }
        result << words[i];
    }
    return result;
}

int countOf(const QStringList& words, const QSet<QString>& set)
{
    return int(std::count_if(
        words.begin(), words.end(), [&](const QString& w) { return set.contains(w); }));
}

QHash<QString, int> wordCounts(const QStringList& words, const QSet<QString>& set)
{
    QHash<QString, int> counts;
    for (const QString& word : words) {
        if (set.contains(word))
            ++counts[word];
    }
    return counts;
}

QStringList numbers(const QStringList& words)
{
    QStringList result;
    for (const QString& word : words) {
        const QList<uint> scalars = word.toUcs4();
        if (!scalars.isEmpty() && std::all_of(scalars.begin(), scalars.end(), [](uint c) {
                return QChar::isNumber(c);
            }))
            result << word;
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool keepsMeaning(const QString& edited, const QString& input, bool hasVoice)
{
    const QStringList in = droppingAtAll(meaningWords(input), hasVoice);
    const QStringList out = droppingAtAll(meaningWords(edited), hasVoice);
    if (in.isEmpty())
        return false;
    if (Text::questionMarkCount(edited) != Text::questionMarkCount(input))
        return false;
    const double ratio = double(out.size()) / double(in.size());
    if (ratio < 0.6 || ratio > 1.5)
        return false;
    if (countOf(out, negations()) != countOf(in, negations()))
        return false;
    if (wordCounts(out, modals()) != wordCounts(in, modals()))
        return false;

    QList<const QSet<QString>*> groups { &quantifiers(), &timeWords() };
    if (!hasVoice)
        groups << &pronouns() << &auxiliaries();
    for (const QSet<QString>* group : groups) {
        if (present(out, *group) != present(in, *group))
            return false;
    }
    if (numbers(out) != numbers(in))
        return false;
    const QHash<QString, int> greetedIn = wordCounts(in, greetings());
    const QHash<QString, int> greetedOut = wordCounts(out, greetings());
    for (auto it = greetedOut.constBegin(); it != greetedOut.constEnd(); ++it) {
        if (greetedIn.value(it.key()) < it.value())
            return false;
    }
    const QSet<QString> inSet(in.begin(), in.end());
    if (!namesHold(edited, inSet))
        return false;

    QSet<QString> stopWords = fillers();
    if (hasVoice)
        stopWords.unite(pronouns()).unite(auxiliaries());
    const QSet<QString> outSet(out.begin(), out.end());
    int foundTotal = 0;
    int wordTotal = 0;
    for (const QString& sentence : sentences(input)) {
        QStringList content;
        for (const QString& word : meaningWords(sentence)) {
            if (!stopWords.contains(word))
                content << word;
        }
        const int found = int(std::count_if(
            content.begin(), content.end(), [&](const QString& w) { return outSet.contains(w); }));
        if (content.size() >= 3 && double(found) / double(content.size()) < 0.6)
            return false;
        foundTotal += found;
        wordTotal += int(content.size());
    }
    return wordTotal == 0 || double(foundTotal) / double(wordTotal) >= 0.75;
}

} // namespace lumavert::Finishing
