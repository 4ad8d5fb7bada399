#include "app/ask/AskController.h"

#include "app/dictation/PreviousApp.h"
#include "base/DictationContext.h"
#include "base/Log.h"
#include "base/SendContext.h"
#include "base/Text.h"
#include "base/WritingToolsError.h"
#include "core/agent/AskEngine.h"
#include "core/history/HistoryStore.h"
#include "core/history/SendLedger.h"
#include "core/input/PasteKeys.h"

#include <QLocale>

#include <algorithm>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

int wordCount(const QString& text)
{
    return int(Text::splitAtWhitespace(text).size());
}

int characters(const std::optional<QString>& text)
{
    return text ? Text::graphemeCount(*text) : 0;
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

bool isRateLimit(const GeminiClient::Failure& failure)
{
    return failure.error
        && (failure.error->kind() == TranscriptionError::Case::rateLimitedDaily
            || failure.error->kind() == TranscriptionError::Case::rateLimitedTransient);
}

// Written as a spoken follow-up's answer is, so a typed one offers the same Insert.
AskAnswer screenAnswer(const QString& text)
{
    AskAnswer answer;
    answer.text = text;
    answer.written = true;
    return answer;
}

} // namespace

struct AskController::Routing
{
    Services services;
    QString question;
    std::optional<QString> screen;
    QString conversation;
    std::optional<QString> folder;
    int index = 0;
    QUuid id;
    CancelToken token;
};

struct AskController::Answering
{
    Services services;
    std::optional<QString> folder;
    std::optional<LocalAsk::Plan> plan;
    QString question;
    QString conversation;
    int index = 0;
    QUuid id;
    std::vector<AskTurn> turns;
    std::optional<QString> screen;
    std::optional<QString> pointed;
    std::vector<ModelImage> images;
    CancelToken token;
};

struct AskController::Inserting
{
    Services services;
    QString text;
    Target target;
    CancelToken lifetime;
};

AskController::AskController(Services services, AskPanel* panel, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_panel(panel)
    , m_list(new AskExchangeList(*this, this))
{
    if (!m_services.clock)
        m_services.clock = &Clock::system();
}

AskController::~AskController()
{
    if (m_task)
        m_task->cancel();
    m_lifetime.cancel();
}

bool AskController::panelVisible() const
{
    return m_panel && m_panel->isVisible();
}

void AskController::showPanel()
{
    if (m_panel)
        m_panel->show();
}

void AskController::setThinking(bool thinking)
{
    if (m_thinking == thinking)
        return;
    m_thinking = thinking;
    emit thinkingChanged();
}

void AskController::clearExchanges()
{
    if (m_exchanges.empty())
        return;
    m_list->beginClear(int(m_exchanges.size()));
    m_exchanges.clear();
    m_list->endClear();
    emit exchangesChanged();
}

void AskController::appendRow(Exchange exchange)
{
    m_list->beginAppend(int(m_exchanges.size()));
    m_exchanges.push_back(std::move(exchange));
    m_list->endAppend();
    emit exchangesChanged();
}

void AskController::changed(int index)
{
    m_list->rowChanged(index);
    emit exchangesChanged();
}

int AskController::indexOf(const QUuid& id) const
{
    for (int i = 0; i < int(m_exchanges.size()); ++i) {
        if (m_exchanges[size_t(i)].id == id)
            return i;
    }
    return -1;
}

bool AskController::stillThere(int index, const QUuid& id) const
{
    return index >= 0 && index < int(m_exchanges.size()) && m_exchanges[size_t(index)].id == id;
}

void AskController::cancelTask()
{
    if (!m_task)
        return;
    m_task->cancel();
    m_task.reset();
}

CancelToken AskController::startTask(const QUuid& exchange)
{
    if (m_task) {
        m_task->cancel();
        // A question another one took the place of would otherwise wait for ever, with no way
        // to ask it again.
        if (m_taskExchange != exchange) {
            const int previous = indexOf(m_taskExchange);
            if (previous >= 0) {
                Exchange& e = m_exchanges[size_t(previous)];
                if (!e.answer && !e.error && !e.send) {
                    e.stopped = true;
                    changed(previous);
                }
            }
        }
    }
    m_task = CancelToken();
    m_taskExchange = exchange;
    return *m_task;
}

bool AskController::isCurrent(const CancelToken& token) const
{
    return m_task && *m_task == token && !token.isCancelled();
}

void AskController::taskEnded(const CancelToken& token)
{
    if (!isCurrent(token))
        return;
    m_task.reset();
    setThinking(false);
}

std::optional<Workspace::RunningApplication> AskController::frontmost() const
{
    // The panel takes the focus on X11: the application it is about stays the front one.
    if (m_services.previousApp)
        return m_services.previousApp->frontmost();
    return m_services.workspace ? m_services.workspace->frontmostApplication() : std::nullopt;
}

void AskController::putOnPasteboard(const QString& text)
{
    if (!m_services.pasteboard)
        return;
    m_services.pasteboard->clearContents();
    m_services.pasteboard->writeItems({ { { Pasteboard::plainTextType, text.toUtf8() } } });
}

// Asking ------------------------------------------------------------------------------------

void AskController::setScope(Scope scope)
{
    if (scope == m_scope)
        return;
    // A task left running would write into a conversation that is gone and keep `thinking` on.
    stop();
    m_scope = scope;
    emit scopeChanged();
    emit scopeLabelChanged();
    clearExchanges();
}

void AskController::ask(const QString& question, const QString& folder)
{
    ask(question, unlessEmpty(folder));
}

void AskController::ask(const QString& question, const std::optional<QString>& folder)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty() || m_thinking)
        return;
    if (m_scope == Scope::mine) {
        appendAndAnswer(trimmed);
        return;
    }
    std::optional<QString> carried;
    for (const Exchange& exchange : m_exchanges) {
        if (exchange.screen) {
            carried = exchange.screen;
            break;
        }
    }
    const QString conversation = conversationText();
    Exchange exchange;
    exchange.question = trimmed;
    exchange.folder = folder;
    const QUuid id = exchange.id;
    appendRow(std::move(exchange));
    showPanel();
    setThinking(true);
    const CancelToken token = startTask(id);
    route(QPointer(this),
        Routing { m_services, trimmed, carried, conversation, m_folder, int(m_exchanges.size()) - 1,
            id, token });
}

