#include "core/meetings/MeetingActivity.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

using Who = MeetingActivity::Who;
using Span = MeetingActivity::Span;

// One track from per-window levels: a square wave of that RMS level in each 0.25-s window.
std::vector<float> track(const std::vector<float>& windowLevels)
{
    std::vector<float> samples;
    for (float level : windowLevels) {
        for (int i = 0; i < MeetingActivity::window; ++i)
            samples.push_back(i % 2 ? level : -level);
    }
    return samples;
}

constexpr float q = 0.001f; // quiet: the noise floor, so the threshold is 0.01
constexpr float v = 0.5f; // a voice

std::vector<Span> spansOf(const std::vector<float>& mic, const std::vector<float>& call)
{
    auto activity = MeetingActivity::measure(track(mic), track(call));
    EXPECT_TRUE(activity);
    return activity ? activity->spans : std::vector<Span> {};
}

std::vector<float> quiet(std::size_t n)
{
    return std::vector<float>(n, q);
}

Meeting::Segment line(const char* speaker, std::optional<double> start)
{
    return { QString::fromLatin1(speaker), QStringLiteral("words"), start };
}

QStringList speakers(const std::vector<Meeting::Segment>& segments)
{
    QStringList out;
    for (const auto& s : segments)
        out << s.speaker;
    return out;
}

} // namespace

