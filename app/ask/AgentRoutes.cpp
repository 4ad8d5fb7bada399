// The routes that act on the focused application: edit, write, replace a draft, prepare a chat
// message, fill a form. None of them sends or submits anything.
#include "app/ask/AgentController.h"

#include "app/ask/AskController.h"
#include "base/Log.h"
#include "core/agent/AgentPrompt.h"
#include "core/agent/FormFill.h"
#include "core/foundation/SettingsStore.h"
#include "core/input/AppQuirks.h"

#include <QUrl>

#include <qcoro/qcorofuture.h>

namespace lumavert {

QString AgentController::snippetsAddress()
{
    return QStringLiteral("lumavertmac://snippets");
}

AgentOutcome AgentController::editRoute(const Run& run, const AgentRoute& route)
{
    const QString original = run.request.selection.value_or(QString());
    const bool pasted = run.selectionCopied;
    const bool keepLineBreaks = !pasted
        || !AgentRoute::isBrowser(run.context.targetAppBundleID.isEmpty()
                ? std::nullopt
                : std::optional(run.context.targetAppBundleID));
    const QString text = AgentRoute::fitReplacement(route.text, original, keepLineBreaks);
    endRun(true);
    return { pasted ? AgentOutcome::Case::pastedEdit : AgentOutcome::Case::edit, text,
        std::nullopt };
}

QCoro::Task<AgentOutcome> AgentController::writeRoute(Run& run, AgentRoute route)
{
    if (isForeign(run.context.targetPID) && m_services.surroundings) {
        auto focusing = m_services.surroundings->focusReplyBox(*run.context.targetPID);
        const std::optional<bool> focused = co_await focusing;
        if (!focused)
            co_return answered(run, AgentActivity::Kind::shownInWindow, route.text);
    }
    endRun(false);
    co_return AgentOutcome { AgentOutcome::Case::write, route.text, route.replyingTo };
}

QCoro::Task<AgentOutcome> AgentController::replaceRoute(Run& run, AgentRoute route)
{
    if (isForeign(run.context.targetPID) && m_services.field) {
        const bool textAfterSeen
            = !run.request.afterCursor.value_or(QString()).isEmpty() || run.request.document;
        const auto field = m_services.field;
        const qint32 pid = *run.context.targetPID;
        auto finding = field->replaceDraftInField(route.from, route.to, pid, textAfterSeen);
        const std::optional<DraftSelection> draft = co_await finding;
        if (draft) {
            m_replacedDraft = true;
            const QString& bundleID = run.context.targetAppBundleID;
            if (AgentRoute::isBrowser(bundleID.isEmpty() ? std::nullopt : std::optional(bundleID))
                || AppQuirks::forcePaste().contains(bundleID)) {
                endRun(false);
                co_return AgentOutcome { AgentOutcome::Case::pastedEdit, route.text, std::nullopt };
            }
            emit draftSelected(*draft);
            endRun(false);
            co_return AgentOutcome { AgentOutcome::Case::edit, route.text, std::nullopt };
        }
    }
    qCInfo(Log::agent()) << "replace: couldn't be sure of the draft, shown in the window";
    co_return answered(run, AgentActivity::Kind::shownInWindow, route.text);
}

QCoro::Task<AgentOutcome> AgentController::sendRoute(Run& run, AgentRoute route)
{
    using Kind = AgentActivity::Kind;
    if (!SettingsStore().goThereEnabled() || !m_services.chat) {
        // Sending to chats is off: the message is only shown, and the record says so.
        co_return answered(run, Kind::shownInWindow, route.text);
    }
    setKind(Kind::write, route.text);
    if (m_activity)
        m_activity->repliedTo = route.person;
    setLabel(QStringLiteral("Reading ") + route.person + QStringLiteral("'s chat…"));
    auto preparing = m_services.chat->prepareGoThere(
        route.app, route.person, route.text, run.spoken, makeModel(AgentPrompt::defaultModel));
    const AgentChatPreparing::Preparation preparation = co_await preparing;
    if (preparation.ready) {
        setKind(Kind::write, preparation.ready->text);
        if (m_ask)
            m_ask->showPreparedMessage(*preparation.ready, run.spoken, run.folder);
        endRun(false);
        co_return AgentOutcome { AgentOutcome::Case::answered, {}, std::nullopt };
    }
    showInPanel(run, route.text, std::nullopt, std::nullopt, {}, std::nullopt, false);
    endRun(false);
    co_return AgentOutcome { AgentOutcome::Case::failed, preparation.failed, std::nullopt };
}

QCoro::Task<AgentOutcome> AgentController::fillRoute(Run& run)
{
    if (m_privacy != AgentPrivacy::full || !isForeign(run.context.targetPID) || !m_services.forms) {
        endRun(false);
        co_return AgentOutcome { AgentOutcome::Case::failed, cannotFillMessage(), std::nullopt };
    }
    AgentFormFilling* forms = m_services.forms.get();
    const QMetaObject::Connection labels = connect(forms, &AgentFormFilling::labelChanged, this,
        [this](std::optional<QString> label) { setLabel(label); });
    const QMetaObject::Connection shares = connect(
        forms, &AgentFormFilling::progressChanged, this, &AgentController::progressChanged);
    auto filling = forms->fill(
        *run.context.targetPID, run.spoken, makeModel(AgentPrompt::defaultModel), run.stop);
    const AgentFormFilling::Result result = co_await filling;
    disconnect(labels);
    disconnect(shares);
    emit progressChanged(std::nullopt);
    setKind(AgentActivity::Kind::shownInWindow, result.message);
    if (result.progress) {
        if (result.stopped && run.stop.isCancelled())
            emit formStopped(result.message);
        else
            m_formNotice = result.message;
    } else {
        std::vector<AskAnswer::Source> sources;
        if (result.message == FormFill::noDetailsMessage()) {
            const QUrl address(snippetsAddress());
            if (address.isValid())
                sources.push_back({ QStringLiteral("Add your details"), address });
        }
        // Why the form wasn't filled is for the user to read, not text to put into the form.
        showInPanel(run, result.message, std::nullopt, std::nullopt, {}, std::nullopt, false,
            std::move(sources), false);
    }
    endRun(false);
    co_return AgentOutcome { AgentOutcome::Case::answered, {}, std::nullopt };
}

} // namespace lumavert
