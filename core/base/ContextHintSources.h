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

// Desktop-file ids (and WM_CLASS names) of the password managers, keyrings, wallets and system
// settings of this platform, lower-cased.
const QSet<QString>& linuxPrivateApps();

// Whether nothing may be read from the application's windows: an exact match with one of the
// private identifiers, or a desktop-file id of a private application in any case. A trailing
// ".desktop" is ignored. Every reader of screen text asks this before it reads.
bool isPrivateApp(const QString& appID);

} // namespace lumavert::ContextHints
