// From the model's reply to the outcome: the decision, its route, and the answers in the panel.
#include "app/ask/AgentController.h"

#include "app/ask/AskController.h"
#include "app/ask/AskPanel.h"
#include "app/ask/ReferenceHighlight.h"
#include "app/writing/lens/TextShimmer.h"
#include "base/Log.h"
#include "core/agent/AgentPrompt.h"
#include "core/agent/ScreenReminder.h"
#include "core/agent/TerminalCommand.h"
#include "core/foundation/SnippetPick.h"

namespace lumavert {
namespace {

bool answersFromScreen(const AgentDecision& decision)
{
    using Case = AgentDecision::Case;
    return decision.kind == Case::answerHere || decision.kind == Case::answer
        || (decision.kind == Case::answerWeb && decision.screen);
}

} // namespace

std::vector<ModelImage> AgentController::images(const Run& run) const
{
    std::vector<ModelImage> images;
    if (run.capture)
        for (const ScreenCapture::Shot& shot : run.capture->shots)
            images.push_back(shot.image);
    return images;
}

void AgentController::setKind(AgentActivity::Kind kind, const std::optional<QString>& after)
{
    if (!m_activity)
        return;
    m_activity->kind = kind;
    if (after)
        m_activity->after = after;
}

void AgentController::endRun(bool landed)
{
    if (m_shimmer)
        m_shimmer->finish(landed);
    setLabel(std::nullopt);
}

void AgentController::showInPanel(const Run& run, const std::optional<QString>& answer,
    const std::optional<QString>& screen, const std::optional<QString>& pointed,
    std::vector<ModelImage> images, const std::optional<LocalAsk::Plan>& plan, bool answer_,
    std::vector<AskAnswer::Source> sources, bool written)
{
    if (!m_ask) {
        qCWarning(Log::agent()) << "agent: no Ask panel to answer in";
        return;
    }
    m_ask->begin(run.folder);
    AskController::Exchange exchange;
    exchange.question = run.spoken;
    if (answer) {
        AskAnswer shown;
        shown.text = *answer;
        shown.written = written;
        shown.sources = std::move(sources);
        exchange.answer = shown;
    }
    exchange.screen = screen;
    exchange.pointed = pointed;
    exchange.images = std::move(images);
    exchange.mine = plan;
    exchange.folder = run.folder.isEmpty() ? std::nullopt : std::optional(run.folder);
    m_ask->appendExchange(std::move(exchange));
    if (const auto panel = m_panel.lock())
        panel->show();
    if (answer_)
        m_ask->answer(int(m_ask->exchanges().size()) - 1);
}

AgentOutcome AgentController::answered(
    const Run& run, AgentActivity::Kind kind, const QString& text)
{
    setKind(kind, text);
    showInPanel(run, text, std::nullopt, std::nullopt, {}, std::nullopt, false);
    endRun(false);
    return { AgentOutcome::Case::answered, {}, std::nullopt };
}

QCoro::Task<AgentOutcome> AgentController::run(Run& run, TextModel::Result reply)
{
    using Kind = AgentActivity::Kind;
    if (!reply) {
        const QString message = reply.error().message();
        endRun(false);
        co_return AgentOutcome { AgentOutcome::Case::failed,
            message.isEmpty() ? unreachableMessage() : message, std::nullopt };
    }
    const auto [marker, cleaned] = AgentDecision::stripNeedsScreen(*reply);
    const bool screenMissing = marker && run.request.screenUnavailable;
    if (screenMissing && ScreenReminder {}.isDue(m_clock.now()))
        m_screenReminder = true;

    const QList<Snippet> snippets(run.request.snippets.begin(), run.request.snippets.end());
    const std::optional<AgentDecision> parsed = AgentDecision::parse(cleaned);
    if (!parsed) {
        const std::optional<QString> plain = AgentDecision::plainBody(cleaned);
        if (!plain || plain->isEmpty()) {
            endRun(false);
            co_return AgentOutcome { AgentOutcome::Case::failed, unusableMessage(), std::nullopt };
        }
        co_return answered(run, Kind::shownInWindow, SnippetPick::fill(*plain, snippets));
    }
    if (screenMissing && answersFromScreen(*parsed)) {
        m_screenReminder = true;
        co_return answered(run, Kind::shownInWindow, screenOffAnswer());
    }
    AgentDecision decision = AgentDecision::resolvingScreenAnswer(*parsed, run.request);
    decision = AgentDecision::mapText(
        decision, [&snippets](const QString& text) { return SnippetPick::fill(text, snippets); });
    if (run.request.inTerminal)
        co_return inTerminal(run, decision);
    co_return co_await carryOut(run, decision, cleaned);
}

AgentOutcome AgentController::inTerminal(Run& run, const AgentDecision& decision)
{
    using Case = AgentDecision::Case;
    using Kind = AgentActivity::Kind;
    switch (decision.kind) {
    case Case::answerHere:
        return answered(run, Kind::answerScreen, decision.text);
    case Case::answerWeb:
    case Case::answer:
        setKind(Kind::answerWeb);
        showInPanel(run, std::nullopt, run.request.selection, std::nullopt, images(run),
            std::nullopt, true);
        endRun(false);
        return { AgentOutcome::Case::answered, {}, std::nullopt };
    case Case::answerMine:
        setKind(Kind::answerNotes);
        showInPanel(run, std::nullopt, std::nullopt, std::nullopt, {}, decision.plan, true);
        endRun(false);
        return { AgentOutcome::Case::answered, {}, std::nullopt };
    case Case::edit:
    case Case::write:
    case Case::replace: {
        const std::optional<QString> title = run.terminal ? run.terminal->title : std::nullopt;
        const TerminalCommand::Plan plan
            = TerminalCommand::plan(decision.text, TerminalCommand::isAtShellPrompt(title));
        if (plan.kind == TerminalCommand::Plan::Case::window)
            return answered(run, Kind::shownInWindow, plan.command);
        // Typed, or pasted when it has several lines, by the terminal insertion; never with a
        // Return: running it is the user's choice.
        endRun(false);
        return { AgentOutcome::Case::command, plan.command, std::nullopt };
    }
    case Case::sendTo:
        endRun(false);
        return { AgentOutcome::Case::failed, terminalSendMessage(), std::nullopt };
    case Case::fill:
        endRun(false);
        return { AgentOutcome::Case::failed, terminalFillMessage(), std::nullopt };
    }
    endRun(false);
    return { AgentOutcome::Case::failed, unusableMessage(), std::nullopt };
}

QCoro::Task<AgentOutcome> AgentController::carryOut(
    Run& run, const AgentDecision& decision, const QString& reply)
{
    using Case = AgentRoute::Case;
    using Kind = AgentActivity::Kind;
    const AgentRoute route(decision, !run.selectionBlank, run.selectionReplaceable);
    switch (route.kind) {
    case Case::answerHere: {
        const AgentOutcome outcome = answered(run, Kind::answerScreen, route.text);
        if (run.context.targetPID && m_highlight) {
            std::vector<QRectF> shots;
            if (run.capture)
                for (const ScreenCapture::Shot& shot : run.capture->shots)
                    shots.push_back(shot.frame);
            const QList<QRectF> screens
                = m_services.surroundings ? m_services.surroundings->screens() : QList<QRectF> {};
            m_highlight->show(AgentReference::parse(reply), *run.context.targetPID, shots, screens);
        }
        co_return outcome;
    }
    case Case::answerWeb:
    case Case::answer: {
        setKind(Kind::answerWeb);
        if (route.kind == Case::answerWeb && !route.screen) {
            showInPanel(run, std::nullopt, std::nullopt, std::nullopt, {}, std::nullopt, true);
        } else {
            const std::optional<QString> screen = AgentFieldAccess::isBlank(run.request.selection)
                ? run.request.conversation
                : run.request.selection;
            showInPanel(run, std::nullopt, screen, run.request.pointedMessage, images(run),
                std::nullopt, true);
        }
        endRun(false);
        co_return AgentOutcome { AgentOutcome::Case::answered, {}, std::nullopt };
    }
    case Case::answerMine:
        setKind(Kind::answerNotes);
        showInPanel(run, std::nullopt, std::nullopt, std::nullopt, {}, route.plan, true);
        endRun(false);
        co_return AgentOutcome { AgentOutcome::Case::answered, {}, std::nullopt };
    case Case::showInWindow:
        co_return answered(run, Kind::shownInWindow, route.text);
    case Case::edit:
        co_return editRoute(run, route);
    case Case::write:
        co_return co_await writeRoute(run, route);
    case Case::replace:
        co_return co_await replaceRoute(run, route);
    case Case::sendTo:
        co_return co_await sendRoute(run, route);
    case Case::fill:
        co_return co_await fillRoute(run);
    }
    endRun(false);
    co_return AgentOutcome { AgentOutcome::Case::failed, unusableMessage(), std::nullopt };
}

} // namespace lumavert
