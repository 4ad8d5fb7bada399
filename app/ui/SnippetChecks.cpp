#include "app/ui/SnippetChecks.h"

#include "base/Text.h"
#include "core/foundation/SnippetStore.h"

#include <QVariantMap>

namespace lumavert {

QString SnippetChecks::expansionExample(const QString& trigger)
{
    const QString phrase = Text::trimSpacesAndTabs(trigger).toLower();
    if (phrase == QLatin1String("my address"))
        return QStringLiteral("e.g. 12 Canal Street, Amsterdam");
    if (phrase == QLatin1String("my calendar link"))
        return QStringLiteral("e.g. https://example.com/book-a-meeting");
    if (phrase == QLatin1String("my email"))
        return QStringLiteral("e.g. you@example.com");
    return QStringLiteral("e.g. Thanks, talk soon!");
}

QString SnippetChecks::problemWith(const QString& trigger, const QString& expansion,
    const QList<Snippet>& existing, const std::optional<QUuid>& editedId)
{
    const auto error = SnippetStore::validate(trigger, expansion, existing, editedId);
    return error ? SnippetStore::message(*error) : QString();
}

QString SnippetChecks::problem(const QString& trigger, const QString& expansion,
    const QVariantList& existing, const QString& editedId) const
{
    QList<Snippet> snippets;
    for (const QVariant& item : existing) {
        const QVariantMap map = item.toMap();
        Snippet snippet;
        snippet.id = QUuid(map.value(QStringLiteral("id")).toString());
        snippet.trigger = map.value(QStringLiteral("trigger")).toString();
        snippets.append(snippet);
    }
    const std::optional<QUuid> edited
        = editedId.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid(editedId));
    return problemWith(trigger, expansion, snippets, edited);
}

} // namespace lumavert
