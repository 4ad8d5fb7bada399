#include "app/pill/PillViewModel.h"
#include "app/pill/PillView.h"
#include "platform/fake/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class PillViewModelTest : public testing::Test
{
protected:
    FakeClock clock;
    PillModel model;
    PillViewModel view { model, clock };
};

TEST_F(PillViewModelTest, ProcessingLabelWaitsThenFollowsSlowAndPhase)
{
    model.setState(PillState::processing());
    EXPECT_FALSE(view.statusLabel());
    clock.advance(1799ms);
    EXPECT_FALSE(view.statusLabel());
    clock.advance(1ms);
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Polishing"));
    model.setSlow(true);
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Still polishing…"));
    model.setPhaseLabel(QStringLiteral("Checking names"));
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Checking names"));
    EXPECT_EQ(view.accessibilityLabel(), QStringLiteral("Checking names"));
}

TEST_F(PillViewModelTest, SlowShowsAtOnceWithoutWaiting)
{
    model.setSlow(true);
    model.setState(PillState::processing());
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Still polishing…"));
}

TEST_F(PillViewModelTest, EveryProcessingPhaseStartsWithoutTheLabel)
{
    model.setState(PillState::processing());
    clock.advance(1000ms);
    // Leaving processing before the delay cancels the wait: it must not fire later.
    model.setState(PillState::listening(false));
    clock.advance(1000ms);
    model.setState(PillState::processing());
    clock.advance(1000ms);
    EXPECT_FALSE(view.labelShown());
    clock.advance(800ms);
    EXPECT_TRUE(view.labelShown());

    model.setState(PillState::success());
    EXPECT_FALSE(view.labelShown());
    EXPECT_FALSE(view.statusLabel());
    model.setState(PillState::processing());
    EXPECT_FALSE(view.labelShown());
}

TEST_F(PillViewModelTest, AgentLabels)
{
    model.setAgent(true);
    model.setState(PillState::listening(false));
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Ask Lumavert"));
    model.setMicWaking(true);
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Mic starting — one moment"));
    model.setMicWaking(false);
    model.setPartial(QStringLiteral("what is this"));
    model.setState(PillState::processing());
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Thinking…"));
    // The agent hides the transcript while it thinks.
    EXPECT_EQ(view.shownTranscript(), QString());
    model.setPhaseLabel(QStringLiteral("Reading the screen"));
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Reading the screen"));
}

TEST_F(PillViewModelTest, MicWakingLabelOnlyWhileListening)
{
    model.setMicWaking(true);
    model.setState(PillState::listening(true));
    EXPECT_EQ(view.statusLabel(), QStringLiteral("Mic starting — one moment"));
    model.setState(PillState::success());
    EXPECT_FALSE(view.statusLabel());
}

TEST_F(PillViewModelTest, TranscriptFollowsTheSettingAndShapesThePill)
{
    const QString seventy(70, QLatin1Char('a'));
    model.setState(PillState::listening(false));
    model.setPartial(seventy);
    EXPECT_EQ(view.cornerRadius(), 18);
    EXPECT_EQ(view.transcriptStep(), 8);
    model.setPartial(seventy + QStringLiteral("b"));
    EXPECT_EQ(view.cornerRadius(), 22);
    // Characters are graphemes: seventy-one flags are not a long transcript of UTF-16 units.
    model.setPartial(QString::fromUtf8("🇫🇷").repeated(70));
    EXPECT_EQ(view.cornerRadius(), 18);
    model.setState(PillState::landing());
    EXPECT_EQ(view.cornerRadius(), 4);

    model.setState(PillState::listening(false));
    model.setShowsTranscript(false);
    EXPECT_EQ(view.shownTranscript(), QString());
    EXPECT_EQ(view.transcriptStep(), -1);
    EXPECT_EQ(view.cornerRadius(), 18);

    model.setShowsTranscript(true);
    model.setPartial(QString::fromUtf8("שלום עולם"));
    EXPECT_TRUE(view.transcriptRightToLeft());
}

