// Call detection's per-poll and per-tick work. Figures (p50 and p99 of single calls, in
// milliseconds, with the load average), each beside its goal: a MicActivity poll on the real
// PulseAudio backend (goal p50 <= 2 ms; the detector polls every 2 s, every 0.5 s while a
// meeting records; run under scripts/desktop-session, skipped without a sound server), each
// reader over a stored call window (goal <= 1 ms) and over a generated window of 20,000 nodes
// (goal <= 20 ms; the speaker watcher reads several times a second). And the cost per node of
// walking a live window over AT-SPI, which sets the speaker watcher's node budget: a GTK window
// of many widgets in another process, walked as the readers walk (class names and children of
// each node) and captured whole (every attribute), under scripts/desktop-session.

#include "app/context/LiveCallNode.h"
#include "bench/BenchStats.h"
#include "core/meetings/CallTreeSnapshot.h"
#include "core/meetings/MeetReader.h"
#include "core/meetings/MicActivity.h"
#include "core/meetings/TeamsReader.h"
#include "core/meetings/ZoomReader.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/PulseProcessAudio.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace lumavert;
using Role = Accessibility::Role;

template<typename Call> void timeCalls(benchmark::State& state, double goalMs, Call&& call)
{
    bench::timeCalls(state, std::forward<Call>(call));
    state.counters["goal_ms"] = goalMs;
}

CallTreeSnapshot node(std::optional<Role> role, QStringList classes = {},
    std::optional<QString> value = {}, std::optional<QString> label = {})
{
    CallTreeSnapshot made;
    made.m_role = role;
    made.m_classes = std::move(classes);
    made.m_value = std::move(value);
    made.m_label = std::move(label);
    return made;
}

CallTreeSnapshot meetFixture()
{
    QFile file(QStringLiteral(
        LUMAVERT_SOURCE_DIR "/tests/core/meetings/fixtures/calls/meet-captions-on.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return CallTreeSnapshot::fromJson(QJsonDocument::fromJson(file.readAll()).object())
        .value_or(CallTreeSnapshot {});
}

// A page of `count` nodes: rows of unmarked groups with a few texts each, the reader's
// elements (if any) at the end, where a walk reaches them last.
CallTreeSnapshot page(int count, QList<CallTreeSnapshot> tail = {})
{
    CallTreeSnapshot root = node(Role::webArea);
    int made = 1;
    while (made + 6 < count) {
        CallTreeSnapshot row = node(Role::group, { QStringLiteral("row") });
        for (int i = 0; i < 5; ++i)
            row.m_children.append(node(Role::staticText, {}, QStringLiteral("cell %1").arg(made)));
        root.m_children.append(std::move(row));
        made += 6;
    }
    root.m_children.append(tail);
    return root;
}

void BM_MicActivityPoll(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        state.SkipWithError("no sound server");
        return;
    }
    PulseProcessAudio audio;
    const qint32 own = qint32(QCoreApplication::applicationPid());
    size_t users = 0;
    timeCalls(state, 2.0, [&] { users = MicActivity::processesUsingInput(audio, own).size(); });
    state.counters["users"] = double(users);
}
BENCHMARK(BM_MicActivityPoll)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

void BM_MeetReaderFixture(benchmark::State& state)
{
    const auto window = meetFixture();
    const auto& markers = CallMarkers::builtIn().meet;
    size_t found = 0;
    timeCalls(state, 1.0, [&] {
        found = MeetReader::tiles(window, markers).size()
            + MeetReader::captions(window, markers).size();
    });
    state.counters["found"] = double(found);
}
BENCHMARK(BM_MeetReaderFixture)->Unit(benchmark::kMillisecond)->Iterations(500)->UseRealTime();

void BM_ReadersOver20000Nodes(benchmark::State& state)
{
    const auto& markers = CallMarkers::builtIn();
    // Meet and Teams read nothing marked: every walk runs to its budget.
    const auto meet = page(20'000);
    const auto teams = page(20'000);
    const auto zoom = page(20'000,
        { node(Role::tabGroup, {}, {}, QStringLiteral("Dana, audio muted")),
            node(Role::tabGroup, {}, {}, QStringLiteral("Lee")) });
    size_t found = 0;
    switch (state.range(0)) {
    case 0:
        timeCalls(state, 20.0, [&] {
            found = MeetReader::tiles(meet, markers.meet).size()
                + MeetReader::captions(meet, markers.meet).size();
        });
        break;
    case 1:
        timeCalls(state, 20.0, [&] {
            const auto tiles = ZoomReader::tiles(zoom, markers.zoom);
            found = tiles.size() + ZoomReader::captions(tiles, zoom, markers.zoom).size();
        });
        break;
    default:
        timeCalls(state, 20.0, [&] {
            found = TeamsReader::tiles(teams, markers.teams).size()
                + TeamsReader::captions(teams, markers.teams).size();
        });
    }
    state.SetLabel(state.range(0) == 0 ? "meet" : state.range(0) == 1 ? "zoom" : "teams");
    state.counters["found"] = double(found);
}
BENCHMARK(BM_ReadersOver20000Nodes)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->UseRealTime();

// Walks the live window of a GTK process of `rows` rows (a label, a button and an entry each,
// about 1,000 accessible nodes for 250 rows). Prints each walk's time and the microseconds per
// node visited at p50 and p99: a budget times the p99 figure is how long one watcher's walk may
// block its thread.
void BM_LiveAtspiWalk(benchmark::State& state)
{
    if (!test::hasDesktopSession()) {
        state.SkipWithError("no desktop session");
        return;
    }
    auto reader = std::make_shared<AtspiAccessibilityReader>();
    test::DesktopField field(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/widget_grid.py"),
        { QString::number(state.range(1)) });
    QList<LiveCallNode> windows;
    if (!reader->isConnected() || !field.isReady()
        || !test::spinUntil(
            [&] {
                windows = LiveCallNode::windows(reader, qint32(field.pid()));
                return !windows.isEmpty();
            },
            15000)) {
        state.SkipWithError("no accessible window");
        return;
    }
    const LiveCallNode root = windows.first();
    const bool whole = state.range(0) == 1;
    const QStringList marked { QStringLiteral("lumavert-none") };
    int visited = 0;
    CallTreeSnapshot window;
    timeCalls(state, 0.0, [&] {
        if (whole) {
            window = CallTreeSnapshot::capture(root, 1'000'000, 1000, 200);
        } else {
            visited = 0;
            CallTree::allMatches(root, 1'000'000, [&](const LiveCallNode& node) {
                ++visited;
                return CallTree::hasAnyClass(node, marked);
            });
        }
    });
    if (whole)
        visited = int(CallTree::allMatches(window, 1'000'000, [](const CallTreeSnapshot&) {
            return true;
        }).size());
    state.counters.erase("goal_ms");
    state.counters["nodes"] = double(visited);
    if (visited > 0) {
        state.counters["p50_us_per_node"] = state.counters["p50_ms"] * 1000.0 / visited;
        state.counters["p99_us_per_node"] = state.counters["p99_ms"] * 1000.0 / visited;
    }
    state.SetLabel(whole ? "capture, every attribute" : "reader walk, classes and children");
}
BENCHMARK(BM_LiveAtspiWalk)
    ->Args({ 0, 250 })
    ->Args({ 1, 250 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
