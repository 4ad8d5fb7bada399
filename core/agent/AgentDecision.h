#pragma once

#include "core/agent/AgentRequest.h"
#include "core/agent/LocalAsk.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace lumavert {

// What the model's tagged reply asks for. Fields outside a case's payload keep their defaults,
// so equality compares case and payload.
struct AgentDecision
{
    enum class Case {
        answerHere,
        answerWeb,
        answerMine,
        edit,
        write,
        replace,
        sendTo,
        answer,
        fill
    };

    Case kind = Case::answer;
    // answerHere, edit, write, replace and sendTo.
    QString text;
    // answerWeb: the question is about something on the screen.
    bool screen = false;
    // answerMine.
    LocalAsk::Plan plan;
    // write: the person a reply answers.
    std::optional<QString> replyingTo;
    // replace: the first and last words of the draft being replaced.
    QString from;
    QString to;
    // sendTo.
    QString app;
    QString person;

    static AgentDecision answerHere(QString text);
    static AgentDecision answerWeb(bool screen);
    static AgentDecision answerMine(LocalAsk::Plan plan);
    static AgentDecision edit(QString text);
    static AgentDecision write(QString text, std::optional<QString> replyingTo = std::nullopt);
    static AgentDecision replace(QString text, QString from, QString to);
    static AgentDecision sendTo(QString app, QString person, QString text);
    static AgentDecision answer();
    static AgentDecision fill();

    // The first form of the reply grammar in the reply; nothing when none is usable.
    static std::optional<AgentDecision> parse(const QString& reply);
    static AgentDecision parseAnswer(const QString& attributes, const std::optional<QString>& body);
    // Whether the needs-screen marker was there, and the reply without it.
    static std::pair<bool, QString> stripNeedsScreen(const QString& reply);
    static bool wantsScreen(const AgentDecision& decision, bool markerFound);
    // A screen answer with no screenshot and no screen text to stand on becomes a search of
    // the user's own notes.
    static AgentDecision resolvingScreenAnswer(
        const AgentDecision& decision, const AgentRequest& request);
    // The reply as plain text, without any tag of the grammar or the marker.
    static std::optional<QString> plainBody(const QString& reply);
    static AgentDecision mapText(
        const AgentDecision& decision, const std::function<QString(const QString&)>& transform);

    bool operator==(const AgentDecision&) const = default;
};

// A few words on the screen a screen answer rests on, and where they were.
struct AgentReference
{
    struct Box
    {
        int screen = 1;
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        bool operator==(const Box&) const = default;
    };

    QString text;
    std::optional<Box> box;

    static constexpr int maxCount = 3;
    static std::vector<AgentReference> parse(const QString& reply);

    bool operator==(const AgentReference&) const = default;
};

} // namespace lumavert
