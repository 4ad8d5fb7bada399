#include "core/finishing/CommonWords.h"

#include "core/foundation/CoreResources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace lumavert::CommonWords {

QSet<QString> parse(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return {};
    QSet<QString> set;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return {};
        set.insert(value.toString());
    }
    return set;
}

QSet<QString> load(const QStringList& folders)
{
    // A missing bundle only leaves the list empty: words count as uncommon, nothing breaks.
    const auto bundle = CoreResources::findBundle(folders);
    if (!bundle)
        return {};
    QFile file(*bundle + QStringLiteral("/common_words.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

const QSet<QString>& words()
{
    static const QSet<QString> set = load(CoreResources::candidateFolders());
    return set;
}

bool contains(const QString& word)
{
    return words().contains(word.toLower());
}

} // namespace lumavert::CommonWords