void AskController::appendAndAnswer(const QString& question)
{
    Exchange exchange;
    exchange.question = question;
    appendRow(std::move(exchange));
    showPanel();
    answer(int(m_exchanges.size()) - 1);
}

void AskController::appendExchange(Exchange exchange)
{
    appendRow(std::move(exchange));
}

void AskController::askFromVoice(const QString& question, const QString& folder)
{
    if (panelVisible()) {
        // A spoken follow-up stays tied to the session that opened the conversation.
        if (!m_folder)
            m_folder = folder;
    } else {
        clearExchanges();
        m_folder = folder;
    }
    appendAndAnswer(question);
}

void AskController::begin(const QString& folder)
{
    const auto front = frontmost();
    const bool sameApp = front && !front->bundleIdentifier.isEmpty() && m_target
        && m_target->bundleID && *m_target->bundleID == front->bundleIdentifier;
    if (panelVisible() && sameApp)
        return;
    stop();
    clearExchanges();
    m_folder = folder;
    captureTarget();
    if (m_panel)
        m_panel->detachFromHost();
    if (m_scope == Scope::mine)
        setScope(Scope::web);
}

void AskController::showPreparedMessage(
    const GoThereController::Prepared& prepared, const QString& question, const QString& folder)
{
    begin(folder);
    Exchange exchange;
    exchange.question = question;
    exchange.folder = folder;
    exchange.send = Send { prepared, prepared.text, Send::Phase::ready, {} };
    appendRow(std::move(exchange));
    showPanel();
}

void AskController::startVoiceQuestion()
{
    if (!m_services.account || !m_services.account->hasKey()) {
        emit noticeRequested(QStringLiteral("Add your Gemini key to ask Lumavert."));
        return;
    }
    if (!panelVisible())
        captureTarget();
    emit voiceQuestionRequested();
}

void AskController::captureTarget()
{
    const auto front = frontmost();
    if (!front)
        return;
    // The application never targets itself.
    if (front->bundleIdentifier == m_services.ownBundleID
        || (m_services.ownPID && front->processIdentifier == *m_services.ownPID))
        return;
    m_target = Target { front->processIdentifier, unlessEmpty(front->bundleIdentifier),
        unlessEmpty(front->localizedName) };
    emit targetChanged();
}

