#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace lumavert {

// The full-text index's tokenizers here keep no state: any non-null handle will do.
namespace Fts5 {

inline int createTokenizer(void*, const char**, int, Fts5Tokenizer** made)
{
    static int instance = 0;
    *made = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

inline void destroyTokenizer(Fts5Tokenizer*) { }

// Makes `Tokenize` known to the connection as `name`; every connection that writes or asks a
// table using it needs it.
template<auto Tokenize> bool addTokenizer(sqlite3* db, const char* name)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    if (!api)
        return false;
    static fts5_tokenizer tokenizer { createTokenizer, destroyTokenizer, Tokenize };
    return api->xCreateTokenizer(api, name, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

// The terms `Tokenize` makes of `text`, in order.
template<auto Tokenize> QStringList terms(const QString& text)
{
    QStringList list;
    const QByteArray utf8 = text.toUtf8();
    Tokenize(nullptr, &list, 0, utf8.constData(), int(utf8.size()),
        [](void* context, int, const char* term, int size, int, int) {
            static_cast<QStringList*>(context)->append(QString::fromUtf8(term, size));
            return SQLITE_OK;
        });
    return list;
}

} // namespace Fts5
} // namespace lumavert
