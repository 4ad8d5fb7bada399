#include "core/history/HistoryWordPairs.h"

#include "base/Fts5Tokenizer.h"
#include "base/Utf8.h"

#include <QChar>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lumavert::HistoryWordPairs {
namespace {

struct Word
{
    std::u32string text; // folded
    int start = 0; // byte offsets in the tokenized text
    int end = 0;
};

bool isWordCharacter(char32_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// LIKE folds ASCII letters only; so does the index, so that a LIKE match is always an index match.
char32_t folded(char32_t c)
{
    return c >= u'A' && c <= u'Z' ? c + 32 : c;
}

void append(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::vector<Word> wordsOf(const char* text, int size)
{
    std::vector<Word> words;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    Word current;
    int at = 0;
    while (at < size) {
        const int start = at;
        const char32_t c = Utf8::decode(bytes, size, at);
        if (isWordCharacter(c)) {
            if (current.text.empty())
                current.start = start;
            current.text += folded(c);
            current.end = at;
        } else if (!current.text.empty()) {
            words.push_back(std::move(current));
            current = {};
        }
    }
    if (!current.text.empty())
        words.push_back(std::move(current));
    return words;
}

// The term of a pair whose first word ends with the last `endLength` characters of `first`.
std::string pairTerm(const std::u32string& first, size_t endLength, const std::u32string& second)
{
    std::string term;
    for (size_t i = first.size() - endLength; i < first.size(); ++i)
        append(term, first[i]);
    term += ' ';
    const size_t startLength = std::min(second.size(), size_t(kStartLength));
    for (size_t i = 0; i < startLength; ++i)
        append(term, second[i]);
    return term;
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// A row's text: every pair of neighbours, with every ending of the first word up to its length.
// A query's text: its pairs with the first word's longest ending only.
int tokenize(
    Fts5Tokenizer*, void* context, int flags, const char* text, int size, TokenCallback token)
{
    const std::vector<Word> words = wordsOf(text, size);
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::u32string& first = words[i].text;
        const size_t longest = std::min(first.size(), size_t(kEndLength));
        for (size_t length = query ? longest : 1; length <= longest; ++length) {
            const std::string term = pairTerm(first, length, words[i + 1].text);
            if (const int rc = token(
                    context, 0, term.data(), int(term.size()), words[i].start, words[i + 1].end);
                rc != SQLITE_OK)
                return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace

bool registerTokenizer(sqlite3* db)
{
    return Fts5::addTokenizer<tokenize>(db, tokenizerName);
}

std::optional<QString> query(const QString& search)
{
    const QByteArray utf8 = search.toUtf8();
    const std::vector<Word> words = wordsOf(utf8.constData(), int(utf8.size()));
    if (words.size() < 2)
        return std::nullopt;
    // The last word may go on in the row when the search ends inside it; only one shorter than
    // the pairs keep of it needs a prefix.
    const bool lastIsOpen
        = words.back().end == int(utf8.size()) && words.back().text.size() < size_t(kStartLength);
    QStringList pairs;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        QString pair = QLatin1Char('"') + QString::fromStdU32String(words[i].text)
            + QLatin1Char(' ') + QString::fromStdU32String(words[i + 1].text) + QLatin1Char('"');
        if (i + 2 == words.size() && lastIsOpen)
            pair += QStringLiteral(" *");
        pairs << pair;
    }
    return pairs.join(QStringLiteral(" AND "));
}

QStringList terms(const QString& text)
{
    return Fts5::terms<tokenize>(text);
}

} // namespace lumavert::HistoryWordPairs
