#pragma once

#include "base/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace lumavert::ReplacementEngine {

// A word the speech model tends to write (`wrong`) and the form the user wants (`right`).
struct Rule
{
    QString wrong;
    QString right;
    bool operator==(const Rule&) const = default;

    // {"wrong": …, "right": …}; both members are required.
    QJsonObject toJson() const;
    static Json::Result<Rule> fromJson(const QJsonObject& object);
};

// Every whole-word occurrence of each rule's wrong form replaced by its right form, longest wrong
// forms first, a plural ending carried over and the speaker's case kept where the rule allows.
QString apply(const QList<Rule>& rules, const QString& text);

// The rules, in their given order, that match somewhere in `text`; for recording a dictation's
// word fixes.
QList<Rule> fired(const QList<Rule>& rules, const QString& text);

} // namespace lumavert::ReplacementEngine
