// The drafts on the main thread: what one keystroke in the open draft costs with 1,000 stored
// drafts, beside the same keystroke with none; and the quick-draft shortcut to the panel's first
// frame and to its first pixels on screen (XDamage), beside a bare window of the panel's kind
// shown the same way (made anew, and kept and shown again), with the software renderer the
// application uses. Run under scripts/desktop-session with a window manager (openbox, as the
// application runs); the first argument is the number of rounds (200 keystrokes, 20 panels). As
// in the application, the panel's view loads in the engine the Ask panel's view was loaded in a
// few seconds after launch; LUMAVERT_BENCH_OWN_ENGINE=1 gives the panel an engine of its own
// instead, LUMAVERT_BENCH_NO_ASK=1 shows it before the Ask panel's view is loaded. As in the
// application the panel is prepared ahead (a few seconds after launch: its view compiled, the
// window and view made hidden and drawn once off screen); LUMAVERT_BENCH_UNPREPARED=1 only
// compiles the view ahead and leaves the making to the first show, LUMAVERT_BENCH_UNCOMPILED=1
// leaves the compiling to the first show too. The first line says which.

#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindows.h"
#include "app/library/DraftEditorRegistry.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/ui/PanelEngine.h"
#include "app/ui/UiModule.h"
#include "bench/BenchStats.h"
#include "bench/FirstPixels.h"
#include "bench/ShowFloors.h"
#include "core/history/DraftText.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

using lumavert::bench::loadAverage;
using lumavert::bench::percentile;
using lumavert::bench::residentMiB;
using lumavert::bench::Shown;
using lumavert::bench::timeShow;

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void report(const char* what, const std::vector<double>& samples)
{
    printf("  %-58s load %5.2f  rounds %4zu  p50 %8.3f ms  p99 %8.3f ms\n", what, loadAverage(),
        samples.size(), percentile(samples, 0.5), percentile(samples, 0.99));
}

class MemoryStore final : public DraftStoring
{
public:
    std::vector<Draft> loadAll() const override
    {
        std::vector<Draft> all;
        for (const auto& [id, draft] : files)
            all.push_back(draft);
        return all;
    }
    bool save(const Draft& draft) const override
    {
        files[draft.id] = draft;
        return true;
    }
    void remove(const QUuid& id) const override { files.erase(id); }
    mutable std::map<QUuid, Draft> files;
};

std::vector<double> keystrokes(int stored, int rounds)
{
    FakeClock clock;
    auto store = std::make_shared<MemoryStore>();
    for (int i = 0; i < stored; ++i) {
        Draft d(QUuid::createUuid(),
            QStringLiteral("Draft %1\nSome words about the thing, and a few more of them").arg(i),
            clock.now().addSecs(-3600 - i));
        d.pinned = i % 50 == 0;
        store->files[d.id] = d;
    }
    DraftsModel model(store, clock);
    model.requestFocus();
    model.newDraft();
    QString text = QStringLiteral("Dear Sam, ");
    model.setText(text, model.currentId());
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        text.append(QChar(u'a' + i % 26));
        const auto start = SteadyClock::now();
        model.setText(text, model.currentId());
        samples.push_back(msSince(start));
        clock.advance(100ms);
    }
    return samples;
}

