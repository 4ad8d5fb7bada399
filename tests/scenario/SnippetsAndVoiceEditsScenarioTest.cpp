#include "tests/scenario/DictationScenario.h"

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::optional<QString>> modelAnswer(
    Clock* clock, std::chrono::milliseconds delay, std::optional<QString> answer)
{
    if (delay.count() > 0) {
        auto sleeping = clock->sleep(delay);
        co_await sleeping;
    }
    co_return answer;
}

QCoro::Task<AgentOutcome> agentDoes(Clock* clock, std::chrono::milliseconds delay,
    AgentOutcome outcome, CancelToken stop, std::shared_ptr<int> stopped)
{
    if (delay.count() > 0) {
        auto sleeping = clock->sleep(delay, stop);
        const bool elapsed = co_await sleeping;
        if (!elapsed) {
            ++*stopped;
            co_return AgentOutcome { AgentOutcome::Case::failed, QString(), std::nullopt };
        }
    }
    co_return outcome;
}

QCoro::Task<FinishResult> finishedAs(QString text)
{
    co_return FinishResult::finished(text);
}

Snippet snippet(const QString& trigger, const QString& expansion)
{
    return Snippet { QUuid::createUuid(), trigger, expansion, QDateTime::currentDateTimeUtc() };
}

class SnippetsAndVoiceEdits : public DictationScenario
{
protected:
    void SetUp() override
    {
        DictationScenario::SetUp();
        nextStop = speechTake(30.0);
        snippets
            = { snippet(QStringLiteral("my address"), QStringLiteral("1 Long Road, Springfield")),
                  snippet(QStringLiteral("sign off"), QStringLiteral("Best wishes, Sam")) };
        // Anything finished would show in the typed text.
        context.outputLanguage = QStringLiteral("ru");
        finish = [this](QString, FinishingPlan, DictationContext, SendScope) {
            ++finishCalls;
            return finishedAs(QStringLiteral("(finished)"));
        };
    }

    void modelSays(std::optional<QString> answer, std::chrono::milliseconds delay = 0ms)
    {
        snippetModel = [this, answer, delay](QString question, QString, SendScope scope) {
            questions.push_back(question);
            scopes.push_back(scope.context);
            return modelAnswer(&clock, delay, answer);
        };
    }

    void agentAnswers(AgentOutcome outcome, std::chrono::milliseconds delay = 0ms)
    {
        agentCommand = [this, outcome, delay](QString spoken, DictationContext, QString,
                           SendScope scope, CancelToken stop) {
            agentRequests.push_back(spoken);
            scopes.push_back(scope.context);
            return agentDoes(&clock, delay, outcome, stop, agentStopped);
        };
    }

    void speak(const QString& cleaned, std::optional<QString> intent = std::nullopt)
    {
        transcription->script.push_back(TranscriptionResult {
            cleaned.toLower(), cleaned, QStringLiteral("fake-model"), intent });
    }

    QString dictate()
    {
        if (!coordinator)
            make();
        const QString folder = press();
        release();
        return folder;
    }

    QString dictateAsAgent()
    {
        if (!coordinator)
            make();
        EXPECT_TRUE(coordinator->beginHeld(SessionPurpose::agent));
        const QString folder = coordinator->activeSessionFolder().value_or(QString());
        settle();
        release();
        return folder;
    }

    std::optional<QString> code(const QString& folder)
    {
        const auto meta = record(folder);
        return meta ? meta->errorCode : std::nullopt;
    }

    int finishCalls = 0;
    std::vector<QString> questions;
    std::vector<QString> agentRequests;
    std::shared_ptr<int> agentStopped = std::make_shared<int>(0);
    std::vector<std::optional<SendContext>> scopes;
};

