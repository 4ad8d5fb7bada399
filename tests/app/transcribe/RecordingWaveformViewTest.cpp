#include "app/pill/RecordingWaveformView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumavert {
namespace {

// Where a click on the waveform seeks to, and when it must not seek at all.
TEST(RecordingWaveformView, ClicksSeekOnlyAFinishedSeekableWaveform)
{
    struct Row
    {
        const char* name;
        QString phase;
        bool seekable;
        double duration;
        double at; // share of the bars' span; below 0 or above 1 is outside them
        std::optional<double> seconds;
    };
    const Row rows[] = {
        { "middle of the bars", QStringLiteral("finished"), true, 120, 0.5, 60.0 },
        { "first bar's edge", QStringLiteral("finished"), true, 120, 0, 0.0 },
        { "left of the bars clamps", QStringLiteral("finished"), true, 120, -0.2, 0.0 },
        { "right of the bars clamps", QStringLiteral("finished"), true, 120, 1.3, 120.0 },
        { "no seek action", QStringLiteral("finished"), false, 120, 0.5, std::nullopt },
        { "still transcribing", QStringLiteral("transcribing"), true, 120, 0.5, std::nullopt },
        { "sweeping into finished", QStringLiteral("sweeping"), true, 120, 0.5, std::nullopt },
        { "no length yet", QStringLiteral("finished"), true, 0, 0.5, std::nullopt },
    };
    for (const Row& row : rows) {
        RecordingWaveformView view;
        view.setSize(QSizeF(500, 84));
        view.setPhase(row.phase);
        view.setSeekable(row.seekable);
        view.setDuration(row.duration);
        std::vector<double> seeks;
        QObject::connect(
            &view, &RecordingWaveformView::seek, [&](double seconds) { seeks.push_back(seconds); });
        const auto layout = RecordingWaveform::layout(500, 84);
        view.clickAt(layout.offset + layout.span * row.at);
        if (!row.seconds) {
            EXPECT_TRUE(seeks.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(seeks.size(), 1u) << row.name;
        EXPECT_NEAR(seeks[0], *row.seconds, 1e-9) << row.name;
    }
}

TEST(RecordingWaveformView, AccessibleTextsFollowThePlayPosition)
{
    RecordingWaveformView view;
    view.setPhase(QStringLiteral("transcribing"));
    view.setTotal(10);
    view.setDone(3);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Transcription progress"));
    EXPECT_EQ(view.accessibleValue(), QStringLiteral("3 of 10 parts"));

    view.setPhase(QStringLiteral("finished"));
    view.setDuration(125);
    // No position to mark yet: still the parts.
    EXPECT_EQ(view.accessibleValue(), QStringLiteral("3 of 10 parts"));
    view.setTime(61);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Recording"));
    EXPECT_EQ(view.accessibleValue(), QStringLiteral("1:01 of 2:05"));
    view.setTime(std::nan(""));
    EXPECT_EQ(view.accessibleValue(), QStringLiteral("3 of 10 parts"));
}

} // namespace
} // namespace lumavert
