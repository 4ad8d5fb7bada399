#pragma once

#include <QString>

#include <optional>

namespace lumavert {

// A URL of the application's scheme split into its command word and optional argument.
struct UrlCommand
{
    QString command;
    std::optional<QString> argument;
    // The URL as received, for the log of an unknown command.
    QString absoluteString;
    bool operator==(const UrlCommand&) const = default;

    // Read from the raw text, never through QUrl's parts: QUrl lower-cases the host and the
    // commands are case-sensitive. The command is the host, or without one the path with its
    // outer slashes removed; the argument is the second path component. Query and fragment
    // never reach a command. Nothing for text that is not a valid URL with a scheme.
    static std::optional<UrlCommand> parse(const QString& raw);
};

} // namespace lumavert
