#include "app/ask/AgentController.h"

#include "app/ask/AskController.h"
#include "app/ask/AskPanel.h"
#include "app/ask/ReferenceHighlight.h"
#include "app/dictation/InAppTextField.h"
#include "app/writing/lens/TextShimmer.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "core/agent/ScreenReminder.h"
#include "core/foundation/SettingsStore.h"

#include <qcoro/qcorofuture.h>

namespace lumavert {

AgentController::AgentController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_clock(m_services.clock ? *m_services.clock : Clock::system())
{
}

AgentController::~AgentController() = default;

void AgentController::setAsk(
    AskController* ask, std::weak_ptr<AskPanel> panel, std::weak_ptr<InAppTextField> panelField)
{
    m_ask = ask;
    m_panel = std::move(panel);
    m_panelField = std::move(panelField);
}

void AgentController::setReferenceHighlight(ReferenceHighlight* highlight)
{
    m_highlight = highlight;
}

void AgentController::setShimmer(TextShimmer* shimmer)
{
    m_shimmer = shimmer;
}

void AgentController::setForms(std::shared_ptr<AgentFormFilling> forms)
{
    m_services.forms = std::move(forms);
}

QString AgentController::noKeyMessage()
{
    return QStringLiteral("Add your Gemini key in Settings to use Ask ") + productName
        + QStringLiteral(".");
}

QString AgentController::refusedMessage()
{
    return productName
        + QStringLiteral(
            " doesn't read password managers, so it can't help here. Nothing was sent.");
}

QString AgentController::terminalSendMessage()
{
    return QStringLiteral("From a terminal, ") + productName
        + QStringLiteral(" doesn't write to other apps. Nothing was sent.");
}

QString AgentController::terminalFillMessage()
{
    return QStringLiteral("A terminal has no form to fill. Nothing was typed.");
}

QString AgentController::cannotFillMessage()
{
    return productName + QStringLiteral(" can't fill a form here. Nothing was typed.");
}

QString AgentController::unreachableMessage()
{
    return QStringLiteral("Couldn't reach Gemini, so nothing was typed.");
}

QString AgentController::unusableMessage()
{
    return QStringLiteral("Gemini's answer wasn't usable, so nothing was typed.");
}

QString AgentController::screenOffAnswer()
{
    // The desktop's screenshots stand in for Screen Recording, which Linux has not.
    return QStringLiteral("I couldn't see your screen, so I can't answer that yet. Turn on "
                          "screenshots for ")
        + productName + QStringLiteral(" in its settings, then ask again.");
}

bool AgentController::agentEnabled()
{
    return SettingsStore().voiceCommands();
}

QCoro::Task<AgentOutcome> AgentController::agentCommand(
    QString spoken, DictationContext context, QString folder, SendScope scope, CancelToken stop)
{
    co_return co_await handle(
        std::move(spoken), std::move(context), std::move(folder), std::move(scope), stop);
}

AgentLandingFacts AgentController::takeLandingFacts()
{
    AgentLandingFacts facts;
    facts.replacedDraft = std::exchange(m_replacedDraft, false);
    facts.screenReminder = std::exchange(m_screenReminder, false);
    facts.formNotice = std::exchange(m_formNotice, std::nullopt);
    return facts;
}

bool AgentController::isForeign(const std::optional<qint32>& pid) const
{
    return pid && *pid > 0 && *pid != m_services.ownPID;
}

bool AgentController::panelTyping() const
{
    const auto field = m_panelField.lock();
    return field && field->takesTyping();
}

QCoro::Task<AgentOutcome> AgentController::handle(
    QString spoken, DictationContext context, QString folder, SendScope scope, CancelToken stop)
{
    m_screenReminder = false;
    m_formNotice.reset();
    m_replacedDraft = false;
    m_activity = AgentActivity(AgentActivity::Kind::failed, spoken,
        context.targetAppName.isEmpty() ? std::nullopt : std::optional(context.targetAppName));

    AgentOutcome outcome;
    if (!m_services.account || !m_services.account->hasKey()) {
        setLabel(std::nullopt);
        outcome = { AgentOutcome::Case::failed, noKeyMessage(), std::nullopt };
    } else if (panelTyping() && m_ask) {
        // The user is typing in the panel: the words are a follow-up question there.
        m_activity->kind = AgentActivity::Kind::answerWeb;
        m_activity->app = productName;
        m_ask->ask(spoken, folder.isEmpty() ? std::nullopt : std::optional(folder));
        setLabel(std::nullopt);
        outcome = { AgentOutcome::Case::answered, {}, std::nullopt };
    } else if (m_privacy == AgentPrivacy::refuse) {
        setLabel(std::nullopt);
        outcome = { AgentOutcome::Case::failed, refusedMessage(), std::nullopt };
    } else {
        setLabel(context.targetAppName.isEmpty()
                ? QStringLiteral("Looking at your screen…")
                : QStringLiteral("Looking at ") + context.targetAppName + QStringLiteral("…"));
        Run current;
        current.spoken = spoken;
        current.context = context;
        current.folder = folder;
        current.scope = scope;
        current.stop = stop;
        co_await gather(current);
        TextModel::Result reply = tl::unexpected(WritingToolsError::other(unreachableMessage()));
        if (current.model) {
            TextModel::Call call(current.scope, current.stop);
            auto asking = current.model->generate(current.prompt, images(current), call);
            reply = co_await asking;
        }
        outcome = co_await run(current, std::move(reply));
    }

    record(outcome, folder);
    // The landing shows the reminder after an answer or a reply; it is due again a day later.
    if (m_screenReminder
        && (outcome.kind == AgentOutcome::Case::answered
            || outcome.kind == AgentOutcome::Case::write
            || outcome.kind == AgentOutcome::Case::command))
        ScreenReminder {}.markShown(m_clock.now());
    m_activity.reset();
    co_return outcome;
}

void AgentController::record(const AgentOutcome& outcome, const QString& folder)
{
    if (!m_activity)
        return;
    AgentActivity saved = *m_activity;
    using Kind = AgentActivity::Kind;
    switch (outcome.kind) {
    case AgentOutcome::Case::edit:
    case AgentOutcome::Case::pastedEdit:
        saved.kind = Kind::edit;
        saved.after = outcome.text;
        break;
    case AgentOutcome::Case::write:
        saved.kind = outcome.replyingTo ? Kind::reply : Kind::write;
        saved.after = outcome.text;
        saved.repliedTo = outcome.replyingTo;
        break;
    case AgentOutcome::Case::command:
        saved.kind = Kind::command;
        saved.after = outcome.text;
        break;
    case AgentOutcome::Case::failed:
        saved.kind = Kind::failed;
        saved.note = outcome.text;
        break;
    case AgentOutcome::Case::answered:
        break;
    }
    if (!folder.isEmpty())
        AgentActivity::write(saved, folder);
}

void AgentController::discardScreenGrabs()
{
    if (m_shimmer && m_shimmer->model().phase() == ShimmerModel::Phase::working)
        m_shimmer->hide();
    m_screenDown.reset();
    m_screenUp.reset();
}

QCoro::Task<AgentFormFilling::Undo> AgentController::undoFormFill()
{
    if (!m_services.forms)
        co_return AgentFormFilling::Undo { 0, 0, true };
    auto undoing = m_services.forms->undoFill();
    co_return co_await undoing;
}

void AgentController::agentWrote(const QString& text, const DictationContext& context)
{
    if (!isForeign(context.targetPID) || !m_services.field)
        return;
    flashWritten(QPointer(this), text, *context.targetPID);
}

QCoro::Task<void> AgentController::flashWritten(
    QPointer<AgentController> self, QString text, qint32 pid)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!self)
            co_return;
        auto waiting = self->m_clock.sleep(attempt == 0 ? highlightDelay : highlightRetry);
        co_await waiting;
        if (!self)
            co_return;
        const auto field = self->m_services.field;
        const QList<QRectF> screens = self->m_services.surroundings
            ? self->m_services.surroundings->screens()
            : QList<QRectF> {};
        QFuture<std::vector<QRectF>> finding = runInPool(
            [field, text, pid, screens] { return field->insertedTextLines(text, pid, screens); });
        const std::vector<QRectF> lines = co_await finding;
        if (!self)
            co_return;
        if (!lines.empty()) {
            if (self->m_shimmer)
                self->m_shimmer->flash(QList<QRectF>(lines.begin(), lines.end()));
            co_return;
        }
    }
    qCDebug(Log::agent()) << "written text not found, no highlight";
}

} // namespace lumavert
