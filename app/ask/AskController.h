#pragma once

#include "app/ask/AgentDecider.h"
#include "app/ask/AskAccount.h"
#include "app/ask/AskExchangeList.h"
#include "app/ask/AskPanel.h"
#include "app/ask/GoThereController.h"
#include "app/ask/LocalAskAnswering.h"
#include "base/CancelToken.h"
#include "base/ModelImage.h"
#include "base/TextInserting.h"
#include "core/agent/AskAnswer.h"
#include "core/agent/LocalAsk.h"
#include "core/cloud/GeminiClient.h"
#include "core/history/AgentActivity.h"
#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lumavert {

class HistoryStore;
class PreviousApp;

// The Ask conversation: its exchanges, the scope they are asked in, the application it is about
// and the session folder of a spoken question. It routes typed questions through the agent's
// decision, answers each exchange from the screen, the web or the user's own notes, and puts an
// answer into the application the user came from or sends an offered chat message. The panel
// window binds to its properties and calls its operations. Main thread.
class AskController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Scope scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(bool showCostNote READ showCostNote NOTIFY showCostNoteChanged)
    Q_PROPERTY(int focusRequest READ focusRequest NOTIFY focusRequestChanged)
    Q_PROPERTY(int exchangeCount READ exchangeCount NOTIFY exchangesChanged)
    Q_PROPERTY(AskExchangeList* exchangeList READ exchangeList CONSTANT)
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY scopeLabelChanged)

public:
    enum class Scope { web, mine };
    Q_ENUM(Scope)

    // A chat message offered as the answer, and how far it got.
    struct Send
    {
        enum class Phase { failed, ready, editing, sending, sent, cancelled };
        GoThereController::Prepared prepared;
        QString draft;
        Phase phase = Phase::ready;
        // Why nothing was sent, in phase `failed`.
        QString failure;

        bool operator==(const Send&) const = default;
    };

    // One question of the conversation.
    struct Exchange
    {
        QUuid id = QUuid::createUuid();
        QString question;
        std::optional<AskAnswer> answer;
        std::optional<QString> error;
        // The web answer was made with Google Search paused.
        bool withoutSearch = false;
        // Stopped before it got an answer or an error: it offers Retry.
        bool stopped = false;
        std::optional<QString> screen;
        std::optional<QString> pointed;
        // Sent once: emptied when the answer task starts.
        std::vector<ModelImage> images;
        std::optional<LocalAsk::Plan> mine;
        std::optional<QString> folder;
        std::optional<Send> send;

        bool operator==(const Exchange&) const = default;
    };

    // The application the conversation is about.
    struct Target
    {
        qint32 pid = 0;
        std::optional<QString> bundleID;
        std::optional<QString> name;
        bool operator==(const Target&) const = default;
    };

    struct Services
    {
        std::shared_ptr<AgentDecider> decider;
        std::shared_ptr<LocalAskAnswering> notes;
        std::shared_ptr<GeminiClient> gemini;
        // Null: no key, so nothing is asked.
        std::shared_ptr<const AskAccount> account;
        // Where "askNoSearchUntil" and "askCostNoteShown" live; null: the standard defaults.
        std::shared_ptr<UserDefaults> defaults;
        // The application's own store, for receipts; null: receipts are dropped.
        std::shared_ptr<HistoryStore> history;
        std::shared_ptr<Workspace> workspace;
        // Answers the front application while one of our panels has the focus; null: the
        // workspace's front application as it is.
        QPointer<PreviousApp> previousApp;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<TextInserting> inserter;
        std::shared_ptr<GoThereController> sender;
        Clock* clock = &Clock::system();
        QString ownBundleID;
        // This process: its windows may carry another id than the bundle's.
        std::optional<qint32> ownPID;
    };

    static inline const QString noSearchUntilKey = QStringLiteral("askNoSearchUntil");
    static inline const QString costNoteShownKey = QStringLiteral("askCostNoteShown");
    static constexpr double webTimeoutSeconds = 40;
    static constexpr std::chrono::seconds searchPause { 86400 };
    static constexpr int conversationTurns = 3;
    static constexpr int conversationAnswerLimit = 1200;
    static constexpr int conversationDraftLimit = 500;
    static constexpr int frontChecks = 25;
    static constexpr std::chrono::milliseconds frontCheckWait { 20 };
    static constexpr std::chrono::milliseconds insertSettle { 150 };
    static constexpr std::chrono::milliseconds sentLinger { 1600 };

    // Without a panel the conversation is never on screen.
    explicit AskController(Services services, AskPanel* panel = nullptr, QObject* parent = nullptr);
    ~AskController() override;

    void setPanel(AskPanel* panel) { m_panel = panel; }

    Scope scope() const { return m_scope; }
    // Another scope empties the conversation, after stopping what was being answered.
    void setScope(Scope scope);
    const QSet<LocalAsk::Kind>& kinds() const { return m_kinds; }
    bool thinking() const { return m_thinking; }
    bool showCostNote() const { return m_showCostNote; }
    int focusRequest() const { return m_focusRequest; }
    const std::vector<Exchange>& exchanges() const { return m_exchanges; }
    int exchangeCount() const { return int(m_exchanges.size()); }
    // The exchanges as the panel lists them.
    AskExchangeList* exchangeList() const { return m_list; }
    const std::optional<Target>& target() const { return m_target; }
    const std::optional<QString>& folder() const { return m_folder; }

    // Asking.
    Q_INVOKABLE void ask(const QString& question, const QString& folder = QString());
    void ask(const QString& question, const std::optional<QString>& folder);
    void appendAndAnswer(const QString& question);
    void askFromVoice(const QString& question, const QString& folder);
    void begin(const QString& folder);
    void showPreparedMessage(const GoThereController::Prepared& prepared, const QString& question,
        const QString& folder);
    // The voice agent's own exchange; answer it with answer().
    void appendExchange(Exchange exchange);
    Q_INVOKABLE void startVoiceQuestion();
    void captureTarget();
    void openMine(const QSet<LocalAsk::Kind>& kinds);
    Q_INVOKABLE void stop();
    void reset();
    Q_INVOKABLE void retry(const QUuid& id);
    void answer(int index);

    // Reading the conversation.
    QString conversationText(std::optional<int> before = std::nullopt) const;
    std::optional<QString> agentConversation() const;
    QString scopeLabel() const;
    static QString errorMessage(const GeminiClient::Failure& failure);

    // Using an answer.
    void insertAnswer(const AskAnswer& answer);
    Q_INVOKABLE void insertAnswer(int index);
    // The answer's plain text on the clipboard, with the notice "Copied".
    Q_INVOKABLE void copyAnswer(int index);
    // A paste-ready answer and an application to put it in that still runs.
    Q_INVOKABLE bool canInsert(int index) const;
    // One of the user's own items an answer cites, as the panel read it from its link.
    void openSource(LocalAsk::Kind kind, const QString& id);
    Q_INVOKABLE void toggleEditing(const QUuid& id);
    Q_INVOKABLE void updateDraft(const QUuid& id, const QString& text);
    Q_INVOKABLE void sendMessage(const QUuid& id);
    Q_INVOKABLE void cancelMessage(const QUuid& id);
    Q_INVOKABLE void copyMessage(const QUuid& id);

    // The Escape key while the panel holds its claim: stops a running answer, else hides.
    void escapePressed();
    // The panel claims Escape while it is on screen; the talk-key tap swallows it meanwhile.
    void claimEscape(bool claimed);
    bool escapeClaimed() const { return m_escapeClaimed; }

    // Recording the answer in the session's agent record.
    void recordAnswer(int index, AgentActivity::Kind kind);
    void recordKind(int index, AgentActivity::Kind kind);

