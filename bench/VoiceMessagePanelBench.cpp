// A received voice note opened until the voice-message panel shows it: from the controller's
// show() (the batch read from a meeting store on disk, the panel's model fed) to the first frame
// the panel's window draws. Figures, each p50 and p99 in milliseconds beside the load average:
// the first opening of a panel (the window and its view made; round 1 printed alone, the
// process's first also loads the view's types), a later opening of the hidden
// panel with a new batch and with the same batch once more, both for one note and for a batch of
// ten (with the time in show() itself); and how often the window
// changed its height in the half second after its first frame (the height loop is damped: it
// should settle at once or nearly). Runs offscreen or under scripts/desktop-session; the first
// argument is the number of rounds (20). Under a display, also the first pixels by XDamage and,
// in the same run, the floor of a bare window of the panel's kind (made anew, shown again). As in
// the application every panel's view loads in one engine shared by the panels, and the panel is
// prepared ahead of its first opening: its view compiled, the window and view made hidden (each
// printed apart, with the memory it keeps);
// LUMAVERT_BENCH_UNPREPARED=1 only compiles ahead, LUMAVERT_BENCH_UNCOMPILED=1 leaves it all to
// the first opening. The first line says which, and under which window manager and compositor.

#include "app/transcribe/UserLanguages.h"
#include "app/transcribe/VoiceMessageController.h"
#include "app/transcribe/VoiceMessagePanelController.h"
#include "app/transcribe/VoiceMessagePanelFeed.h"
#include "app/transcribe/VoiceMessagePanelModel.h"
#include "app/ui/PanelEngine.h"
#include "app/ui/X11Windows.h"
#include "bench/BenchStats.h"
#include "bench/ShowFloors.h"
#include "core/meetings/MeetingNotesClient.h"
#include "core/meetings/MeetingStore.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace lumavert;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

bool spinUntil(const std::function<bool()>& done, int ms)
{
    const auto until = SteadyClock::now() + std::chrono::milliseconds(ms);
    while (!done() && SteadyClock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return done();
}

void spin(int ms)
{
    spinUntil([] { return false; }, ms);
}

class EnglishOnly final : public UserLanguages
{
public:
    QStringList preferred() const override { return { QStringLiteral("en-US") }; }
    QStringList recent() const override { return {}; }
    void remember(const QString&) override { }
};

// English notes of a few seconds ask the model nothing: no client is ever used.
class NoClients final : public MeetingController::NotesClients
{
public:
    std::unique_ptr<MeetingNotesClient> make() override
    {
        return std::make_unique<MeetingNotesClient>(
            QUrl(QStringLiteral("http://127.0.0.1:9")), [] { return std::optional<SecretBytes>(); },
            Clock::system());
    }
};

class StillDesktop final : public VoiceReplyDesktop
{
public:
    bool isRunning(const VoiceReplyTarget&) override { return true; }
    bool isFrontmost(const VoiceReplyTarget&) override { return true; }
    void activate(const VoiceReplyTarget&) override { }
    QCoro::Task<InsertionOutcome> insert(QString, DictationContext) override
    {
        co_return InsertionOutcome::inserted;
    }
    void copy(const QString&) override { }
};

QList<QUuid> saveNotes(MeetingStore& store, int count)
{
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        Meeting note(QUuid::createUuid(), QDateTime::currentDateTimeUtc().addSecs(-60 * i), false);
        note.setKind(Meeting::Kind::voiceMessage);
        note.status = Meeting::Status::ready();
        note.duration = 8;
        note.sourceName = QStringLiteral("PTT-%1.opus").arg(i);
        note.spokenLanguage = QStringLiteral("en-US");
        note.transcript = { { QStringLiteral("Speaker 1"),
            QStringLiteral("Are you coming tonight? We start at eight, bring something to drink."),
            0.0 } };
        (void)store.save(note);
        ids.append(note.id);
    }
    return ids;
}

