#pragma once

#include "app/ask/AgentChatPreparing.h"
#include "app/ask/AgentFieldAccess.h"
#include "app/ask/AgentFormFilling.h"
#include "app/ask/AgentSurroundings.h"
#include "app/ask/AskAccount.h"
#include "app/ask/ScreenCapture.h"
#include "app/context/PointerText.h"
#include "base/SharedTask.h"
#include "base/TextModel.h"
#include "core/agent/AgentDecision.h"
#include "core/agent/AgentRequest.h"
#include "core/agent/AgentRoute.h"
#include "core/agent/AskAnswer.h"
#include "core/cloud/GeminiClient.h"
#include "core/dictation/DictationAgent.h"
#include "core/history/AgentActivity.h"
#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class AskController;
class AskPanel;
class InAppTextField;
class ReferenceHighlight;
class TextShimmer;

// The voice agent: while the talk key is held in agent mode it reads what the user is looking at
// in the target application, within that application's privacy level, asks the model once, and
// carries out the decision: an answer in the Ask panel, an edit or text written in the focused
// field, a draft replaced, a form filled or a chat message prepared. The outcome goes back to
// the dictation core, which types it; the request's record is saved beside the session. Nothing
// is ever sent or submitted on its own. Main thread.
class AgentController final : public QObject, public DictationAgent
{
    Q_OBJECT
public:
    struct Services
    {
        std::shared_ptr<AgentFieldAccess> field;
        std::shared_ptr<AgentSurroundings> surroundings;
        // Null: a chat message is never prepared.
        std::shared_ptr<AgentChatPreparing> chat;
        // Null: no form is filled.
        std::shared_ptr<AgentFormFilling> forms;
        // Whether a Gemini key is stored; null: none is.
        std::shared_ptr<const AskAccount> account;
        // The agent's models on the stored key and endpoint.
        TextModelFactory models;
        // The models' client, warmed at key down; null: nothing is warmed.
        std::shared_ptr<GeminiClient> client;
        Clock* clock = &Clock::system();
        // This process: never read as a target.
        qint32 ownPID = 0;
    };

    // Answers made by the agent itself.
    static inline const QString productName = QStringLiteral("Lumavert");
    static constexpr double pointerBudget = 0.45; // seconds
    static constexpr double screenUpWait = 0.6; // seconds
    static constexpr std::chrono::milliseconds highlightDelay { 120 };
    static constexpr std::chrono::milliseconds highlightRetry { 300 };

    explicit AgentController(Services services, QObject* parent = nullptr);
    ~AgentController() override;

    // The Ask conversation, its panel and the panel's follow-up field, once they exist.
    void setAsk(AskController* ask, std::weak_ptr<AskPanel> panel,
        std::weak_ptr<InAppTextField> panelField);
    void setReferenceHighlight(ReferenceHighlight* highlight);
    // The working shimmer over the selected lines; none draws nothing.
    void setShimmer(TextShimmer* shimmer);
    // The form filler, made once the dictation's insertion road exists.
    void setForms(std::shared_ptr<AgentFormFilling> forms);

    // DictationAgent.
    bool agentEnabled() override;
    QCoro::Task<AgentOutcome> agentCommand(QString spoken, DictationContext context, QString folder,
        SendScope scope, CancelToken stop) override;
    AgentLandingFacts takeLandingFacts() override;

    // Key down of an agent session: decides the privacy level and starts the slow reads.
    void agentStarted(const DictationContext& context);
    // Key up: the pointer's text, a second screen grab and a second try at a blank selection.
    void agentKeysUp(const DictationContext& context);
    // The outcome's text was written into the target: flashes it there.
    void agentWrote(const QString& text, const DictationContext& context);
    // The agent session is over: its screen grabs are dropped.
    void discardScreenGrabs();
    // Takes back the last form fill.
    QCoro::Task<AgentFormFilling::Undo> undoFormFill();

    // Read by the tests and the history.
    AgentPrivacy privacy() const { return m_privacy; }
    const std::optional<AgentActivity>& activity() const { return m_activity; }
    bool screenReminder() const { return m_screenReminder; }
    bool replacedDraft() const { return m_replacedDraft; }
    const std::optional<QString>& formNotice() const { return m_formNotice; }