signals:
    void scopeChanged();
    void scopeLabelChanged();
    void thinkingChanged();
    void showCostNoteChanged();
    void focusRequestChanged();
    void exchangesChanged();
    void targetChanged();
    void escapeClaimChanged(bool claimed);
    // A short notice in the pill.
    void noticeRequested(const QString& text);
    // Record a spoken Ask question.
    void voiceQuestionRequested();
    // Open one of the user's own items an answer cites.
    void sourceRequested(LocalAsk::Kind kind, const QString& id);

private:
    struct Routing;
    struct Answering;
    struct Inserting;

    bool panelVisible() const;
    void showPanel();
    void setThinking(bool thinking);
    void clearExchanges();
    void appendRow(Exchange exchange);
    void changed(int index);
    int indexOf(const QUuid& id) const;
    // The exchange a task started for, still there at its index.
    bool stillThere(int index, const QUuid& id) const;
    // Cancels the running task; the question it was answering, left without an answer or an
    // error, offers Retry.
    void cancelTask();
    // A new task's token; the one it replaces is cancelled.
    CancelToken startTask(const QUuid& exchange);
    bool isCurrent(const CancelToken& token) const;
    // The end of the current task, whatever became of its result.
    void taskEnded(const CancelToken& token);
    std::vector<AskTurn> turnsBefore(int index) const;
    void putOnPasteboard(const QString& text);
    std::optional<Workspace::RunningApplication> frontmost() const;

    static QCoro::Task<> route(QPointer<AskController> self, Routing routing);
    static QCoro::Task<> answerTask(QPointer<AskController> self, Answering answering);
    static QCoro::Task<> insertTask(QPointer<AskController> self, Inserting inserting);
    static QCoro::Task<> sendTask(
        QPointer<AskController> self, QUuid id, GoThereController::Prepared prepared);

    Services m_services;
    AskPanel* m_panel = nullptr;
    Scope m_scope = Scope::web;
    QSet<LocalAsk::Kind> m_kinds = LocalAsk::defaultSet();
    int m_focusRequest = 0;
    std::vector<Exchange> m_exchanges;
    // Owned as a child; reads m_exchanges.
    AskExchangeList* m_list = nullptr;
    bool m_thinking = false;
    bool m_showCostNote = false;
    std::optional<Target> m_target;
    std::optional<QString> m_folder;
    std::optional<CancelToken> m_task;
    QUuid m_taskExchange;
    bool m_escapeClaimed = false;
    // Ends the insertion and send tasks with the controller.
    CancelToken m_lifetime;
};

} // namespace lumavert
