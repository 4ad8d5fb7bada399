#include "core/history/HistoryLetterPairs.h"

#include "base/Fts5Tokenizer.h"
#include "base/Utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

namespace lumavert::HistoryLetterPairs {
namespace {

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// A row's text: each character, then the pair it starts. A query's text is its one term.
int tokenize(
    Fts5Tokenizer*, void* context, int flags, const char* text, int size, TokenCallback token)
{
    // ASCII bytes never occur inside a longer UTF-8 sequence, so folding them byte by byte
    // leaves every other character as it was.
    std::string folded(text, size_t(std::max(size, 0)));
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    if ((flags & FTS5_TOKENIZE_QUERY) != 0)
        return folded.empty() ? SQLITE_OK : token(context, 0, folded.data(), size, 0, size);
    const auto* bytes = reinterpret_cast<const unsigned char*>(folded.data());
    int start = 0;
    int next = 0;
    if (size > 0)
        Utf8::decode(bytes, size, next);
    while (start < size) {
        int after = next;
        if (after < size)
            Utf8::decode(bytes, size, after);
        if (int rc = token(context, 0, folded.data() + start, next - start, start, next);
            rc != SQLITE_OK)
            return rc;
        if (next < size) {
            if (int rc = token(context, 0, folded.data() + start, after - start, start, after);
                rc != SQLITE_OK)
                return rc;
        }
        start = next;
        next = after;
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
    const qsizetype length = search.toUcs4().size();
    if (length == 0 || length > kLongestSearch)
        return std::nullopt;
    return QLatin1Char('"') + QString(search).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QStringList terms(const QString& text)
{
    return Fts5::terms<tokenize>(text);
}

} // namespace lumavert::HistoryLetterPairs
