#pragma once

#include "base/Text.h"
#include "core/finishing/FinishingPlan.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::Finishing {

// "(?s)<out>(.*?)(?:</out>|$)": the finished text between the tags (or to the end).
const IcuRegex& outPattern();
// An assistant's opening words ("Sure", "Here is", …).
const IcuRegex& openerPattern();
// A spoken opening of agreement ("yeah", "okay", …).
const IcuRegex& agreementPattern();
// A line that looks like program code.
const IcuRegex& codePattern();
// A list marker at the start of a line ("1.", "2)", "-", "*", "•").
const IcuRegex& listMarkerPattern();

// Words the layout check ignores (spoken ordinals, fillers, articles).
const QSet<QString>& structureWords();
// "zero" → "0" … "ten" → "10".
const QHash<QString, QString>& digitWords();

// Arabic-Indic and Extended Arabic-Indic digits become ASCII digits; everything else stays.
QString normalizedDigits(const QString& text);

// The finished text that may replace the transcript, or nothing when the model's reply is
// rejected (the transcript is then inserted as spoken).
std::optional<QString> accept(
    const QString& reply, const QString& input, const FinishingPlan& plan);

// The lower-cased words of a text, digit words as digits; `splitIdentifiers` breaks camelCase
// and the separators ".", "_", "/", "-".
QStringList words(const QString& text, bool splitIdentifiers);
// The share of the list's entries (with repeats) that are in the set; 1 for an empty list.
double share(const QStringList& list, const QSet<QString>& set);
// The lower-cased tokens a finished text must still contain: numbers of two or more digits,
// identifiers, file and dotted names, and capitalised Latin names inside non-Latin speech.
QStringList mustKeepTokens(const QString& input);
// Whole-text form: holds a letter of one of the listed non-Latin scripts.
bool hasNonLatinLetters(const QString& text);
// Token form: holds a letter that is not Latin (letters of unlisted scripts count).
bool tokenHasNonLatinLetters(const QString& token);

} // namespace lumavert::Finishing
