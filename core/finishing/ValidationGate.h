#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumavert::ValidationGate {

// Whether a model's rewrite can stand in for the text it was made from, by cheap text tests.
struct Verdict
{
    bool accepted = false;
    // A short machine-readable reason ("empty_output", "expansion_ratio_1.75"); none when
    // accepted.
    std::optional<QString> reason;

    static Verdict accept() { return { true, std::nullopt }; }
    static Verdict reject(QString reason) { return { false, std::move(reason) }; }

    bool operator==(const Verdict&) const = default;
};

Verdict validate(const QString& raw, const QString& cleaned);

// A model reply without code fences, a leading label or wrapping quotes.
QString stripArtifacts(const QString& reply);

// Lower-cased, with number words ("two", "twenty") as digits.
QString normalizeNumbers(const QString& text);
// The runs of letters, marks and numbers of the number-normalised text, in order.
QStringList contentWords(const QString& text);
// Windows of three characters of the text without its whitespace.
QSet<QString> trigrams(const QString& text);
// Shared triples over the smaller set, 0...1.
double similarity(const QString& a, const QString& b);

} // namespace lumavert::ValidationGate