void AskController::openMine(const QSet<LocalAsk::Kind>& kinds)
{
    if (!m_services.account || !m_services.account->hasKey()) {
        emit noticeRequested(
            QStringLiteral("Add your Gemini key in Settings to ask about your notes"));
        return;
    }
    stop();
    if (!panelVisible())
        captureTarget();
    clearExchanges();
    setScope(Scope::mine);
    if (m_kinds != kinds) {
        m_kinds = kinds;
        emit scopeLabelChanged();
    }
    if (m_panel) {
        m_panel->attachToAppWindow();
        m_panel->show();
        m_panel->makeKey();
    }
    ++m_focusRequest;
    emit focusRequestChanged();
}

void AskController::stop()
{
    cancelTask();
    setThinking(false);
    if (!m_exchanges.empty()) {
        Exchange& last = m_exchanges.back();
        if (!last.answer && !last.error && !last.stopped) {
            last.stopped = true;
            changed(int(m_exchanges.size()) - 1);
        }
    }
}

void AskController::reset()
{
    stop();
    clearExchanges();
    m_folder.reset();
    if (m_target) {
        m_target.reset();
        emit targetChanged();
    }
}

void AskController::retry(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || m_thinking)
        return;
    Exchange& exchange = m_exchanges[size_t(index)];
    exchange.error.reset();
    exchange.stopped = false;
    changed(index);
    answer(index);
}

std::vector<AskTurn> AskController::turnsBefore(int index) const
{
    std::vector<AskTurn> turns;
    for (int i = 0; i < index && i < int(m_exchanges.size()); ++i) {
        const Exchange& exchange = m_exchanges[size_t(i)];
        if (!exchange.answer)
            continue;
        turns.push_back({ AskTurn::Role::user, exchange.question });
        turns.push_back({ AskTurn::Role::model, exchange.answer->text });
    }
    return turns;
}

void AskController::answer(int index)
{
    if (index < 0 || index >= int(m_exchanges.size()))
        return;
    Exchange& exchange = m_exchanges[size_t(index)];
    Answering answering;
    answering.services = m_services;
    answering.folder = m_folder;
    answering.question = exchange.question;
    answering.index = index;
    answering.id = exchange.id;
    answering.turns = turnsBefore(index);
    answering.screen = exchange.screen;
    answering.pointed = exchange.pointed;
    // Screenshots go with the first attempt only.
    answering.images = std::exchange(exchange.images, {});
    answering.plan = exchange.mine;
    answering.conversation = conversationText(index);
    changed(index);
    setThinking(true);
    answering.token = startTask(answering.id);
    answerTask(QPointer(this), std::move(answering));
}

QString AskController::conversationText(std::optional<int> before) const
{
    const int end
        = std::clamp(before.value_or(int(m_exchanges.size())), 0, int(m_exchanges.size()));
    QStringList blocks;
    for (int i = std::max(0, end - conversationTurns); i < end; ++i) {
        const Exchange& exchange = m_exchanges[size_t(i)];
        QString block = QStringLiteral("Q: ") + exchange.question;
        if (exchange.answer) {
            block += QStringLiteral("\nA: ")
                + Text::graphemePrefix(exchange.answer->text, conversationAnswerLimit);
        } else if (exchange.send) {
            block += QStringLiteral("\nA: (a message for ") + exchange.send->prepared.chat
                + QStringLiteral(" in ") + exchange.send->prepared.appName + QStringLiteral(") ")
                + Text::graphemePrefix(exchange.send->draft, conversationDraftLimit);
        }
        blocks << block;
    }
    return blocks.join(QStringLiteral("\n\n"));
}

std::optional<QString> AskController::agentConversation() const
{
    const auto front = frontmost();
    if (!panelVisible() || m_exchanges.empty() || !front || front->bundleIdentifier.isEmpty()
        || !m_target || m_target->bundleID != front->bundleIdentifier)
        return std::nullopt;
    return conversationText();
}

