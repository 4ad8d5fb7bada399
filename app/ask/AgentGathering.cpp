// What the agent reads of the target application, when, and the request made of it.
#include "app/ask/AgentController.h"

#include "app/ask/AskController.h"
#include "app/ask/ReferenceHighlight.h"
#include "app/writing/lens/TextShimmer.h"
#include "base/HandOver.h"
#include "base/Log.h"
#include "base/Text.h"
#include "core/agent/AgentPrompt.h"
#include "core/agent/PointerNode.h"
#include "core/foundation/Deadline.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/foundation/StyleStore.h"
#include "core/writing/CustomToolStore.h"

#include <qcoro/qcorofuture.h>

namespace lumavert {
namespace {

// A synchronous read of another application, off the main thread.
template<class Read> auto offMain(Read read) -> QCoro::Task<decltype(read())>
{
    QFuture<decltype(read())> reading = runInPool(std::move(read));
    co_return co_await reading;
}

bool seesScreen(AgentPrivacy privacy)
{
    return privacy == AgentPrivacy::selectionOnly || privacy == AgentPrivacy::full;
}

QString styleName(WritingStyle style)
{
    switch (style) {
    case WritingStyle::formal:
        return QStringLiteral("Formal");
    case WritingStyle::casual:
        return QStringLiteral("Casual");
    case WritingStyle::veryCasual:
        return QStringLiteral("Very casual");
    }
    return QStringLiteral("Casual");
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// What lies under the pointer in the target, unless it is the focused field itself, whose text
// is already the selection and the text around the caret.
QCoro::Task<std::optional<PointerTarget>> readPointer(
    std::shared_ptr<AgentSurroundings> surroundings, std::shared_ptr<AgentFieldAccess> field,
    qint32 pid)
{
    auto looking = surroundings->pointerTarget(AgentController::pointerBudget);
    std::optional<PointerTarget> target = co_await looking;
    if (!target || target->pid != pid)
        co_return std::nullopt;
    const Accessibility::Element element = target->element;
    auto testing = offMain([field, element, pid] { return field->isFocusedElement(element, pid); });
    if (co_await testing)
        co_return std::nullopt;
    co_return target;
}

int length(const std::optional<QString>& text)
{
    return text ? int(text->size()) : 0;
}

} // namespace

class AgentController::SessionCopyConsent final : public CopyConsent
{
public:
    SessionCopyConsent(const AgentController* controller, int session)
        : m_controller(controller)
        , m_session(session)
    {
    }
    bool mayCopy() const override
    {
        return m_controller && m_controller->m_session == m_session
            && m_controller->m_privacy == AgentPrivacy::full;
    }

private:
    QPointer<const AgentController> m_controller;
    int m_session;
};

void AgentController::agentStarted(const DictationContext& context)
{
    const int session = ++m_session;
    if (m_highlight)
        m_highlight->clear();
    m_selectionLines.clear();
    const auto bundleID = unlessEmpty(context.targetAppBundleID);
    m_privacy = AgentPrivacyRules::decide(bundleID, context.terminal, std::nullopt);
    m_terminal.reset();
    m_hidden.reset();
    m_pointer.reset();
    m_screenUp.reset();
    m_gathering.reset();
    m_screenDown.reset();
    AgentSurroundings* surroundings = m_services.surroundings.get();
    if (seesScreen(m_privacy) && surroundings)
        m_screenDown.emplace(surroundings->capture(context.targetPID));
    if (m_privacy != AgentPrivacy::refuse && m_services.client && m_services.account
        && m_services.account->hasKey())
        m_services.client->warmUp(m_services.account->endpoint());
    if (!isForeign(context.targetPID))
        return;
    const qint32 pid = *context.targetPID;
    if (m_privacy == AgentPrivacy::selectionOnly && m_services.field) {
        const auto field = m_services.field;
        m_terminal.emplace(offMain([field, pid] { return field->readTerminal(pid, true); }));
    } else if (m_privacy == AgentPrivacy::full && surroundings) {
        m_gathering.emplace(
            gatherAtKeyDown(session, pid, context.targetAppBundleID, context.targetAppName));
    }
}

QCoro::Task<AgentRequest> AgentController::gatherAtKeyDown(
    int session, qint32 pid, QString bundleID, QString appName)
{
    const QPointer<AgentController> self(this);
    const auto field = m_services.field;
    const auto surroundings = m_services.surroundings;
    const auto current = [self, session] { return self && self->m_session == session; };

    auto settling = surroundings->settle(pid);
    co_await settling;
    // Without a field reader the window is still read, the field itself is not.
    auto testing = offMain([field, pid] { return field && field->focusIsTerminal(pid); });
    const bool terminal = co_await testing;
    if (!current())
        co_return AgentRequest();
    if (terminal) {
        m_privacy = AgentPrivacy::selectionOnly;
        m_terminal.emplace(offMain([field, pid] { return field->readTerminal(pid, false); }));
        co_return AgentRequest();
    }
    auto windowing = offMain([surroundings, pid] { return surroundings->readWindow(pid); });
    const ContextHintGatherer::WindowRead window = co_await windowing;
    if (!current())
        co_return AgentRequest();
    if (AgentPrivacyRules::decide(unlessEmpty(bundleID), false, window.title)
        != AgentPrivacy::full) {
        // A private window: nothing of it goes anywhere.
        m_privacy = AgentPrivacy::spokenOnly;
        m_pointer.reset();
        co_return AgentRequest();
    }
    const QList<QRectF> screens = surroundings->screens();
    auto lining = offMain([field, pid, screens] {
        return field ? field->readSelectionLines(pid, screens) : std::vector<QRectF> {};
    });
    std::vector<QRectF> lines = co_await lining;
    if (!current())
        co_return AgentRequest();
    m_selectionLines = std::move(lines);
    auto texting = offMain([surroundings, pid] { return surroundings->readScreenText(pid); });
    const QString screenText = co_await texting;
    auto documenting = offMain(
        [field, pid] { return field ? field->readDocument(pid) : std::optional<QString>(); });
    const std::optional<QString> document = co_await documenting;

    AgentRequest request;
    request.appName = unlessEmpty(appName);
    request.windowTitle = window.title;
    request.beforeCursor = window.field;
    request.afterCursor = window.after;
    request.document = document;
    request.conversation = unlessEmpty(screenText);
    co_return request;
}

void AgentController::agentKeysUp(const DictationContext& context)
{
    const int session = m_session;
    AgentSurroundings* surroundings = m_services.surroundings.get();
    const bool foreign = isForeign(context.targetPID);
    if (m_privacy == AgentPrivacy::full && foreign && surroundings && m_services.field) {
        m_pointer.emplace(
            readPointer(m_services.surroundings, m_services.field, *context.targetPID));
    }
    if (seesScreen(m_privacy) && surroundings)
        m_screenUp.emplace(surroundings->capture(context.targetPID));
    m_hidden.reset();
    if (m_privacy == AgentPrivacy::full && AgentFieldAccess::isBlank(context.selectedText)
        && foreign && !panelTyping() && m_services.field) {
        // Asked just before a copy: the key-down reads may have found a private window since.
        m_hidden.emplace(m_services.field->readHiddenSelection(*context.targetPID,
            unlessEmpty(context.targetAppBundleID),
            std::make_shared<const SessionCopyConsent>(this, session)));
    }
}

QCoro::Task<std::optional<ScreenCapture::Capture>> AgentController::takeScreenCapture()
{
    auto up = std::exchange(m_screenUp, std::nullopt);
    auto down = std::exchange(m_screenDown, std::nullopt);
    if (up) {
        SharedTask<std::optional<Capture>> later = *up;
        auto waiting = valueWithin<std::optional<Capture>>(
            m_clock, screenUpWait, [later] { return later.get(); });
        const std::optional<std::optional<Capture>> arrived = co_await waiting;
        if (arrived && *arrived)
            co_return **arrived;
    }
    if (!down)
        co_return std::nullopt;
    SharedTask<std::optional<Capture>> earlier = *down;
    co_return co_await earlier;
}

std::shared_ptr<TextModel> AgentController::makeModel(const QString& name) const
{
    return m_services.models ? m_services.models(name, std::nullopt) : nullptr;
}

QCoro::Task<void> AgentController::gather(Run& run)
{
    const DictationContext& context = run.context;
    const auto bundleID = unlessEmpty(context.targetAppBundleID);

    AgentRequest request;
    if (auto gathering = std::exchange(m_gathering, std::nullopt)) {
        SharedTask<AgentRequest> task = *gathering;
        request = co_await task;
    }
    if (auto pointing = std::exchange(m_pointer, std::nullopt)) {
        SharedTask<std::optional<PointerTarget>> task = *pointing;
        run.pointer = co_await task;
    }
    request.spoken = run.spoken;
    request.answerWindow = m_ask ? m_ask->agentConversation() : std::nullopt;
    const bool full = m_privacy == AgentPrivacy::full;
    if (full) {
        const QList<CustomTool> tools = CustomToolStore {}.load();
        request.customTools.assign(tools.begin(), tools.end());
        if (m_services.surroundings) {
            auto loading = m_services.surroundings->loadSkills(
                context.targetPID, bundleID, request.windowTitle, run.spoken);
            const QList<Skill> skills = co_await loading;
            request.skills.assign(skills.begin(), skills.end());
        }
    }
    FeatureChecklist {}.markDone(FeatureChecklist::Item::agent);
    request.userName = unlessEmpty(SettingsStore().userName());
    if (full) {
        const QList<Snippet> snippets = SnippetStore::snippets();
        request.snippets.assign(snippets.begin(), snippets.end());
    }
    const StyleStore styles;
    request.styleChoice = styleName(styles.style(styles.category(bundleID)));

    if (auto terminal = std::exchange(m_terminal, std::nullopt)) {
        SharedTask<TerminalRead> task = *terminal;
        run.terminal = co_await task;
    }
    request.inTerminal = m_privacy == AgentPrivacy::selectionOnly;
    std::optional<QString> selection;
    if (seesScreen(m_privacy))
        selection = context.selectedText ? context.selectedText
                                         : (run.terminal ? run.terminal->selection : std::nullopt);
    request.selection = selection;

    auto hidden = std::exchange(m_hidden, std::nullopt);
    run.selectionReplaceable = true;
    run.selectionCopied = false;
    if (m_privacy == AgentPrivacy::full && AgentFieldAccess::isBlank(selection) && hidden) {
        SharedTask<std::optional<HiddenSelection>> task = *hidden;
        const std::optional<HiddenSelection> found = co_await task;
        // The level may have dropped while the read ran.
        if (found && m_privacy == AgentPrivacy::full) {
            selection = found->text;
            request.selection = selection;
            run.selectionReplaceable = found->copied;
            run.selectionCopied = found->copied;
        }
    }

    const std::optional<QString> pointed
        = PointerIntent::pointedText(run.pointer ? std::optional(run.pointer->text) : std::nullopt,
            selection, m_privacy == AgentPrivacy::full);
    request.pointedMessage = pointed;
    if (m_activity)
        m_activity->pointed = pointed;

    if (seesScreen(m_privacy)) {
        auto capturing = takeScreenCapture();
        run.capture = co_await capturing;
        request.screenshots = run.capture ? int(run.capture->shots.size()) : 0;
        request.pointer = run.capture ? run.capture->pointer : std::nullopt;
    }
    // A picture refused or failed on the way is said as a missing permission is: the answer
    // that needed the screen says it could not see it, instead of guessing without it.
    request.screenUnavailable = request.screenshots == 0 && seesScreen(m_privacy)
        && SettingsStore().askSeesScreen() && m_services.surroundings;
    if (m_activity)
        m_activity->before = AgentFieldAccess::isBlank(selection) ? std::nullopt : selection;

    run.selection = selection;
    run.selectionBlank = AgentFieldAccess::isBlank(selection);
    if (!run.selectionBlank && run.selectionReplaceable && !m_selectionLines.empty() && m_shimmer)
        m_shimmer->show(QList<QRectF>(m_selectionLines.begin(), m_selectionLines.end()),
            ShimmerModel::Phase::working);
    if (const auto status
        = AgentPrompt::statusText(!run.selectionBlank, request.conversation.has_value(), bundleID))
        setLabel(*status);

    // What the privacy receipt shows this request carried.
    SendContext sending = run.scope.context.value_or(SendContext(QStringLiteral("agent")));
    if (sending.selectionWords == 0 && selection)
        sending.selectionWords = int(Text::whitespaceWordCount(*selection));
    sending.screenChars = length(request.conversation) + length(request.pointedMessage)
        + length(request.beforeCursor) + length(request.afterCursor) + length(request.document);
    sending.windowTitle = request.appName.has_value() || request.windowTitle.has_value();
    sending.screenshots = request.screenshots;
    run.scope = run.scope.withContext(sending);

    run.prompt = AgentPrompt::system(request, AgentPrompt::makeSuffix(), m_clock.now());
    const QString modelName
        = AgentPrompt::model(run.spoken, selection ? selection : request.conversation,
            AgentRoute::isEmail(bundleID, request.windowTitle), false);
    run.model = makeModel(modelName);
    run.request = std::move(request);
    qCDebug(Log::agent()).noquote()
        << QStringLiteral("agent: request with %1 screenshot(s), %2 screen characters")
               .arg(sending.screenshots)
               .arg(sending.screenChars);
}

} // namespace lumavert
