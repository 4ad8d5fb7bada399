#pragma once

#include "core/foundation/Snippet.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumavert {

// What the snippet editor asks before it stores an entry, and the example under its text.
class SnippetChecks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The message for a refused entry; empty when it may be stored. `existing` holds the
    // snippets as { id, trigger } maps.
    Q_INVOKABLE QString problem(const QString& trigger, const QString& expansion,
        const QVariantList& existing, const QString& editedId) const;
    Q_INVOKABLE QString example(const QString& trigger) const { return expansionExample(trigger); }

    static QString expansionExample(const QString& trigger);
    static QString problemWith(const QString& trigger, const QString& expansion,
        const QList<Snippet>& existing, const std::optional<QUuid>& editedId);
};

} // namespace lumavert