// One panel as the shell makes it, over a store on disk.
struct Panel
{
    Panel(MeetingStore& store, PanelEngine& engine)
    {
        VoiceMessageController::Services services;
        services.store = store;
        services.notesClients = std::make_shared<NoClients>();
        services.languages = std::make_shared<EnglishOnly>();
        services.desktop = std::make_shared<StillDesktop>();
        controller = std::make_unique<VoiceMessageController>(std::move(services));
        window = std::make_unique<VoiceMessagePanelController>(
            model, VoiceMessagePanelController::Desktop::live());
        window->useEngine(&engine);
        VoiceMessagePanelFeed::Sources sources;
        sources.controller = controller.get();
        sources.languages = std::make_shared<EnglishOnly>();
        feed = std::make_unique<VoiceMessagePanelFeed>(std::move(sources), model);
        controller->setPanel(window.get());
    }
    ~Panel()
    {
        feed.reset();
        controller.reset();
    }

    // show() to the first frame drawn after it; negative when none came. `seen`: show() to the
    // window's first pixels on screen (XDamage), where a display is there. `inShow`: the call
    // itself, before anything is drawn.
    double open(const QList<QUuid>& ids, std::vector<double>* seen = nullptr,
        std::vector<double>* inShow = nullptr)
    {
        bool drawn = false;
        QMetaObject::Connection frames;
        pixels.arm();
        const auto start = SteadyClock::now();
        controller->show(ids, std::nullopt);
        if (inShow)
            inShow->push_back(msSince(start));
        auto* quick = qobject_cast<QQuickWindow*>(window->panel());
        if (quick)
            frames = QObject::connect(quick, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        const bool ok = quick && spinUntil([&] { return drawn; }, 5000);
        const double ms = msSince(start);
        QObject::disconnect(frames);
        if (ok && seen && pixels.isOpen() && spinUntil([&] { return pixels.drewSinceArm(); }, 5000))
            seen->push_back(msSince(start));
        return ok ? ms : -1;
    }

    // Height changes of the window while it settles.
    int resizesWithin(int ms)
    {
        int resizes = 0;
        const auto counting
            = QObject::connect(window->panel(), &QWindow::heightChanged, [&resizes] { ++resizes; });
        spin(ms);
        QObject::disconnect(counting);
        return resizes;
    }

    VoiceMessagePanelModel model;
    std::unique_ptr<VoiceMessageController> controller;
    std::unique_ptr<VoiceMessagePanelController> window;
    std::unique_ptr<VoiceMessagePanelFeed> feed;
    bench::FirstPixels pixels { "Voice message" };
};

struct Compiling
{
    std::vector<double> ms;
    double residentBefore = 0;
    double residentAfter = 0;
    std::vector<double> preparedMs;
    double residentPrepared = 0;
};

bool uncompiled()
{
    return qEnvironmentVariableIntValue("LUMAVERT_BENCH_UNCOMPILED");
}

bool unprepared()
{
    return uncompiled() || qEnvironmentVariableIntValue("LUMAVERT_BENCH_UNPREPARED");
}

void measure(const char* what, int notes, int rounds, PanelEngine& engine, Compiling& compiling)
{
    QTemporaryDir dir;
    MeetingStore store(dir.filePath(QStringLiteral("meetings")));
    std::vector<double> first;
    std::vector<double> again;
    std::vector<double> resizes;
    std::vector<double> firstSeen;
    std::vector<double> againSeen;
    std::vector<double> againInShow;
    std::vector<double> same;
    std::vector<double> sameInShow;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        const QList<QUuid> batch = saveNotes(store, notes);
        const QList<QUuid> next = saveNotes(store, notes);
        Panel panel(store, engine);
        if (!uncompiled()) {
            const bool firstCompile = compiling.ms.empty();
            if (firstCompile)
                compiling.residentBefore = bench::residentMiB();
            const auto start = SteadyClock::now();
            panel.window->compileView();
            compiling.ms.push_back(msSince(start));
            if (firstCompile)
                compiling.residentAfter = bench::residentMiB();
        }
        if (!unprepared()) {
            const bool firstPrepared = compiling.preparedMs.empty();
            const auto start = SteadyClock::now();
            panel.window->prepare();
            compiling.preparedMs.push_back(msSince(start));
            if (firstPrepared)
                compiling.residentPrepared = bench::residentMiB();
        }
        double ms = panel.open(batch, &firstSeen);
        if (ms < 0) {
            ++missed;
            continue;
        }
        first.push_back(ms);
        resizes.push_back(panel.resizesWithin(500));
        panel.controller->close();
        spin(20);
        ms = panel.open(next, &againSeen, &againInShow);
        if (ms < 0) {
            ++missed;
            continue;
        }
        again.push_back(ms);
        spin(50);
        panel.controller->close();
        spin(20);
        // The same notes opened once more, as a second double-click on them does.
        ms = panel.open(next, nullptr, &sameInShow);
        if (ms < 0) {
            ++missed;
            continue;
        }
        same.push_back(ms);
        spin(50);
        panel.controller->close();
    }
    // Round 1 of the first line is the process's first panel: it also loads the view's types.
    printf("%-14s round 1 %7.2f ms | first open p50 %7.2f p99 %7.2f ms | open again p50 "
           "%6.2f p99 %6.2f ms | "
           "resizes after the first frame p50 %.0f max %.0f%s\n",
        what, first.empty() ? -1.0 : first.front(), bench::percentile(first, 0.5),
        bench::percentile(first, 0.99), bench::percentile(again, 0.5),
        bench::percentile(again, 0.99), bench::percentile(resizes, 0.5),
        bench::percentile(resizes, 1.0),
        missed ? qPrintable(QStringLiteral(" | %1 rounds drew no frame").arg(missed)) : "");
    printf("%-14s the same notes again p50 %6.2f p99 %6.2f ms | in show() itself p50: again "
           "%5.2f, the same notes %5.2f ms\n",
        what, bench::percentile(same, 0.5), bench::percentile(same, 0.99),
        bench::percentile(againInShow, 0.5), bench::percentile(sameInShow, 0.5));
    if (!firstSeen.empty())
        printf("%-14s first pixels (XDamage): first open p50 %7.2f p99 %7.2f ms | open again "
               "p50 %6.2f p99 %6.2f ms\n",
            what, bench::percentile(firstSeen, 0.5), bench::percentile(firstSeen, 0.99),
            bench::percentile(againSeen, 0.5), bench::percentile(againSeen, 0.99));
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    printf("load average %s, %d rounds, platform %s, window manager %s, %s, the panel %s\n",
        bench::loadAverages().c_str(), rounds, qPrintable(QGuiApplication::platformName()),
        bench::windowManager().constData(),
        X11Windows::compositorRuns() ? "a compositor running" : "no compositor",
        uncompiled()       ? "compiled and made by the first opening (unlike the application)"
            : unprepared() ? "compiled ahead, made by the first opening (unlike the application)"
                           : "prepared ahead as the application does");
    PanelEngine engine;
    Compiling compiling;
    measure("one note", 1, rounds, engine, compiling);
    measure("ten notes", 10, rounds, engine, compiling);
    if (!compiling.ms.empty())
        printf(
            "view compiled ahead: process's first %.2f ms, later p50 %.2f ms | resident %.1f MiB "
            "before the first, %.1f after: %.1f MiB kept compiled\n",
            compiling.ms.front(), bench::percentile(compiling.ms, 0.5), compiling.residentBefore,
            compiling.residentAfter, compiling.residentAfter - compiling.residentBefore);
    if (!compiling.preparedMs.empty())
        printf("panel prepared ahead (made hidden): process's first %.2f ms, "
               "later p50 %.2f ms | resident %.1f MiB after the first: %.1f MiB more than "
               "compiled\n",
            compiling.preparedMs.front(), bench::percentile(compiling.preparedMs, 0.5),
            compiling.residentPrepared, compiling.residentPrepared - compiling.residentAfter);
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        // In the same run: a bare window of the panel's kind, made anew and shown again.
        const bench::ShowFloors floors = bench::measureFloors(QSize(540, 220), rounds);
        std::vector<double> first;
        std::vector<double> again;
        for (const bench::Shown& shown : floors.first)
            first.push_back(shown.pixels);
        for (const bench::Shown& shown : floors.again)
            again.push_back(shown.pixels);
        printf("floor: bare window, first pixels: made p50 %7.2f p99 %7.2f ms | shown again p50 "
               "%6.2f p99 %6.2f ms\n",
            bench::percentile(first, 0.5), bench::percentile(first, 0.99),
            bench::percentile(again, 0.5), bench::percentile(again, 0.99));
    }
    printf("load average %s\n", bench::loadAverages().c_str());
    return 0;
}