QString AskController::scopeLabel() const
{
    if (m_scope == Scope::web)
        return QStringLiteral("the web");
    using Kind = LocalAsk::Kind;
    if (m_kinds == QSet<Kind> { Kind::draft })
        return QStringLiteral("your drafts");
    if (m_kinds == QSet<Kind> { Kind::meeting })
        return QStringLiteral("your meetings");
    if (m_kinds == QSet<Kind> { Kind::transcription })
        return QStringLiteral("your transcriptions");
    return QStringLiteral("your notes, meetings and dictations");
}

QString AskController::errorMessage(const GeminiClient::Failure& failure)
{
    using Case = WritingToolsError::Case;
    Case shown = Case::unavailable;
    if (failure.error) {
        switch (failure.error->kind()) {
        case TranscriptionError::Case::offline:
            shown = Case::offline;
            break;
        case TranscriptionError::Case::auth:
            shown = Case::rejectedKey;
            break;
        case TranscriptionError::Case::rateLimitedDaily:
        case TranscriptionError::Case::rateLimitedTransient:
            shown = Case::quota;
            break;
        case TranscriptionError::Case::safetyBlocked:
            shown = Case::declined;
            break;
        default:
            break;
        }
    }
    return WritingToolsError(shown).message();
}

void AskController::recordAnswer(int index, AgentActivity::Kind kind)
{
    if (index < 0 || index >= int(m_exchanges.size()))
        return;
    const Exchange& exchange = m_exchanges[size_t(index)];
    if (!exchange.answer)
        return;
    const AskAnswer answer = *exchange.answer;
    if (exchange.folder) {
        AgentActivity::update(*exchange.folder, [&](AgentActivity& activity) {
            activity.kind = kind;
            activity.after = answer.text;
            activity.sources.clear();
            for (const AskAnswer::Source& source : answer.sources)
                activity.sources << source.title;
        });
        return;
    }
    // Follow-ups asked in the panel stay with the spoken question that opened the conversation.
    for (const Exchange& first : m_exchanges) {
        if (!first.folder)
            continue;
        AgentActivity::update(*first.folder, [&](AgentActivity& activity) {
            activity.turns.push_back({ exchange.question, answer.text });
        });
        return;
    }
}

void AskController::recordKind(int index, AgentActivity::Kind kind)
{
    if (index < 0 || index >= int(m_exchanges.size()) || !m_exchanges[size_t(index)].folder)
        return;
    AgentActivity::update(*m_exchanges[size_t(index)].folder,
        [kind](AgentActivity& activity) { activity.kind = kind; });
}

// Answering ---------------------------------------------------------------------------------

QCoro::Task<> AskController::route(QPointer<AskController> self, Routing r)
{
    auto ledger = std::make_shared<SendLedger>();
    SendContext context(QStringLiteral("ask"));
    context.textWords = wordCount(r.question);
    context.screenChars = characters(r.screen) + Text::graphemeCount(r.conversation);
    std::optional<AgentDecision> decision;
    if (r.services.decider)
        decision = co_await r.services.decider->decide(
            r.question, unlessEmpty(r.conversation), r.screen, SendScope(ledger, context), r.token);
    if (r.folder && r.services.history)
        ledger->attachReceipt(*r.folder, *r.services.history);
    if (!self || r.token.isCancelled())
        co_return;
    if (!self->stillThere(r.index, r.id)) {
        self->taskEnded(r.token);
        co_return;
    }
    Exchange& exchange = self->m_exchanges[size_t(r.index)];
    using Case = AgentDecision::Case;
    const Case kind = decision ? decision->kind : Case::answer;
    switch (kind) {
    case Case::answerHere:
    case Case::edit:
    case Case::write:
    case Case::replace:
    case Case::sendTo:
        exchange.answer = screenAnswer(decision->text);
        self->changed(r.index);
        self->taskEnded(r.token);
        self->recordAnswer(r.index, AgentActivity::Kind::answerScreen);
        co_return;
    case Case::answerWeb:
        exchange.screen = decision->screen ? r.screen : std::nullopt;
        break;
    case Case::answerMine:
        exchange.mine = decision->plan;
        self->recordKind(r.index, AgentActivity::Kind::answerNotes);
        break;
    case Case::answer:
    case Case::fill:
        exchange.screen = r.screen;
        break;
    }
    self->answer(r.index);
}