TEST_F(SnippetsAndVoiceEdits, AWholeTriggerTypesItsExpansionWithoutAskingAnyone)
{
    modelSays(QStringLiteral("NONE"));
    speak(QStringLiteral("My address."));
    const QString folder = dictate();
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(finishCalls, 0);
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("1 Long Road, Springfield"));
    EXPECT_TRUE(landing().routed<SnippetText>());
    EXPECT_EQ(code(folder), std::optional(QStringLiteral("snippet")));
}

TEST_F(SnippetsAndVoiceEdits, TheSnippetModelDecidesAboutAMentionedSnippet)
{
    struct Case
    {
        const char* name;
        std::optional<QString> answer;
        std::chrono::milliseconds delay;
        QString typed;
        bool snippet;
    };
    const QString spoken = QStringLiteral("Please send it to my address today.");
    const std::vector<Case> cases = {
        { "picked", QStringLiteral("Please send it to [[1]] today."), 0ms,
            QStringLiteral("Please send it to 1 Long Road, Springfield today."), true },
        { "none", QStringLiteral("NONE"), 0ms, QStringLiteral("(finished)"), false },
        { "too slow", QStringLiteral("Please send it to [[1]] today."), 3s,
            QStringLiteral("(finished)"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        scopes.clear();
        inserter->calls.clear();
        finishCalls = 0;
        modelSays(c.answer, c.delay);
        speak(spoken);
        make();
        const QString folder = dictate();
        advance(3s);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(questions[0].contains(QStringLiteral("my address")));
        ASSERT_TRUE(scopes[0].has_value());
        EXPECT_EQ(scopes[0]->purpose, QStringLiteral("snippet"));
        EXPECT_EQ(scopes[0]->textWords, 7);
        ASSERT_EQ(inserter->calls.size(), 1u);
        EXPECT_EQ(inserter->calls[0].text, c.typed);
        EXPECT_EQ(landing().routed<SnippetText>(), c.snippet);
        EXPECT_EQ(finishCalls, c.snippet ? 0 : 1);
        EXPECT_EQ(
            code(folder), c.snippet ? std::optional(QStringLiteral("snippet")) : std::nullopt);
        coordinator.reset();
    }
}

TEST_F(SnippetsAndVoiceEdits, ACancelWhileTheModelThinksTypesNothing)
{
    modelSays(QStringLiteral("Please send it to [[1]] today."), 1s);
    speak(QStringLiteral("Please send it to my address today."));
    dictate();
    ASSERT_EQ(questions.size(), 1u);
    coordinator->handle(HotkeyIntent::cancel);
    advance(2s);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
}

TEST_F(SnippetsAndVoiceEdits, AnAgentSessionUsesExactTriggersOnly)
{
    modelSays(QStringLiteral("[[1]]"));
    speak(QStringLiteral("Sign off"));
    dictateAsAgent();
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Best wishes, Sam"));
}

TEST_F(SnippetsAndVoiceEdits, AVoiceEditIsTypedUnlessItChangesNothing)
{
    struct Case
    {
        const char* name;
        std::optional<QString> selection;
        QString edited;
        bool unchanged;
    };
    const std::vector<Case> cases = {
        { "changed", QStringLiteral("see you tomorow"), QStringLiteral("See you tomorrow."),
            false },
        { "only spacing differs", QStringLiteral("  See   you\ttomorrow.  "),
            QStringLiteral("See you tomorrow."), true },
        { "nothing selected", std::nullopt, QStringLiteral("See you tomorrow."), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inserter->calls.clear();
        selection = c.selection;
        speak(c.edited, QStringLiteral("edit"));
        make();
        const QString folder = dictateAsAgent();
        EXPECT_EQ(finishCalls, 0);
        if (c.unchanged) {
            EXPECT_TRUE(inserter->calls.empty());
            EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::editFailed));
            EXPECT_EQ(landing().voiceEditMessage,
                std::optional(QStringLiteral("No changes needed — your text already says that.")));
            EXPECT_EQ(code(folder), std::optional(QStringLiteral("agent_unchanged")));
        } else {
            ASSERT_EQ(inserter->calls.size(), 1u);
            EXPECT_EQ(inserter->calls[0].text, c.edited);
            EXPECT_TRUE(landing().routed<VoiceEdit>());
            EXPECT_EQ(code(folder), std::optional(QStringLiteral("agent_edit")));
        }
        coordinator.reset();
    }
}

TEST_F(SnippetsAndVoiceEdits, WhatTheAgentDidDecidesWhatIsTyped)
{
    using Case_ = AgentOutcome::Case;
    struct Case
    {
        const char* name;
        AgentOutcome outcome;
        std::optional<QString> typed;
        QString code;
        bool terminal = false;
        bool pasteOnly = false;
        bool reply = false;
    };
    const std::vector<Case> cases = {
        { "edit", { Case_::edit, QStringLiteral("Edited."), std::nullopt },
            QStringLiteral("Edited."), QStringLiteral("agent_edit") },
        { "pasted edit", { Case_::pastedEdit, QStringLiteral("Edited."), std::nullopt },
            QStringLiteral("Edited."), QStringLiteral("agent_edit"), false, true },
        { "write", { Case_::write, QStringLiteral("Sure, 5 pm."), QStringLiteral("Ana") },
            QStringLiteral("Sure, 5 pm."), QStringLiteral("agent_write"), false, false, true },
        { "command", { Case_::command, QStringLiteral("ls -la"), std::nullopt },
            QStringLiteral("ls -la"), QStringLiteral("agent_write"), true, false, true },
        { "failed", { Case_::failed, QStringLiteral("Could not reach it."), std::nullopt },
            std::nullopt, QStringLiteral("agent_failed") },
        { "answered", { Case_::answered, QString(), std::nullopt }, std::nullopt,
            QStringLiteral("agent_answer") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inserter->calls.clear();
        agentRequests.clear();
        scopes.clear();
        selection = QStringLiteral("old text here");
        agentAnswers(c.outcome);
        speak(QStringLiteral("Answer Ana that five works."));
        make();
        const QString folder = dictateAsAgent();
        ASSERT_EQ(agentRequests.size(), 1u);
        EXPECT_EQ(agentRequests[0], QStringLiteral("Answer Ana that five works."));
        ASSERT_TRUE(scopes[0].has_value());
        EXPECT_EQ(scopes[0]->purpose, QStringLiteral("agent"));
        EXPECT_EQ(scopes[0]->textWords, 5);
        EXPECT_EQ(scopes[0]->selectionWords, 3);
        EXPECT_EQ(finishCalls, 0);
        EXPECT_EQ(code(folder), std::optional(c.code));
        if (c.typed) {
            ASSERT_EQ(inserter->calls.size(), 1u);
            EXPECT_EQ(inserter->calls[0].text, *c.typed);
            EXPECT_EQ(inserter->calls[0].context.terminal, c.terminal);
            EXPECT_EQ(inserter->calls[0].context.pasteOnly, c.pasteOnly);
        } else {
            EXPECT_TRUE(inserter->calls.empty());
        }
        EXPECT_EQ(landing().routed<AgentReply>(), c.reply);
        EXPECT_EQ(landing().pastedEdit(), c.pasteOnly);
        if (c.outcome.kind == Case_::write) {
            EXPECT_EQ(landing().repliedTo(), std::optional(QStringLiteral("Ana")));
        }
        if (c.outcome.kind == Case_::failed) {
            EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::editFailed));
            EXPECT_EQ(landing().voiceEditMessage, c.outcome.text);
        }
        if (c.outcome.kind == Case_::answered) {
            EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::inserted));
            EXPECT_TRUE(landing().answered);
        }
        coordinator.reset();
    }
}

