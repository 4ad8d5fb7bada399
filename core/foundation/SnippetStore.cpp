#include "core/foundation/SnippetStore.h"

#include "base/Log.h"
#include "base/Text.h"
#include "core/foundation/DefaultsQuarantine.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetEngine.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace lumavert {
namespace {

struct Decoded
{
    QList<Snippet> snippets;
    // Something stored could not be read: the whole value or some of its entries.
    bool damaged = false;
};

Decoded decode(const std::optional<QVariant>& stored)
{
    if (!stored)
        return {};
    if (stored->typeId() != QMetaType::QByteArray)
        return { {}, true };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return { {}, true };
    Decoded decoded;
    for (const QJsonValue& value : document.array()) {
        const auto snippet = value.isObject() ? Snippet::fromJson(value.toObject()) : std::nullopt;
        if (snippet)
            decoded.snippets << *snippet;
        else
            decoded.damaged = true;
    }
    return decoded;
}

std::optional<QVariant> storedValue(const UserDefaults& defaults)
{
    return defaults.object(SnippetStore::key);
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

QString SnippetStore::message(ValidationError error)
{
    switch (error) {
    case ValidationError::emptyTrigger:
        return QStringLiteral("Add the phrase you'll say.");
    case ValidationError::triggerTooLong:
        return QStringLiteral("Keep the phrase under 60 characters.");
    case ValidationError::emptyExpansion:
        return QStringLiteral("Add the text to type.");
    case ValidationError::expansionTooLong:
        return QStringLiteral("Snippets can be up to 5,000 characters.");
    case ValidationError::duplicate:
        return QStringLiteral("You already have a snippet for that phrase.");
    }
    return {};
}

QList<Snippet> SnippetStore::snippets()
{
    return decode(storedValue(*UserDefaults::standard())).snippets;
}

void SnippetStore::write(const QList<Snippet>& snippets)
{
    QJsonArray array;
    for (const Snippet& snippet : snippets) {
        const auto object = snippet.toJson();
        if (!object)
            return;
        array.append(*object);
    }
    const QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);

    auto defaults = UserDefaults::standard();
    // What could not be read would be gone after this write: keep its raw form first.
    const auto stored = storedValue(*defaults);
    if (stored && decode(stored).damaged) {
        const QString aside = DefaultsQuarantine::keepAside(*defaults, key, *stored);
        if (!aside.isEmpty())
            qCWarning(Log::ui()).noquote()
                << "Stored snippets could not all be read; kept the raw value under" << aside;
    }
    defaults->set(key, bytes);
    NotificationCenter::defaultCenter().post(SettingsStore::settingChangedName(), key);
}

std::optional<SnippetStore::ValidationError> SnippetStore::validate(const QString& trigger,
    const QString& expansion, const QList<Snippet>& snippets, const std::optional<QUuid>& editedId)
{
    const QString newTrigger = trimmed(trigger);
    const QString newExpansion = trimmed(expansion);
    const QString normalized = SnippetEngine::normalize(newTrigger);
    if (normalized.isEmpty())
        return ValidationError::emptyTrigger;
    if (Text::graphemeCount(newTrigger) > maxTriggerLength)
        return ValidationError::triggerTooLong;
    if (newExpansion.isEmpty())
        return ValidationError::emptyExpansion;
    if (Text::graphemeCount(newExpansion) > maxExpansionLength)
        return ValidationError::expansionTooLong;
    for (const Snippet& snippet : snippets) {
        if (editedId && snippet.id == *editedId)
            continue;
        if (SnippetEngine::normalize(snippet.trigger) == normalized)
            return ValidationError::duplicate;
    }
    return std::nullopt;
}

std::optional<SnippetStore::ValidationError> SnippetStore::save(
    const QString& trigger, const QString& expansion, const std::optional<QUuid>& id)
{
    QList<Snippet> list = snippets();
    if (const auto problem = validate(trigger, expansion, list, id))
        return problem;
    const QString newTrigger = trimmed(trigger);
    const QString newExpansion = trimmed(expansion);
    if (id) {
        for (Snippet& snippet : list) {
            if (snippet.id != *id)
                continue;
            snippet.trigger = newTrigger;
            snippet.expansion = newExpansion;
            write(list);
            return std::nullopt;
        }
    }
    list << Snippet::make(newTrigger, newExpansion);
    write(list);
    return std::nullopt;
}

void SnippetStore::remove(const QUuid& id)
{
    QList<Snippet> list = snippets();
    list.removeIf([&id](const Snippet& snippet) { return snippet.id == id; });
    write(list);
}

} // namespace lumavert
