#pragma once

#include "core/finishing/OutputLanguage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace lumavert::ChatLanguage {

// Persian typed in Latin letters.
inline const QString finglish = QStringLiteral("fa-Latn");

namespace Reading {
// No language can be named; the output language stays.
struct Keep
{
    QString reason;
    bool operator==(const Keep&) const = default;
};
// Decided from the writing system alone.
struct Language
{
    QString tag;
    bool operator==(const Language&) const = default;
};
// A model has to decide; at most ten of the user's messages to show it.
struct Ask
{
    QStringList messages;
    bool operator==(const Ask&) const = default;
};
} // namespace Reading

using ReadingResult = std::variant<Reading::Keep, Reading::Language, Reading::Ask>;

struct Verdict
{
    // None: no change of language.
    std::optional<QString> tag;
    QString reason;
    QStringList examples;
    qint64 readMilliseconds = 0;
    qint64 decideMilliseconds = 0;

    Verdict() = default;
    Verdict(std::optional<QString> tag, QString reason, QStringList examples = {})
        : tag(std::move(tag))
        , reason(std::move(reason))
        , examples(std::move(examples))
    {
    }
    bool operator==(const Verdict&) const = default;
};

enum class Side { own, other };

struct Line
{
    std::optional<Side> side;
    QString text;
    bool operator==(const Line&) const = default;
};

struct Analysis
{
    std::optional<QString> code;
    int weight = 0;
    bool operator==(const Analysis&) const = default;
};

// Which language the user writes in the chat on the screen, from the chat lines of the
// conversation reader ("[right] " the user's own, "[left] " another person's, "⟦" markers).
ReadingResult read(const QString& chatText);

// The one-tag question for a model about the user's messages.
QString modelPrompt(const QStringList& messages);
// The model's reply as a tag (none: no change) and a reason.
std::pair<std::optional<QString>, QString> modelVerdict(const QString& reply);

std::vector<Line> lines(const QString& chatText);
std::optional<Line> parseLine(const QString& line);
Analysis analyze(const QString& message);
// Unicode alphabetic scalars.
int letters(const QString& text);
std::optional<OutputLanguage::Script> dominantScript(
    const std::vector<OutputLanguage::Word>& words);
// The first offered tag of a language code ("pt" → "pt-BR"); the code itself when none is offered.
QString fullTag(const QString& code);
bool canDecideLocally(const QStringList& messages);
Verdict localVerdict(const QStringList& messages);

// Folded language names (English, Persian and native) → the offered tag of that language.
const QHash<QString, QString>& languageNames();
// Case and diacritic folding of a language name, with Persian letter forms unified.
QString foldName(const QString& name);

} // namespace lumavert::ChatLanguage