TEST_F(SnippetsAndVoiceEdits, AnAgentThatTakesTooLongTypesNothing)
{
    agentAnswers({ AgentOutcome::Case::write, QStringLiteral("Late reply."), std::nullopt }, 20s);
    speak(QStringLiteral("Answer Ana that five works."));
    const QString folder = dictateAsAgent();
    advance(14s);
    EXPECT_EQ(coordinator->state(), DictationState::transcribing());
    advance(1s);
    EXPECT_EQ(*agentStopped, 1); // the late command was told to stop, and returned
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::done(DictationOutcome::editFailed));
    const QString message = QStringLiteral("That took too long, so nothing was typed.");
    EXPECT_EQ(landing().voiceEditMessage, std::optional(message));
    const auto meta = record(folder);
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->errorCode, std::optional(QStringLiteral("agent_failed")));
    EXPECT_EQ(meta->errorMessage, std::optional(message));
    advance(10s);
    EXPECT_TRUE(inserter->calls.empty());
}

TEST_F(SnippetsAndVoiceEdits, AnAgentOutcomeAfterACancelIsDropped)
{
    agentAnswers({ AgentOutcome::Case::write, QStringLiteral("Reply."), std::nullopt }, 1s);
    speak(QStringLiteral("Answer Ana that five works."));
    const QString folder = dictateAsAgent();
    ASSERT_EQ(agentRequests.size(), 1u);
    coordinator->handle(HotkeyIntent::cancel);
    advance(2s);
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(coordinator->state(), DictationState::cancelled());
    EXPECT_FALSE(landing().routed<AgentReply>());
}

