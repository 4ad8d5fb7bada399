#pragma once

#include "base/Text.h"
#include "platform/LanguageIdentifier.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace lumavert::OutputLanguage {

enum class Decision { keep, translate };
// "keep" or "translate", as callers record it.
QString rawValue(Decision decision);

enum class Script {
    latin,
    arabic,
    cyrillic,
    greek,
    hebrew,
    cjk,
    devanagari,
    bengali,
    gurmukhi,
    gujarati,
    tamil,
    telugu,
    kannada,
    malayalam,
    thai,
    georgian,
    armenian,
    ethiopic,
};

struct Word
{
    QString text;
    Script script = Script::latin;
    bool operator==(const Word&) const = default;
};

using Hypothesis = LanguageIdentifier::Hypothesis;
using SpellingPair = std::pair<QString, QString>; // (written form, correct form)

// Whether dictated text is already in the output language or must be translated.
Decision decide(const QString& text, const QString& outputLanguage);

std::optional<Script> script(char32_t scalar);
// The script a language is written in; unknown codes are Latin.
Script languageScript(const QString& languageCode);
// The lower-cased first part of a tag ("zh-Hant" → "zh", "EN" → "en").
QString baseCode(const QString& languageCode);
// The word tokens of a text that hold letters of a known script, each with its main script.
std::vector<Word> words(const QString& text);

// "fa", "ar", "ur", "ps" or nothing.
std::optional<QString> persianLettersLanguage(const QString& text);
// "ko", "ja" or "zh".
QString cjkLanguage(const QString& text);
// At most five, most probable first.
std::vector<Hypothesis> hypotheses(const QString& text);

bool latinTextMatches(const QString& outputLanguage, const QString& text);
bool sameScriptMatches(const QString& outputLanguage, const QString& text, int wordCount);

QString translationPrompt(const QString& text, const QString& outputLanguage,
    const QString& extraInstructions, const QStringList& wordsToSpell,
    const QList<SpellingPair>& spellingPairs, const QStringList& sampleMessages);

// The translation cut out of the model's reply, or nothing when the reply is not a usable
// translation of the source.
std::optional<QString> cleanTranslation(
    const QString& reply, const QString& source, const QString& outputLanguage);

// Characters, a CJK character counting 2.5.
double weightedLength(const QString& text);

const QSet<QString>& recognizableLanguages();
const IcuRegex& linkPattern();
const IcuRegex& outTagPattern();
const IcuRegex& labelPattern();

} // namespace lumavert::OutputLanguage