void reportShown(const char* what, const std::vector<Shown>& samples)
{
    std::vector<double> calls;
    std::vector<double> frames;
    std::vector<double> pixels;
    for (const Shown& shown : samples) {
        calls.push_back(shown.call);
        frames.push_back(shown.frame);
        pixels.push_back(shown.pixels);
    }
    const std::string call = std::string(what) + ": the call";
    const std::string frame = std::string(what) + ": frame swapped";
    report(call.c_str(), calls);
    const std::string seen = std::string(what) + ": first pixels";
    report(frame.c_str(), frames);
    report(seen.c_str(), pixels);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    // As the application draws: the OpenGL path would be timed instead of the panel.
    UiModule::useSoftwareRenderer();
    DesktopAppearance::install(std::make_shared<FakeDesktopAppearance>());
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const bool uncompiled = qEnvironmentVariableIntValue("LUMAVERT_BENCH_UNCOMPILED");
    const bool unprepared = uncompiled || qEnvironmentVariableIntValue("LUMAVERT_BENCH_UNPREPARED");
    printf("load average %s, the quick draft %s\n", lumavert::bench::loadAverages().c_str(),
        uncompiled       ? "compiled and made by its first show (unlike the application)"
            : unprepared ? "compiled ahead, made by its first show (unlike the application)"
                         : "prepared ahead as the application does");
    test::freshDefaults();

    printf("A keystroke in the open draft (main thread):\n");
    report("with 1,000 stored drafts", keystrokes(1000, rounds));
    report("floor: with no stored draft", keystrokes(0, rounds));

    const bool ownEngine = qEnvironmentVariableIntValue("LUMAVERT_BENCH_OWN_ENGINE");
    printf("The quick-draft shortcut to the panel's first frame (%s):\n",
        ownEngine ? "in an engine of its own" : "in the Ask panel's engine");
    PanelEngine panelEngine;
    AskController ask(AskController::Services {});
    auto askWindows = std::make_unique<AskPanelWindows>(ownEngine ? nullptr : &panelEngine);
    AskPanelWindows* askMaker = askWindows.get();
    AskPanelController askPanel(
        std::move(askWindows), Clock::system(), DesktopAppearance::current());
    askPanel.setConversation(&ask);
    ask.setPanel(&askPanel);
    AskPanelModel askModel(ask, askPanel);
    askMaker->setModel(&askModel);
    if (!qEnvironmentVariableIntValue("LUMAVERT_BENCH_NO_ASK"))
        askMaker->prepare();

    FakeClock clock;
    DraftsModel model(std::make_shared<MemoryStore>(), clock);
    DraftEditorRegistry editors;
    QuickDraftController::Services services;
    services.model = &model;
    services.editors = &editors;
    services.clock = &clock;
    services.defaults = std::make_shared<InMemoryUserDefaults>();
    services.talkKeyName = QStringLiteral("right Ctrl");
    services.shortcutText = QStringLiteral("Ctrl+Alt+N");
    services.engine = ownEngine ? nullptr : &panelEngine;
    QuickDraftController controller(services);
    std::vector<Shown> first;
    std::vector<Shown> later;
    std::vector<double> prepared;
    lumavert::bench::FirstPixels panelPixels("Quick draft");
    if (!panelPixels.isOpen())
        printf("  (no XDamage: first pixels read as the frame swapped)\n");
    std::vector<double> compiled;
    const double residentUncompiled = residentMiB();
    if (!uncompiled) {
        const auto start = SteadyClock::now();
        controller.compileView();
        compiled.push_back(msSince(start));
    }
    const double residentBefore = residentMiB();
    if (!unprepared) {
        const auto start = SteadyClock::now();
        controller.prepare();
        prepared.push_back(msSince(start));
    }
    const double residentPrepared = residentMiB();
    // The first show apart: the one a prepared panel is there for.
    first.push_back(timeShow(
        panelPixels, [&] { controller.toggle(); }, [&] { return controller.window(); }));
    const double residentShown = residentMiB();
    controller.putAway();
    test::spinUntil([] { return false; }, 100);
    const double residentHidden = residentMiB();
    const int panels = std::max(1, rounds / 10);
    for (int i = 0; i < panels; ++i) {
        later.push_back(timeShow(
            panelPixels, [&] { controller.toggle(); }, [&] { return controller.window(); }));
        controller.putAway();
        test::spinUntil([] { return false; }, 50);
    }
    const auto floors = lumavert::bench::measureFloors(QuickDraftPlacement::normalSize, panels);
    if (!compiled.empty()) {
        report("view compiled ahead, as the application does", compiled);
        printf("  resident %.1f MiB before, %.1f after: %.1f MiB kept compiled\n",
            residentUncompiled, residentBefore, residentBefore - residentUncompiled);
    }
    if (!prepared.empty()) {
        report("prepared ahead (made hidden, drawn off screen), as the application does", prepared);
        printf("  resident %.1f MiB before, %.1f after: %.1f MiB kept prepared\n", residentBefore,
            residentPrepared, residentPrepared - residentBefore);
    }
    reportShown(prepared.empty()
            ? (uncompiled ? "first show (view compiled, panel made)" : "first show (panel made)")
            : "first show",
        first);
    reportShown("later shows (the window kept)", later);
    reportShown("floor: a bare window's first show", floors.first);
    reportShown("floor: the bare window shown again", floors.again);
    printf("  resident %.1f MiB before the panel, %.1f shown, %.1f kept hidden: %.1f MiB kept\n",
        residentBefore, residentShown, residentHidden, residentHidden - residentBefore);
    return 0;
}