TEST_F(PillViewModelTest, HandsFreeTimer)
{
    struct Case
    {
        double elapsed;
        const char* text;
        bool ending;
    };
    const Case cases[] = {
        { 0, "0:00", false },
        { 61.9, "1:01", false },
        { 1739.9, "28:59", false },
        { 1740.4, "1:00 left", true },
        { 1741, "0:59 left", true },
        { 1800, "0:00 left", true },
        { 4000, "0:00 left", true },
    };
    model.setState(PillState::listening(true));
    for (const Case& c : cases) {
        model.setElapsed(c.elapsed);
        EXPECT_EQ(view.timerText(), c.text) << c.elapsed;
        EXPECT_EQ(view.timerEnding(), c.ending) << c.elapsed;
    }
}

TEST_F(PillViewModelTest, AccessibilityLabelsAndSuccessCount)
{
    const QDateTime since = clock.now();
    struct Case
    {
        PillState state;
        const char* label;
        const char* success;
        bool contains;
    };
    const Case cases[] = {
        { PillState::listening(false), "Listening", "", false },
        { PillState::listening(true), "Listening — hands-free", "", true },
        { PillState::success(), "Inserted", "", false },
        { PillState::success(0), "Inserted 0 words", "", false },
        { PillState::success(1), "Inserted 1 word", "1 word", false },
        { PillState::success(12), "Inserted 12 words", "12 words", false },
        { PillState::notice("Copied"), "Copied", "", false },
        { PillState::error("No key"), "Error — No key", "", false },
        { PillState::meeting(since), "Taking meeting notes", "", true },
        { PillState::suggestion("Zoom"), "Zoom — take notes?", "", true },
        { PillState::celebration("100 words!", "star"), "100 words!", "", true },
        { PillState::processing(), "Finishing", "", false },
        { PillState::hidden(), "Lumavert — ready", "", false },
        { PillState::idleDot(), "Lumavert — ready", "", true },
        { PillState::landing(), "Lumavert — ready", "", false },
    };
    for (const Case& c : cases) {
        model.setState(c.state);
        EXPECT_EQ(view.accessibilityLabel(), QString::fromUtf8(c.label)) << c.label;
        EXPECT_EQ(view.successText(), c.success) << c.label;
        EXPECT_EQ(view.accessibilityContainsChildren(), c.contains) << c.label;
    }
}

TEST_F(PillViewModelTest, MessageLookAndKeycapOnlyForMessages)
{
    model.setState(PillState::notice(QStringLiteral("Copied — press Ctrl+V to paste")));
    EXPECT_EQ(view.messageSymbol(), "doc.on.clipboard");
    EXPECT_EQ(view.messageBefore(), QStringLiteral("Copied — press"));
    EXPECT_TRUE(view.messageHasKeycap());
    EXPECT_EQ(view.messageAfter(), "to paste");

    model.setState(PillState::error(QStringLiteral("Ctrl+V is not a key")));
    EXPECT_EQ(view.messageSymbol(), "key.slash");
    EXPECT_EQ(int(view.messageTone()), int(PillView::Tone::error));

    model.setState(PillState::celebration(QStringLiteral("Offline again"), "flame.fill"));
    EXPECT_EQ(view.messageSymbol(), "flame.fill");
    EXPECT_EQ(int(view.messageTone()), int(PillView::Tone::plain));

    model.setState(PillState::suggestion(QStringLiteral("Ctrl+V Meet")));
    EXPECT_FALSE(view.messageHasKeycap());
    EXPECT_EQ(view.messageSymbol(), QString());
}

TEST_F(PillViewModelTest, EveryModelChangeIsRelayed)
{
    QSignalSpy changed(&view, &PillViewModel::changed);
    model.setElapsed(3);
    model.setPartial(QStringLiteral("hi"));
    model.setAction(PillAction::undoEdit);
    EXPECT_GE(changed.count(), 3);
    EXPECT_EQ(model.actionTitle(), "Undo");
    EXPECT_EQ(model.actionRaw(), "undoEdit");
}

} // namespace
} // namespace lumavert
