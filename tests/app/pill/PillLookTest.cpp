#include "app/pill/PillViewModel.h"
#include "platform/fake/FakeClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Case = PillModel::Case;

// A turn of the event loop: what the look takes a turn later.
void turn()
{
    QCoreApplication::processEvents();
}

class PillLookTest : public testing::Test
{
protected:
    FakeClock clock;
    PillModel model;
    PillViewModel view { model, clock };
    PillLook& look = *view.look();
};

// Each case shows a pill, then changes the model as the controller does (the state and what it
// writes beside it, in one turn), and checks what the leaving piece still shows once the turn
// is over.
struct LeavingCase
{
    const char* name;
    std::function<void(PillModel&, FakeClock&)> shown;
    std::function<void(PillModel&)> leave;
    std::function<void(const PillLook&)> expect;
};

TEST_F(PillLookTest, ALeavingPieceKeepsWhatItShowed)
{
    const LeavingCase cases[] = {
        { "the landing bar stays a bar",
            [](PillModel& m, FakeClock&) {
                m.setLandsHidden(false);
                m.setState(PillState::landing());
            },
            [](PillModel& m) {
                m.setState(PillState::hidden());
                m.setLandsHidden(true);
            },
            [](const PillLook& l) {
                EXPECT_EQ(l.kind(), Case::Landing);
                EXPECT_TRUE(l.landing());
                EXPECT_FALSE(l.landsHidden());
                EXPECT_EQ(l.cornerRadius(), 4);
            } },
        { "the transcript stays as the pill fades out",
            [](PillModel& m, FakeClock&) {
                m.setState(PillState::listening(false));
                m.setPartial(QStringLiteral("see you at noon"));
            },
            [](PillModel& m) {
                m.setState(PillState::success(4));
                m.setPartial(QString());
            },
            [](const PillLook& l) {
                EXPECT_EQ(l.kind(), Case::Listening);
                EXPECT_EQ(l.transcript(), QStringLiteral("see you at noon"));
                EXPECT_EQ(l.successCount(), QStringLiteral("4 words"));
            } },
        { "the status label's words stay while it fades",
            [](PillModel& m, FakeClock& c) {
                m.setState(PillState::processing());
                c.advance(PillViewModel::labelDelay);
            },
            [](PillModel& m) { m.setState(PillState::landing()); },
            [](const PillLook& l) {
                EXPECT_EQ(l.kind(), Case::Landing);
                EXPECT_FALSE(l.hasStatusLabel());
                EXPECT_EQ(l.statusLabel(), QStringLiteral("Polishing"));
            } },
        { "the agent's ring keeps its progress",
            [](PillModel& m, FakeClock&) {
                m.setAgent(true);
                m.setState(PillState::processing());
                m.setProgress(0.4);
            },
            [](PillModel& m) {
                m.setProgress(std::nullopt);
                m.setState(PillState::landing());
            },
            [](const PillLook& l) {
                EXPECT_FALSE(l.ring());
                EXPECT_DOUBLE_EQ(l.progress(), 0.4);
            } },
        { "the hands-free timer keeps its count",
            [](PillModel& m, FakeClock&) {
                m.setState(PillState::listening(true));
                m.setElapsed(65);
            },
            [](PillModel& m) {
                m.setState(PillState::success());
                m.setElapsed(0);
            },
            [](const PillLook& l) {
                EXPECT_EQ(l.timerText(), QStringLiteral("1:05"));
                EXPECT_FALSE(l.timerEnding());
                EXPECT_TRUE(l.locked());
            } },
        { "the success pill keeps its count",
            [](PillModel& m, FakeClock&) { m.setState(PillState::success(12)); },
            [](PillModel& m) { m.setState(PillState::hidden()); },
            [](const PillLook& l) { EXPECT_EQ(l.successCount(), QStringLiteral("12 words")); } },
        { "the call offer keeps its application",
            [](PillModel& m, FakeClock&) { m.setState(PillState::suggestion("Zoom")); },
            [](PillModel& m) { m.setState(PillState::idleDot()); },
            [](const PillLook& l) { EXPECT_EQ(l.suggestionApp(), QStringLiteral("Zoom")); } },
        { "a notice leaves without the action meant for the error after it",
            [](PillModel& m, FakeClock&) {
                m.setState(PillState::notice(QStringLiteral("Saved to drafts")));
            },
            [](PillModel& m) {
                m.setAction(PillAction::undoEdit);
                m.setState(PillState::error(QStringLiteral("Request timed out")));
            },
            [](const PillLook& l) {
                const PillMessageLook* error = l.currentMessage();
                ASSERT_TRUE(error);
                const PillMessageLook* notice = error == l.messageA() ? l.messageB() : l.messageA();
                EXPECT_FALSE(notice->current());
                EXPECT_EQ(notice->kind(), Case::Notice);
                EXPECT_EQ(notice->before(), QStringLiteral("Saved to drafts"));
                EXPECT_EQ(notice->actionRaw(), QString());
                EXPECT_EQ(error->kind(), Case::Error);
                EXPECT_EQ(error->tone(), PillViewModel::Tone::Error);
                EXPECT_EQ(error->before(), QStringLiteral("Request timed out"));
                EXPECT_EQ(error->actionRaw(), QStringLiteral("undoEdit"));
                EXPECT_EQ(error->actionTitle(), QStringLiteral("Undo"));
            } },
        { "a message going to rest keeps its words and key cap",
            [](PillModel& m, FakeClock&) {
                m.setState(PillState::notice(QStringLiteral("Copied — press Ctrl+V to paste")));
            },
            [](PillModel& m) { m.setState(PillState::idleDot()); },
            [](const PillLook& l) {
                EXPECT_FALSE(l.currentMessage());
                const PillMessageLook* notice
                    = l.messageA()->kind() == Case::Notice ? l.messageA() : l.messageB();
                EXPECT_FALSE(notice->current());
                EXPECT_EQ(notice->before(), QStringLiteral("Copied — press"));
                EXPECT_TRUE(notice->hasKeycap());
                EXPECT_EQ(notice->after(), QStringLiteral("to paste"));
                EXPECT_EQ(notice->symbol(), QStringLiteral("doc.on.clipboard"));
            } },
    };
    for (const LeavingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PillModel pill;
        PillViewModel shown(pill, clock);
        c.shown(pill, clock);
        turn();
        c.leave(pill);
        turn();
        c.expect(*shown.look());
    }
}

