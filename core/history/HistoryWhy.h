#pragma once

#include "core/history/SessionMeta.h"
#include "platform/LanguageIdentifier.h"

#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumavert {

// The badge of a history row written in another language than most of the list.
struct LanguageTag
{
    QString code;
    QString name; // the language's name for itself
    bool isRightToLeft = false;

    bool operator==(const LanguageTag&) const = default;
};

namespace HistoryWhy {

// The single most likely language of a text, as the platform's recogniser gives it.
struct Hypothesis
{
    QString code;
    double probability = 0;
};
// A fresh recogniser is asked once per text; nothing when it has no hypothesis.
using Recognizer = std::function<std::optional<Hypothesis>(const QString& text)>;

inline constexpr int minimumWords = 3;
inline constexpr double minimumProbability = 0.6;

// The plain sentences under a history entry: what kind of entry it is, or how its text came
// about. `learnedTerms` are the lower-cased dictionary terms learned from corrections.
QStringList lines(const SessionMeta& meta, const QSet<QString>& learnedTerms);

// A rule ("heard → written") with " (learned)" when its written form was learned.
QString tagLearned(const QString& rule, const QSet<QString>& learnedTerms);
// Runs of the spoken text that the finished text dropped, except the heard sides of rules.
QStringList removedWords(
    const QString& spoken, const QString& finished, const QStringList& appliedRules);
// Words of the finished text that were never spoken and came from no rule.
int rewordedCount(const QString& spoken, const QString& finished, const QStringList& appliedRules);

// Text of Arabic script with any of these six letters is Persian, whatever the recogniser says.
bool hasPersianLetter(const QString& text);
std::optional<QString> language(const QString& text, const Recognizer& recognizer);
// The language found in most texts; ties go to the code that sorts first.
std::optional<QString> dominantLanguage(const QStringList& texts, const Recognizer& recognizer);
// A badge only when the text's language differs from the dominant one.
std::optional<LanguageTag> languageTag(
    const QString& text, const std::optional<QString>& dominant, const Recognizer& recognizer);

// The identifier's best hypothesis, each text asked once while the recogniser lives (up to a
// few thousand texts, then it starts afresh); copies share their answers, from any thread.
Recognizer remembering(std::shared_ptr<const LanguageIdentifier> identifier);
// The chip of a text in another language than the usual one, named in `names`' language (the
// code itself when it has no name for it).
std::optional<LanguageTag> detect(const QString& text, const std::optional<QString>& usual,
    const Recognizer& recognizer, const QLocale& names = QLocale());

} // namespace HistoryWhy
} // namespace lumavert
