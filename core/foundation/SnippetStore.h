#pragma once

#include "core/foundation/Snippet.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumavert {

// The user's snippets: one JSON array under "snippets" in the standard user defaults, read
// afresh by every call.
struct SnippetStore
{
    static inline const QString key = QStringLiteral("snippets");
    static constexpr int maxTriggerLength = 60;
    static constexpr int maxExpansionLength = 5000;

    enum class ValidationError {
        emptyTrigger,
        triggerTooLong,
        emptyExpansion,
        expansionTooLong,
        duplicate
    };
    // The sentence the entry sheet shows.
    static QString message(ValidationError error);

    // In stored order. An entry that cannot be read is left out; the others still read.
    static QList<Snippet> snippets();
    // Replaces the stored list and posts the setting-changed notification with "snippets".
    static void write(const QList<Snippet>& snippets);

    static std::optional<ValidationError> validate(const QString& trigger, const QString& expansion,
        const QList<Snippet>& snippets, const std::optional<QUuid>& editedId);
    // Stores the snippet (edits the one with `id` when there is one) unless a rule is broken.
    static std::optional<ValidationError> save(const QString& trigger, const QString& expansion,
        const std::optional<QUuid>& id = std::nullopt);
    static void remove(const QUuid& id);
};

} // namespace lumavert
