#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace lumavert::ContextHints {

// Where a hint was read; the raw values are stored in a dictation's receipt.
enum class Source { field, window, calendar, code, title };

QString rawValue(Source source);
std::optional<Source> sourceFromRawValue(const QString& raw);
// The phrase shown to the user for the source.
QString label(Source source);

struct Hint
{
    QString term;
    Source source = Source::field;
    bool operator==(const Hint&) const = default;
};

} // namespace lumavert::ContextHints
