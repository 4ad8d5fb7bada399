#pragma once

#include "core/finishing/FinishingPlan.h"
#include "core/finishing/OutputLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lumavert::Finishing {

// The system instruction of a finishing request: the model is an editor, a formatter or a
// translator of a message the person will send, never an assistant.
QString systemInstruction(const FinishingPlan& plan);

// The user prompt of a finishing request. `identifiers` are exact names that may be wrapped in
// backticks (AI chats only); `vocabulary` words to spell exactly; `spellings` (heard form,
// correct form) pairs.
QString prompt(const QString& text, const FinishingPlan& plan, const QStringList& identifiers,
    const QStringList& vocabulary, const QList<OutputLanguage::SpellingPair>& spellings);

// The layout rule lines of an organize plan; empty otherwise.
QStringList layoutRules(const FinishingPlan& plan, const QStringList& identifiers);

} // namespace lumavert::Finishing