QCoro::Task<> AskController::answerTask(QPointer<AskController> self, Answering a)
{
    auto ledger = std::make_shared<SendLedger>();
    const auto history = a.services.history;
    const auto receipt = [&] {
        if (a.folder && history)
            ledger->attachReceipt(*a.folder, *history);
    };
    // Whether the result still belongs in the exchange it was asked for.
    const auto wanted
        = [&] { return self && !a.token.isCancelled() && self->stillThere(a.index, a.id); };
    const auto fail = [&](const GeminiClient::Failure& failure) {
        if (failure.isCancelled() || !self)
            return;
        if (wanted()) {
            self->m_exchanges[size_t(a.index)].error = errorMessage(failure);
            self->changed(a.index);
        }
        self->taskEnded(a.token);
    };

    const bool notes = a.plan || (self && self->m_scope == Scope::mine);
    if (notes && a.services.notes) {
        const QSet<LocalAsk::Kind> kinds = a.plan || !self ? LocalAsk::defaultSet() : self->m_kinds;
        SendContext context(QStringLiteral("ask"));
        context.textWords = wordCount(a.question);
        // An empty search is answered with a sentence only when the user chose their notes.
        const LocalAskAnswering::Result found = co_await a.services.notes->answer(a.question, kinds,
            a.plan, !a.plan, unlessEmpty(a.conversation), SendScope(ledger, context), a.token);
        if (!found) {
            fail(found.error());
            receipt();
            co_return;
        }
        if (*found) {
            if (wanted()) {
                self->m_exchanges[size_t(a.index)].answer = **found;
                self->changed(a.index);
                self->taskEnded(a.token);
                self->recordAnswer(a.index, AgentActivity::Kind::answerNotes);
            } else if (self) {
                self->taskEnded(a.token);
            }
            receipt();
            co_return;
        }
        if (a.token.isCancelled()) {
            receipt();
            co_return;
        }
    }

    // The web, grounded on Google Search unless a rate limit paused it.
    Clock& clock = *a.services.clock;
    const auto defaults = a.services.defaults ? a.services.defaults : UserDefaults::standard();
    const QUrl endpoint = a.services.account ? a.services.account->endpoint() : QUrl();
    const auto pausedUntil = defaults->date(noSearchUntilKey);
    bool search = !pausedUntil || clock.now() > *pausedUntil;
    SendContext context(QStringLiteral("ask"));
    context.textWords = wordCount(a.question);
    context.screenChars = characters(a.screen) + characters(a.pointed);
    context.screenshots = int(a.images.size());
    const auto ask = [&](bool withSearch) {
        const QJsonObject body = AskEngine::requestBody(a.question, a.turns, withSearch, a.screen,
            a.pointed, a.images, clock.now(), QLocale::system());
        return a.services.gemini->ask(body, AskEngine::model, endpoint, webTimeoutSeconds,
            GeminiClient::Call(SendScope(ledger, context), a.token));
    };
    const auto parsed = [&](const GeminiClient::Result<QByteArray>& reply)
        -> tl::expected<AskAnswer, GeminiClient::Failure> {
        if (!reply)
            return tl::unexpected(reply.error());
        auto answer = AskEngine::parse(*reply);
        if (!answer)
            return tl::unexpected(GeminiClient::Failure(answer.error()));
        ledger->setSearched(answer->searched());
        return *answer;
    };
    if (!a.services.gemini) {
        fail(GeminiClient::Failure(TranscriptionError::network(QStringLiteral("no client"))));
        receipt();
        co_return;
    }
    // Named: a task temporary inside a co_await is destroyed twice by GCC 12.
    QCoro::Task<GeminiClient::Result<QByteArray>> firstAsk = ask(search);
    const GeminiClient::Result<QByteArray> first = co_await std::move(firstAsk);
    tl::expected<AskAnswer, GeminiClient::Failure> result = parsed(first);
    if (!first && search && isRateLimit(first.error()) && !a.token.isCancelled()) {
        defaults->set(noSearchUntilKey,
            clock.now().addSecs(
                std::chrono::duration_cast<std::chrono::seconds>(searchPause).count()));
        search = false;
        QCoro::Task<GeminiClient::Result<QByteArray>> secondAsk = ask(false);
        const GeminiClient::Result<QByteArray> second = co_await std::move(secondAsk);
        result = parsed(second);
    }
    if (!result) {
        fail(result.error());
        receipt();
        co_return;
    }
    if (wanted()) {
        Exchange& exchange = self->m_exchanges[size_t(a.index)];
        exchange.answer = *result;
        exchange.withoutSearch = !search;
        self->changed(a.index);
        self->recordAnswer(a.index, AgentActivity::Kind::answerWeb);
        if (!defaults->boolean(costNoteShownKey).value_or(false)) {
            defaults->set(costNoteShownKey, true);
            self->m_showCostNote = true;
            emit self->showCostNoteChanged();
        }
        self->taskEnded(a.token);
    } else if (self && !a.token.isCancelled()) {
        self->taskEnded(a.token);
    }
    receipt();
}

