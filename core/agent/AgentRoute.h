#pragma once

#include "core/agent/AgentDecision.h"
#include "core/agent/LocalAsk.h"

#include <QString>

#include <optional>

namespace lumavert {

// What the agent does in the front application with a decision. Fields outside a case's
// payload keep their defaults.
struct AgentRoute
{
    enum class Case {
        answerHere,
        answerWeb,
        answerMine,
        showInWindow,
        edit,
        write,
        replace,
        sendTo,
        answer,
        fill
    };

    Case kind = Case::answer;
    QString text;
    bool screen = false;
    LocalAsk::Plan plan;
    std::optional<QString> replyingTo;
    QString from;
    QString to;
    QString app;
    QString person;

    AgentRoute() = default;
    // `selected`: a selection that is not blank; `editable`: it can be replaced where it is.
    AgentRoute(const AgentDecision& decision, bool selected, bool editable);

    static bool isBrowser(const std::optional<QString>& bundleID);
    static bool isEmail(
        const std::optional<QString>& bundleID, const std::optional<QString>& windowTitle);

    // Whether the field still holds `expected` at `offset` (UTF-16 units), no-break spaces
    // counting as spaces.
    static bool textMatches(
        const QString& expected, qint64 offset, const std::optional<QString>& fieldText);
    // The new text inside the white space that surrounded the replaced text.
    static QString fitReplacement(
        const QString& newText, const QString& replaced, bool keepLineBreaks);

    bool operator==(const AgentRoute&) const = default;
};

// What the agent did, for the history.
struct AgentOutcome
{
    enum class Case { edit, write, pastedEdit, command, failed, answered };
    Case kind = Case::answered;
    // The text written, the command, or the failure's message.
    QString text;
    std::optional<QString> replyingTo;
    bool operator==(const AgentOutcome&) const = default;
};

// How much of the screen the agent may read in the front application.
enum class AgentPrivacy { refuse, spokenOnly, selectionOnly, full };

namespace AgentPrivacyRules {
AgentPrivacy decide(const std::optional<QString>& bundleID, bool terminal,
    const std::optional<QString>& windowTitle);
} // namespace AgentPrivacyRules

} // namespace lumavert