TEST_F(PillLookTest, AShownPieceFollowsChangesATurnLater)
{
    model.setState(PillState::listening(false));
    turn();
    QSignalSpy changed(&look, &PillLook::changed);
    model.setPartial(QStringLiteral("hello"));
    EXPECT_EQ(look.transcript(), QString()) << "not before the turn";
    turn();
    EXPECT_EQ(look.transcript(), QStringLiteral("hello"));
    EXPECT_EQ(changed.count(), 1);
    // A change nothing shows tells no one.
    model.setLevel(0.7f);
    turn();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(PillLookTest, AViewMadeNowSeesChangesStillWaitingForTheTurn)
{
    model.setAgent(true);
    model.setState(PillState::processing());
    model.setProgress(0.4);
    EXPECT_TRUE(view.look()->ring());
    EXPECT_DOUBLE_EQ(view.look()->progress(), 0.4);
}

TEST_F(PillLookTest, MessagesTakeTurnsByKindAndAnErrorSaysWhenItComesIn)
{
    QSignalSpy entered(&look, &PillLook::errorEntered);
    const struct
    {
        PillState state;
        // The pill now showing the message: 0 or 1, -1 for none.
        int slot;
        bool errorEntered;
    } steps[] = {
        { PillState::error("No connection"), 0, true },
        // A new text of the same kind changes in place.
        { PillState::error("Request timed out"), 0, false },
        { PillState::notice("Saved to drafts"), 1, false },
        { PillState::error("No connection"), 0, true },
        { PillState::celebration("100 words!", "star"), 1, false },
        { PillState::hidden(), -1, false },
        // Out of rest, a message comes back in the pill that showed the last one.
        { PillState::error("No connection"), 1, true },
    };
    for (const auto& step : steps) {
        const int before = int(entered.count());
        model.setState(step.state);
        turn();
        const PillMessageLook* shown = look.currentMessage();
        EXPECT_EQ(shown == nullptr ? -1 : (shown == look.messageA() ? 0 : 1), step.slot)
            << step.state.text().toStdString();
        EXPECT_EQ(entered.count() - before, step.errorEntered ? 1 : 0)
            << step.state.text().toStdString();
        if (shown) {
            EXPECT_EQ(shown->before(), step.state.text());
        }
    }
}

} // namespace
} // namespace lumavert