// Using an answer ---------------------------------------------------------------------------

void AskController::insertAnswer(int index)
{
    if (index >= 0 && index < int(m_exchanges.size()) && m_exchanges[size_t(index)].answer)
        insertAnswer(*m_exchanges[size_t(index)].answer);
}

void AskController::insertAnswer(const AskAnswer& answer)
{
    const QString plain = AskEngine::plainText(answer.text);
    std::optional<Workspace::RunningApplication> running;
    if (m_target && m_services.workspace)
        running = m_services.workspace->runningApplication(m_target->pid);
    const bool usable = running && unlessEmpty(running->bundleIdentifier) == m_target->bundleID;
    if (!usable) {
        putOnPasteboard(plain);
        emit noticeRequested(QStringLiteral("Copied"));
        return;
    }
    claimEscape(false);
    if (m_panel)
        m_panel->orderOut();
    insertTask(QPointer(this), Inserting { m_services, plain, *m_target, m_lifetime });
}

QCoro::Task<> AskController::insertTask(QPointer<AskController> self, Inserting in)
{
    Workspace& workspace = *in.services.workspace;
    Clock& clock = *in.services.clock;
    const qint32 pid = in.target.pid;
    const auto inFront = [&] {
        const auto front = workspace.frontmostApplication();
        return front && front->processIdentifier == pid;
    };
    if (!inFront()) {
        workspace.activate(pid);
        for (int check = 0; check < frontChecks; ++check) {
            if (inFront())
                break;
            if (!co_await clock.sleep(frontCheckWait, in.lifetime) || !self)
                co_return;
        }
    }
    if (!co_await clock.sleep(insertSettle, in.lifetime) || !self)
        co_return;
    const auto app = workspace.runningApplication(pid);
    if (app && inFront() && in.services.inserter) {
        DictationContext context;
        context.targetAppBundleID = in.target.bundleID.value_or(QString());
        context.targetAppName = in.target.name.value_or(QString());
        context.targetPID = pid;
        context.exactText = true;
        const InsertionOutcome outcome = co_await in.services.inserter->insert(in.text, context);
        if (!self)
            co_return;
        // The keys of where the text waits: the target, or where the user went.
        const QString keys = PasteKeys::name(outcome == InsertionOutcome::frontmostChanged
                ? PasteKeys::ofFront(workspace)
                : PasteKeys::of(context.targetAppBundleID));
        switch (outcome) {
        case InsertionOutcome::inserted:
            emit self->noticeRequested(QStringLiteral("Inserted"));
            break;
        case InsertionOutcome::frontmostChanged:
        case InsertionOutcome::fellBackToClipboard:
            emit self->noticeRequested(
                QStringLiteral("Copied — press ") + keys + QStringLiteral(" to paste"));
            break;
        case InsertionOutcome::blockedSecureField:
            self->putOnPasteboard(in.text);
            emit self->noticeRequested(
                QStringLiteral("Can't type here. Copied — press ") + keys + QStringLiteral("."));
            break;
        }
    } else {
        self->putOnPasteboard(in.text);
        emit self->noticeRequested(QStringLiteral("Copied"));
    }
    self->claimEscape(true);
    if (self->m_panel)
        self->m_panel->orderFront();
}

void AskController::copyAnswer(int index)
{
    if (index < 0 || index >= int(m_exchanges.size()) || !m_exchanges[size_t(index)].answer)
        return;
    putOnPasteboard(AskEngine::plainText(m_exchanges[size_t(index)].answer->text));
    emit noticeRequested(QStringLiteral("Copied"));
}