// The chord and the hands-free start turn a dictation into a request whenever an agent is there
// to carry it out; without one the dictation stays a dictation.
TEST_F(SnippetsAndVoiceEdits, TheAgentChordAndTheHandsFreeStartReachTheAgent)
{
    enum class Start { chord, handsFree };
    struct Case
    {
        const char* name;
        Start start;
        bool agentThere;
    };
    const Case cases[] = {
        { "chord", Start::chord, true },
        { "hands-free", Start::handsFree, true },
        { "chord without an agent", Start::chord, false },
        { "hands-free without an agent", Start::handsFree, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coordinator.reset();
        inserter->calls.clear();
        agentRequests.clear();
        agentCommand = nullptr;
        if (c.agentThere)
            agentAnswers({ AgentOutcome::Case::write, QStringLiteral("Sure, 5 pm."),
                QStringLiteral("Ana") });
        speak(QStringLiteral("Answer Ana that five works."));
        make();

        QString folder;
        if (c.start == Start::chord) {
            folder = press();
            EXPECT_EQ(coordinator->handle(HotkeyIntent::markAgent), c.agentThere);
        } else {
            EXPECT_EQ(coordinator->beginAgentHandsFree(), c.agentThere);
            folder = coordinator->activeSessionFolder().value_or(QString());
            settle();
            if (!c.agentThere) {
                EXPECT_EQ(coordinator->state(), DictationState::cancelled());
                EXPECT_TRUE(inserter->calls.empty());
                transcription->script.clear();
                continue;
            }
            // Hands-free: the microphone stays on after the start, until the user ends it.
            EXPECT_EQ(coordinator->state(), DictationState::recording(true));
        }
        EXPECT_EQ(coordinator->isAgent(), c.agentThere);
        release();

        ASSERT_EQ(inserter->calls.size(), 1u);
        if (c.agentThere) {
            EXPECT_EQ(agentRequests, std::vector { QStringLiteral("Answer Ana that five works.") });
            EXPECT_EQ(inserter->calls[0].text, QStringLiteral("Sure, 5 pm."));
            EXPECT_EQ(code(folder), std::optional(QStringLiteral("agent_write")));
        } else {
            // Finished as a dictation.
            EXPECT_TRUE(agentRequests.empty());
            EXPECT_EQ(inserter->calls[0].text, QStringLiteral("(finished)"));
        }
    }
}

} // namespace
} // namespace lumavert::test
