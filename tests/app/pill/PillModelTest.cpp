#include "app/pill/PillModel.h"

#include <QMetaEnum>
#include <QSignalSpy>

#include <iterator>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

TEST(PillStateTest, EqualityComparesCaseAndPayload)
{
    const QDateTime at = QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC);
    struct Case
    {
        PillState a;
        PillState b;
        bool equal;
    };
    const Case cases[] = {
        { PillState::listening(true), PillState::listening(true), true },
        { PillState::listening(true), PillState::listening(false), false },
        { PillState::success(), PillState::success(), true },
        // A missing count never equals a present one, not even 0.
        { PillState::success(), PillState::success(0), false },
        { PillState::success(3), PillState::success(3), true },
        { PillState::notice("a"), PillState::error("a"), false },
        { PillState::notice("a"), PillState::notice("b"), false },
        { PillState::meeting(at), PillState::meeting(at), true },
        { PillState::meeting(at), PillState::meeting(at.addSecs(1)), false },
        { PillState::celebration("x", "star"), PillState::celebration("x", "flame"), false },
        { PillState::hidden(), PillState::idleDot(), false },
        { PillState::landing(), PillState::landing(), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << int(c.a.kind()) << " vs " << int(c.b.kind());
}

TEST(PillStateTest, OnlyListeningProcessingAndLandingAreActive)
{
    EXPECT_TRUE(PillState::listening(false).isActive());
    EXPECT_TRUE(PillState::listening(true).isActive());
    EXPECT_TRUE(PillState::processing().isActive());
    EXPECT_TRUE(PillState::landing().isActive());
    for (const PillState& rest :
        { PillState::success(), PillState::notice("n"), PillState::error("e"),
            PillState::meeting(QDateTime::currentDateTimeUtc()), PillState::suggestion("Zoom"),
            PillState::celebration("c", "s"), PillState::hidden(), PillState::idleDot() })
        EXPECT_FALSE(rest.isActive()) << int(rest.kind());
}

TEST(PillModelTest, ViewsReadEveryStateByItsCaseName)
{
    const struct
    {
        PillState state;
        const char* name;
    } cases[] = {
        { PillState::listening(true), "Listening" },
        { PillState::success(2), "Success" },
        { PillState::notice("n"), "Notice" },
        { PillState::error("e"), "Error" },
        { PillState::meeting(QDateTime::currentDateTimeUtc()), "Meeting" },
        { PillState::suggestion("Zoom"), "Suggestion" },
        { PillState::celebration("c", "s"), "Celebration" },
        { PillState::hidden(), "Hidden" },
        { PillState::idleDot(), "IdleDot" },
        { PillState::processing(), "Processing" },
        { PillState::landing(), "Landing" },
    };
    const QMetaEnum names = QMetaEnum::fromType<PillModel::Case>();
    EXPECT_EQ(names.keyCount(), int(std::size(cases))) << "a case QML cannot name";
    PillModel model;
    for (const auto& c : cases) {
        model.setState(c.state);
        EXPECT_STREQ(names.valueToKey(model.property("kind").toInt()), c.name);
    }
}

TEST(PillActionTest, RawValuesRoundTripAndTitlesFollowTheTable)
{
    for (PillAction action : kAllPillActions)
        EXPECT_EQ(pillActionFromRaw(rawValue(action)), action);
    EXPECT_EQ(pillActionFromRaw("openHome"), PillAction::openHome);
    EXPECT_EQ(title(PillAction::openHome), "See insights");
    EXPECT_FALSE(pillActionFromRaw("OpenHome"));
    EXPECT_FALSE(pillActionFromRaw(""));
    EXPECT_FALSE(pillActionFromRaw("openHome "));

    EXPECT_EQ(title(PillAction::microphonePrivacy), "Open settings");
    EXPECT_EQ(title(PillAction::muteSuggestedApp), "Don't ask for this app");
    EXPECT_EQ(title(PillAction::screenRecording), "Turn on");
    // The page it opens is named Dictionary in the sidebar.
    EXPECT_EQ(title(PillAction::openWords), "Open Dictionary");
    EXPECT_EQ(title(PillAction::undoFill), "Undo");
    EXPECT_EQ(title(PillAction::startHandsFree), "Start");
    for (PillAction open : { PillAction::history, PillAction::openMeetings,
             PillAction::openTranscribe, PillAction::openWeeklyReport })
        EXPECT_EQ(title(open), "Open") << rawValue(open).toStdString();
}

TEST(PillModelTest, StartsAtRestWithTheTableValues)
{
    PillModel model;
    EXPECT_EQ(model.state(), PillState::idleDot());
    EXPECT_TRUE(model.audioFlowing());
    EXPECT_TRUE(model.showsTranscript());
    EXPECT_FALSE(model.agent());
    EXPECT_FALSE(model.phaseLabel());
    EXPECT_FALSE(model.action());
    EXPECT_LT(model.restQuietUntil(), QDateTime::currentDateTimeUtc());
}

// Agent look and phase label after a write of the state.
struct StateWrite
{
    const char* name;
    bool agent;
    bool agentFinishedWhileProcessing;
    PillState next;
    bool agentAfter;
    bool labelKept;
};

class PillModelStateWrite : public testing::TestWithParam<StateWrite>
{
};

TEST_P(PillModelStateWrite, KeepsAgentLookAndLabelConsistent)
{
    const StateWrite& c = GetParam();
    PillModel model;
    model.setAgent(c.agent);
    model.setState(PillState::processing());
    model.setPhaseLabel(QStringLiteral("Reading the page"));
    if (c.agentFinishedWhileProcessing)
        model.agentFinished();

    model.setState(c.next);
    EXPECT_EQ(model.agent(), c.agentAfter);
    EXPECT_EQ(model.phaseLabel().has_value(), c.labelKept);
    if (c.next.kind() != PillState::Kind::processing) {
        EXPECT_FALSE(model.agentHeld());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PillModelStateWrite,
    testing::Values(
        // Held agent look survives another processing write and goes with anything else.
        StateWrite { "heldStaysProcessing", true, true, PillState::processing(), true, true },
        StateWrite { "heldClearsOnSuccess", true, true, PillState::success(2), false, false },
        StateWrite {
            "heldClearsOnListening", true, true, PillState::listening(true), false, false },
        // Listening clears a leftover label without the agent, keeps it with the agent.
        StateWrite {
            "listeningClearsLabel", false, false, PillState::listening(true), false, false },
        StateWrite {
            "agentListeningKeepsLabel", true, false, PillState::listening(false), true, true },
        // Other states leave the label alone when nothing is held.
        StateWrite { "noticeKeepsLabel", false, false, PillState::notice("n"), false, true }),
    [](const testing::TestParamInfo<StateWrite>& test) { return test.param.name; });

TEST(PillModelTest, AgentFinishedHoldsOnlyWhileProcessing)
{
    PillModel model;
    model.setAgent(true);
    model.setState(PillState::listening(false));
    model.setPhaseLabel(QStringLiteral("Looking"));
    model.agentFinished();
    EXPECT_FALSE(model.agent());
    EXPECT_FALSE(model.phaseLabel());
    EXPECT_FALSE(model.agentHeld());

    model.setAgent(true);
    model.setState(PillState::processing());
    model.setPhaseLabel(QStringLiteral("Looking"));
    model.agentFinished();
    EXPECT_TRUE(model.agentHeld());
    EXPECT_TRUE(model.agent());
    EXPECT_EQ(model.phaseLabel(), QStringLiteral("Looking"));
}

TEST(PillModelTest, ClearingTheLabelDuringAgentProcessingIsIgnored)
{
    PillModel model;
    model.setAgent(true);
    model.setState(PillState::processing());
    model.setPhaseLabel(QStringLiteral("Reading"));
    model.setPhaseLabel(std::nullopt);
    EXPECT_EQ(model.phaseLabel(), QStringLiteral("Reading"));
    model.setPhaseLabel(QStringLiteral("Writing"));
    EXPECT_EQ(model.phaseLabel(), QStringLiteral("Writing"));

    model.setAgent(false);
    model.setPhaseLabel(std::nullopt);
    EXPECT_FALSE(model.phaseLabel());
}

TEST(PillModelTest, PublishesOnlyRealChanges)
{
    PillModel model;
    QSignalSpy state(&model, &PillModel::stateChanged);
    QSignalSpy level(&model, &PillModel::levelChanged);
    model.setState(PillState::idleDot());
    model.setLevel(0);
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(level.count(), 0);
    model.setState(PillState::success());
    model.setState(PillState::success(0));
    model.setLevel(0.4f);
    EXPECT_EQ(state.count(), 2);
    EXPECT_EQ(level.count(), 1);
    EXPECT_EQ(model.wordsOrMinusOne(), 0);
}

} // namespace
} // namespace lumavert