bool AskController::canInsert(int index) const
{
    if (index < 0 || index >= int(m_exchanges.size()) || !m_target || !m_services.workspace)
        return false;
    const auto& answer = m_exchanges[size_t(index)].answer;
    if (!answer || !answer->written)
        return false;
    const auto running = m_services.workspace->runningApplication(m_target->pid);
    return running && unlessEmpty(running->bundleIdentifier) == m_target->bundleID;
}

void AskController::openSource(LocalAsk::Kind kind, const QString& id)
{
    emit sourceRequested(kind, id);
}

void AskController::toggleEditing(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || !m_exchanges[size_t(index)].send)
        return;
    Send& send = *m_exchanges[size_t(index)].send;
    if (send.phase == Send::Phase::ready)
        send.phase = Send::Phase::editing;
    else if (send.phase == Send::Phase::editing)
        send.phase = Send::Phase::ready;
    else
        return;
    changed(index);
}

void AskController::updateDraft(const QUuid& id, const QString& text)
{
    const int index = indexOf(id);
    if (index < 0 || !m_exchanges[size_t(index)].send)
        return;
    Send& send = *m_exchanges[size_t(index)].send;
    if (send.phase != Send::Phase::ready && send.phase != Send::Phase::editing)
        return;
    send.draft = text;
    changed(index);
}

void AskController::sendMessage(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || !m_exchanges[size_t(index)].send)
        return;
    Send& send = *m_exchanges[size_t(index)].send;
    if (send.phase != Send::Phase::ready && send.phase != Send::Phase::editing)
        return;
    const QString trimmed = send.draft.trimmed();
    if (trimmed.isEmpty())
        return;
    send.draft = trimmed;
    send.phase = Send::Phase::sending;
    changed(index);
    GoThereController::Prepared prepared = send.prepared;
    prepared.text = trimmed;
    sendTask(QPointer(this), id, std::move(prepared));
}

QCoro::Task<> AskController::sendTask(
    QPointer<AskController> self, QUuid id, GoThereController::Prepared prepared)
{
    const auto sender = self->m_services.sender;
    Clock& clock = *self->m_services.clock;
    const CancelToken lifetime = self->m_lifetime;
    std::optional<QString> failure;
    if (sender)
        failure = co_await sender->send(prepared);
    else
        failure = prepared.person + QStringLiteral("'s chat isn't open in ") + prepared.appName
            + QStringLiteral(" any more. Nothing was sent.");
    if (!self)
        co_return;
    const int index = self->indexOf(id);
    if (index < 0 || !self->m_exchanges[size_t(index)].send)
        co_return;
    Send& send = *self->m_exchanges[size_t(index)].send;
    send.phase = failure ? Send::Phase::failed : Send::Phase::sent;
    send.failure = failure.value_or(QString());
    self->changed(index);
    if (failure)
        co_return;
    if (!co_await clock.sleep(sentLinger, lifetime) || !self)
        co_return;
    if (self->m_exchanges.size() == 1 && self->m_exchanges.front().id == id && self->panelVisible())
        self->m_panel->hide();
}

void AskController::cancelMessage(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || !m_exchanges[size_t(index)].send)
        return;
    Send& send = *m_exchanges[size_t(index)].send;
    if (send.phase != Send::Phase::ready && send.phase != Send::Phase::editing)
        return;
    send.phase = Send::Phase::cancelled;
    changed(index);
    if (m_exchanges.size() == 1 && m_panel)
        m_panel->hide();
}

void AskController::copyMessage(const QUuid& id)
{
    const int index = indexOf(id);
    if (index < 0 || !m_exchanges[size_t(index)].send)
        return;
    putOnPasteboard(m_exchanges[size_t(index)].send->draft);
    emit noticeRequested(QStringLiteral("Copied"));
}

void AskController::escapePressed()
{
    if (m_thinking)
        stop();
    else if (m_panel)
        m_panel->hide();
}

void AskController::claimEscape(bool claimed)
{
    if (m_escapeClaimed == claimed)
        return;
    m_escapeClaimed = claimed;
    emit escapeClaimChanged(claimed);
}

} // namespace lumavert