    // The failure texts.
    static QString noKeyMessage();
    static QString refusedMessage();
    static QString terminalSendMessage();
    static QString terminalFillMessage();
    static QString cannotFillMessage();
    static QString unreachableMessage();
    static QString unusableMessage();
    static QString screenOffAnswer();
    // The application's own link to the snippets page.
    static QString snippetsAddress();

signals:
    // The pill's status line for the running request; none clears it.
    void labelChanged(const std::optional<QString>& label);
    // The fraction of a form fill done; none clears it.
    void progressChanged(const std::optional<double>& fraction);
    // A form fill the user stopped, told in its own notice.
    void formStopped(const QString& message);
    // The replace route selected a draft that the edit's text is typed over: the edit's undo
    // puts this text back there.
    void draftSelected(const DraftSelection& draft);

private:
    using Capture = ScreenCapture::Capture;

    // One request between its gathering and its outcome.
    struct Run
    {
        QString spoken;
        DictationContext context;
        QString folder;
        SendScope scope;
        CancelToken stop;
        AgentRequest request;
        std::optional<PointerTarget> pointer;
        std::optional<TerminalRead> terminal;
        std::optional<QString> selection;
        bool selectionBlank = true;
        bool selectionReplaceable = true;
        bool selectionCopied = false;
        std::optional<Capture> capture;
        std::shared_ptr<TextModel> model;
        QString prompt;
    };

    QCoro::Task<AgentOutcome> handle(QString spoken, DictationContext context, QString folder,
        SendScope scope, CancelToken stop);
    void record(const AgentOutcome& outcome, const QString& folder);
    bool isForeign(const std::optional<qint32>& pid) const;
    bool panelTyping() const;
    void setLabel(const std::optional<QString>& label) { emit labelChanged(label); }

    // Gathering (key down, key up, assembly).
    QCoro::Task<AgentRequest> gatherAtKeyDown(
        int session, qint32 pid, QString bundleID, QString appName);
    QCoro::Task<std::optional<Capture>> takeScreenCapture();
    QCoro::Task<void> gather(Run& run);
    std::shared_ptr<TextModel> makeModel(const QString& name) const;

    // The run: decision, routing, the answer routes and the acting ones.
    QCoro::Task<AgentOutcome> run(Run& run, TextModel::Result reply);
    QCoro::Task<AgentOutcome> carryOut(
        Run& run, const AgentDecision& decision, const QString& reply);
    AgentOutcome inTerminal(Run& run, const AgentDecision& decision);
    void showInPanel(const Run& run, const std::optional<QString>& answer,
        const std::optional<QString>& screen, const std::optional<QString>& pointed,
        std::vector<ModelImage> images, const std::optional<LocalAsk::Plan>& plan, bool answer_,
        std::vector<AskAnswer::Source> sources = {}, bool written = true);
    AgentOutcome answered(const Run& run, AgentActivity::Kind kind, const QString& text);
    void endRun(bool landed);
    void setKind(AgentActivity::Kind kind, const std::optional<QString>& after = std::nullopt);
    std::vector<ModelImage> images(const Run& run) const;

    AgentOutcome editRoute(const Run& run, const AgentRoute& route);
    QCoro::Task<AgentOutcome> writeRoute(Run& run, AgentRoute route);
    QCoro::Task<AgentOutcome> replaceRoute(Run& run, AgentRoute route);
    QCoro::Task<AgentOutcome> sendRoute(Run& run, AgentRoute route);
    QCoro::Task<AgentOutcome> fillRoute(Run& run);

    static QCoro::Task<void> flashWritten(QPointer<AgentController> self, QString text, qint32 pid);

    Services m_services;
    Clock& m_clock;
    QPointer<AskController> m_ask;
    std::weak_ptr<AskPanel> m_panel;
    std::weak_ptr<InAppTextField> m_panelField;
    QPointer<ReferenceHighlight> m_highlight;
    QPointer<TextShimmer> m_shimmer;

    // Lets a hidden read copy while its session lasts at full privacy.
    class SessionCopyConsent;

    // The talk-key session: a new key down starts a new one, so late reads of an older one
    // change nothing.
    int m_session = 0;
    AgentPrivacy m_privacy = AgentPrivacy::full;
    std::vector<QRectF> m_selectionLines;
    std::optional<SharedTask<AgentRequest>> m_gathering;
    std::optional<SharedTask<TerminalRead>> m_terminal;
    std::optional<SharedTask<std::optional<HiddenSelection>>> m_hidden;
    std::optional<SharedTask<std::optional<PointerTarget>>> m_pointer;
    std::optional<SharedTask<std::optional<Capture>>> m_screenDown;
    std::optional<SharedTask<std::optional<Capture>>> m_screenUp;

    // The request being handled.
    std::optional<AgentActivity> m_activity;
    bool m_screenReminder = false;
    bool m_replacedDraft = false;
    std::optional<QString> m_formNotice;
};

} // namespace lumavert
