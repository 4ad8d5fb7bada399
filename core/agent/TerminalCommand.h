#pragma once

#include "platform/Accessibility.h"

#include <QSet>
#include <QString>

#include <optional>

namespace lumavert::TerminalCommand {

// What to do with the command the model gave for a terminal.
struct Plan
{
    // `type` is one line; `paste` is several, for a plain shell prompt, whose bracketed paste
    // holds them until the user presses Return; `window` shows them for the user to run.
    enum class Case { type, paste, window };
    Case kind = Case::type;
    QString command;

    static Plan type(QString command) { return { Case::type, std::move(command) }; }
    static Plan paste(QString command) { return { Case::paste, std::move(command) }; }
    static Plan window(QString command) { return { Case::window, std::move(command) }; }
    bool operator==(const Plan&) const = default;
};

// Shells whose name in a terminal title means the user's own prompt is in front.
const QSet<QString>& shells();
// Remote shells, interpreters and other shells: with one of them in the title, something other
// than the user's plain prompt is in front.
const QSet<QString>& programs();

// A terminal emulator's screen, or a text element labelled as a terminal, such as an editor's
// built-in one.
bool isTerminalField(
    const std::optional<Accessibility::Role>& role, const std::optional<QString>& label);
bool isAtShellPrompt(const std::optional<QString>& title);
// The reply unwrapped from its code fence or backticks. A multi-line command is never typed
// (each line feed would run a line): it is pasted at a plain shell prompt and shown in a window
// anywhere else. Never adds a Return: whether one is pressed is the user's choice.
Plan plan(const QString& reply, bool atShellPrompt);
// Line breaks as line feeds, tabs as spaces, other control and format characters dropped.
QString normalize(const QString& text);

} // namespace lumavert::TerminalCommand