TEST(MeetingActivity, WindowsStatesAndSpans)
{
    EXPECT_FALSE(
        MeetingActivity::measure(std::vector<float>(3999, v), std::vector<float>(8000, v)));
    EXPECT_FALSE(MeetingActivity::measure(std::vector<float>(8000, v), {}));
    EXPECT_EQ(spansOf({ v }, { q }), std::vector<Span> {}); // one window, too short for a span

    struct Case
    {
        const char* name;
        std::vector<float> mic;
        std::vector<float> call;
        std::vector<Span> spans;
    };
    auto pad = [](std::vector<float> middle) {
        std::vector<float> out = quiet(10);
        out.insert(out.end(), middle.begin(), middle.end());
        out.insert(out.end(), 10, q);
        return out;
    };
    const std::vector<Case> cases = {
        { "two windows of talk stay", pad({ v, v }), quiet(22), { { 2.5, 3.0, Who::you } } },
        { "one loud window is silenced", pad({ v }), quiet(21), {} },
        { "a lone silent window is filled", { v, q, v }, quiet(3), { { 0, 0.75, Who::you } } },
        // Smoothing reads the unsmoothed states: inside silence, each lone loud window goes.
        { "no cascade", pad({ v, q, v }), quiet(23), {} },
        { "a gap of two windows is bridged", pad({ v, v, q, q, v, v }), quiet(26),
            { { 2.5, 4.0, Who::you } } },
        { "a gap of three windows is not", pad({ v, v, q, q, q, v, v }), quiet(27),
            { { 2.5, 3.0, Who::you }, { 3.75, 4.25, Who::you } } },
        { "identical tracks are the call", pad({ v, v, v }), pad({ v, v, v }),
            { { 2.5, 3.25, Who::others } } },
        { "a much louder microphone over the call is both", pad({ 0.9f, 0.9f }),
            pad({ 0.2f, 0.2f }), { { 2.5, 3.0, Who::both } } },
        { "a microphone not three times louder is the call", pad({ 0.6f, 0.6f }),
            pad({ 0.2f, 0.2f }), { { 2.5, 3.0, Who::others } } },
        { "a constant hum is silence", std::vector<float>(20, 0.05f), quiet(20), {} },
        { "talk over a hum is heard",
            [] {
                auto hum = std::vector<float>(20, 0.05f);
                hum[5] = hum[6] = v;
                return hum;
            }(),
            quiet(20), { { 1.25, 1.75, Who::you } } },
        // Only the windows both tracks have are compared.
        { "the longer track's extra windows are ignored", pad({ v, v }), quiet(11), {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(spansOf(c.mic, c.call), c.spans) << c.name;
}

TEST(MeetingActivity, ForRangeReadsTheTwoTracks)
{
    QTemporaryDir dir;
    auto write = [&dir](const char* name, const std::vector<float>& samples) {
        QByteArray bytes;
        for (float s : samples) {
            const auto value = qint16(s * 32767);
            bytes.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
        }
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    std::vector<float> mic = quiet(12);
    mic[4] = mic[5] = v;
    write("mic.raw", track(mic));
    EXPECT_FALSE(MeetingActivity::forRange(dir.path(), 0, 48000)); // no call track
    write("system.raw", track(quiet(12)));
    auto activity = MeetingActivity::forRange(dir.path(), 4000, 48000);
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->spans, (std::vector<Span> { { 0.75, 1.25, Who::you } }));
    EXPECT_FALSE(activity->hasCallAudio());

    EXPECT_EQ(MeetingCapture::readSamples(dir.filePath("mic.raw"), 47999, 60000).size(), 1u);
    EXPECT_TRUE(MeetingCapture::readSamples(dir.filePath("gone.raw"), 0, 10).empty());
    EXPECT_NEAR(MeetingCapture::readSamples(dir.filePath("mic.raw"), 16000, 16001).at(0), -v, 1e-4);
}

TEST(MeetingActivity, TimelineTextAndSeconds)
{
    const MeetingActivity activity { { { 4, 9.25, Who::others }, { 10, 11, Who::both },
        { 3599.75, 3601, Who::you } } };
    EXPECT_EQ(activity.timelineText(),
        u"00:04\u201300:09 call audio (not You)\n00:10\u201300:11 both at once\n"
        "59:59\u20131:00:01 microphone only (You)"_qs);
    EXPECT_EQ(MeetingActivity {}.timelineText(), "");
    EXPECT_TRUE(activity.hasCallAudio());
    EXPECT_FALSE((MeetingActivity { { { 0, 1, Who::you } } }.hasCallAudio()));
    EXPECT_EQ(activity.seconds(8, 10.5), (std::pair { 0.5, 1.25 + 0.5 }));
    EXPECT_EQ(MeetingActivity::whoFromRaw("both"), Who::both);
    EXPECT_FALSE(MeetingActivity::whoFromRaw("Both"));
}

TEST(MeetingActivity, DropSilentSegments)
{
    // Talk from 10 to 10.5 s only.
    const MeetingActivity activity { { { 10, 10.5, Who::you } } };
    const std::vector<Meeting::Segment> segments = {
        line("You", std::nullopt), // no start: stays
        line("You", 2.0), // window -0.5 .. 8.5: silent, dropped
        line("You", 8.5), // window 7 .. 9.5 + ... ends at the next greater start
        line("You", 8.5), // same start: passed over
        line("You", 11.0), // window 9.5 .. 12.5: hears 0.5 s
        line("You", 30.0), // last: listens to min(36, max(31, 31)) + 0.5
    };
    const auto kept = activity.dropSilentSegments(segments, 20);
    std::vector<std::optional<double>> starts;
    for (const auto& s : kept)
        starts.push_back(s.start);
    EXPECT_EQ(starts, (std::vector<std::optional<double>> { std::nullopt, 8.5, 8.5, 11.0 }));
}

TEST(MeetingActivity, RelabelByTrack)
{
    // Call audio 0–10 s, the microphone 10–20 s.
    const MeetingActivity activity { { { 0, 10, Who::others }, { 10, 20, Who::you } } };
    const std::vector<Meeting::Segment> swapped = {
        line("You", 0),
        line("You", 3),
        line("You", 6),
        line("Speaker 2", 10),
        line("Speaker 2", 14),
        line("Speaker 2", 17),
        line("Narrator", std::nullopt),
    };
    EXPECT_EQ(speakers(activity.relabelByTrack(swapped, { "Speaker 2" })),
        (QStringList { "Speaker 2", "Speaker 2", "Speaker 2", "You", "You", "You", "Narrator" }));

    // No one else to swap with: every "You" line, the undecided too, takes the first other
    // known label, else "Speaker 1".
    const std::vector<Meeting::Segment> onlyYou
        = { line("You", 0), line("You", 5), line("You", std::nullopt) };
    EXPECT_EQ(speakers(activity.relabelByTrack(onlyYou, {}, 10)),
        (QStringList { "Speaker 1", "Speaker 1", "Speaker 1" }));
    EXPECT_EQ(speakers(activity.relabelByTrack(onlyYou, { "You", "Ann" }, 10)),
        (QStringList { "Ann", "Ann", "Ann" }));
    // A line over both kinds of span (here 4 s of call, 2 s of microphone) is undecided.
    EXPECT_EQ(speakers(activity.relabelByTrack({ line("You", 6), line("You", 12) }, {}, 12)),
        (QStringList { "You", "You" }));

    // A lone microphone line of a call speaker is the person recording; a "You" call line
    // goes to the speaker heard most on the call.
    const std::vector<Meeting::Segment> mixed = {
        line("Ann", 0),
        line("Ann", 2),
        line("Ann", 4),
        line("You", 6),
        line("You", 10),
        line("Ann", 15),
        line("You", 16),
    };
    EXPECT_EQ(speakers(activity.relabelByTrack(mixed, {})),
        (QStringList { "Ann", "Ann", "Ann", "Ann", "You", "You", "You" }));

    // Undecided lines (short, or only during both) stay as they are.
    const MeetingActivity both { { { 0, 10, Who::both } } };
    EXPECT_EQ(speakers(both.relabelByTrack(swapped, {}, 10)), speakers(swapped));
    EXPECT_TRUE(activity.relabelByTrack({}, {}).empty());
}
