#include "core/dictation/DictationStateMachine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lumavert;

namespace {

using S = DictationState;
using E = DictationEvent;
using K = DictationEvent::Kind;

std::vector<DictationState> allStates()
{
    std::vector<DictationState> states = { S::idle(), S::warming(), S::recording(false),
        S::recording(true), S::finalizing(), S::transcribing(), S::inserting(), S::cancelled() };
    for (int i = 0; i <= int(DictationOutcome::editFailed); ++i)
        states.push_back(S::done(DictationOutcome(i)));
    for (int i = 0; i <= int(DictationFailure::signedOut); ++i)
        states.push_back(S::failed(DictationFailure(i)));
    return states;
}

std::vector<DictationEvent> allEvents()
{
    std::vector<DictationEvent> events;
    for (int i = 0; i <= int(DictationFailure::signedOut); ++i) {
        events.push_back(E::engineFailed(DictationFailure(i)));
        events.push_back(E::transcriptFailed(DictationFailure(i)));
    }
    for (int k = int(K::hotkeyBegin); k <= int(K::insertionBlockedSecure); ++k)
        events.push_back(E(K(k)));
    return events;
}

struct Transition
{
    DictationState from;
    DictationEvent event;
    DictationState to;
};

// The whole table, written out case by case; every pair not here must be ignored.
std::vector<Transition> expectedTransitions()
{
    std::vector<Transition> table = {
        { S::idle(), E(K::hotkeyBegin), S::warming() },
        { S::warming(), E(K::engineStarted), S::recording(false) },
        { S::warming(), E(K::finalize), S::finalizing() },
        { S::warming(), E(K::cancel), S::cancelled() },
        { S::warming(), E(K::abortAccidental), S::cancelled() },
        { S::recording(false), E(K::lockIn), S::recording(true) },
        { S::finalizing(), E(K::audioFinalized), S::transcribing() },
        { S::finalizing(), E(K::noAudioCaptured), S::failed(DictationFailure::noAudio) },
        { S::finalizing(), E(K::silenceOnly), S::done(DictationOutcome::silent) },
        { S::finalizing(), E(K::cancel), S::cancelled() },
        { S::transcribing(), E(K::transcriptReady), S::inserting() },
        { S::transcribing(), E(K::silenceOnly), S::done(DictationOutcome::silent) },
        { S::transcribing(), E(K::queuedForRetry), S::done(DictationOutcome::queuedForRetry) },
        { S::transcribing(), E(K::voiceEditFailed), S::done(DictationOutcome::editFailed) },
        { S::transcribing(), E(K::cancel), S::cancelled() },
        { S::inserting(), E(K::inserted), S::done(DictationOutcome::inserted) },
        { S::inserting(), E(K::insertionFellBackToClipboard),
            S::done(DictationOutcome::copiedToClipboard) },
        { S::inserting(), E(K::frontmostChangedAwaitingChip),
            S::done(DictationOutcome::awaitingChip) },
        { S::inserting(), E(K::insertionBlockedSecure),
            S::done(DictationOutcome::heldForSecureField) },
    };
    for (bool locked : { false, true }) {
        table.push_back({ S::recording(locked), E(K::finalize), S::finalizing() });
        table.push_back({ S::recording(locked), E(K::cancel), S::cancelled() });
        table.push_back({ S::recording(locked), E(K::abortAccidental), S::cancelled() });
    }
    for (int i = 0; i <= int(DictationFailure::signedOut); ++i) {
        const auto f = DictationFailure(i);
        table.push_back({ S::warming(), E::engineFailed(f), S::failed(f) });
        table.push_back({ S::recording(false), E::engineFailed(f), S::finalizing() });
        table.push_back({ S::recording(true), E::engineFailed(f), S::finalizing() });
        table.push_back({ S::transcribing(), E::transcriptFailed(f), S::failed(f) });
    }
    return table;
}

} // namespace

TEST(DictationStateMachine, EveryStateAndEventFollowsTheTable)
{
    const auto table = expectedTransitions();
    int matched = 0;
    for (const auto& state : allStates()) {
        for (const auto& event : allEvents()) {
            std::optional<DictationState> expected;
            for (const auto& row : table) {
                if (row.from == state && row.event == event)
                    expected = row.to;
            }
            if (expected)
                ++matched;
            const auto actual = DictationStateMachine::next(state, event);
            EXPECT_EQ(actual, expected)
                << qPrintable(state.description()) << " + " << qPrintable(event.description())
                << " gave " << (actual ? qPrintable(actual->description()) : "nothing");
        }
    }
    // Every row of the table was reached by the sweep, so no row names an impossible pair.
    EXPECT_EQ(matched, int(table.size()));
}

TEST(DictationStateMachine, EndStatesAreTheTerminalOnes)
{
    for (const auto& state : allStates()) {
        const bool end = state.kind() == S::Kind::done || state.kind() == S::Kind::failed
            || state.kind() == S::Kind::cancelled;
        EXPECT_EQ(state.isTerminal(), end) << qPrintable(state.description());
    }
}

TEST(DictationStateMachine, UsualRoadReachesInserted)
{
    const K road[] = { K::hotkeyBegin, K::engineStarted, K::lockIn, K::finalize, K::audioFinalized,
        K::transcriptReady, K::inserted };
    DictationState state;
    for (K kind : road) {
        auto next = DictationStateMachine::next(state, E(kind));
        ASSERT_TRUE(next) << qPrintable(caseName(kind)) << " in "
                          << qPrintable(state.description());
        state = *next;
    }
    EXPECT_EQ(state, S::done(DictationOutcome::inserted));
}

TEST(DictationState, EqualityComparesPayloads)
{
    EXPECT_NE(S::recording(true), S::recording(false));
    EXPECT_EQ(S::failed(DictationFailure::network), S::failed(DictationFailure::network));
    EXPECT_NE(S::failed(DictationFailure::network), S::failed(DictationFailure::auth));
    EXPECT_NE(S::done(DictationOutcome::inserted), S::done(DictationOutcome::silent));
    EXPECT_NE(
        E::engineFailed(DictationFailure::audio), E::transcriptFailed(DictationFailure::audio));
    EXPECT_EQ(S(), S::idle());
    EXPECT_FALSE(S::recording(true).outcome().has_value());
    EXPECT_EQ(S::failed(DictationFailure::storage).failure(), DictationFailure::storage);
}

TEST(DictationState, DescriptionsNameCaseAndPayload)
{
    const std::pair<QString, const char*> table[] = {
        { S::idle().description(), "idle" },
        { S::recording(true).description(), "recording(locked: true)" },
        { S::done(DictationOutcome::copiedToClipboard).description(), "done(copiedToClipboard)" },
        { S::failed(DictationFailure::quotaExhausted).description(), "failed(quotaExhausted)" },
        { E::engineFailed(DictationFailure::noMicrophone).description(),
            "engineFailed(noMicrophone)" },
        { E(K::frontmostChangedAwaitingChip).description(), "frontmostChangedAwaitingChip" },
    };
    for (const auto& [text, expected] : table)
        EXPECT_EQ(text, QLatin1String(expected));
}
