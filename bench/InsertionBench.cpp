// Inserting a 200-word text into a GTK entry in another process on the real backends: through
// AT-SPI, and through the clipboard with Ctrl+V until the entry shows it. Needs a desktop session:
//   scripts/desktop-session build/<dir>/bench/bench_InsertionBench

#include "core/input/AccessibleTextInserter.h"
#include "core/input/PasteInserter.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/support/DesktopField.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

#include <signal.h>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

QString twoHundredWords()
{
    static const QStringList words { QStringLiteral("the"), QStringLiteral("quarterly"),
        QStringLiteral("report"), QStringLiteral("shows"), QStringLiteral("steady"),
        QStringLiteral("growth"), QStringLiteral("across"), QStringLiteral("every"),
        QStringLiteral("region,"), QStringLiteral("naïve"), QStringLiteral("café"),
        QStringLiteral("estimates"), QStringLiteral("aside.") };
    QStringList text;
    for (int i = 0; i < 200; ++i)
        text << words[i % words.size()];
    return text.join(QLatin1Char(' '));
}

using test::DesktopField;

// A focused GTK entry, shown as focused over AT-SPI too.
std::unique_ptr<DesktopField> focusedField(
    AtspiAccessibility& accessibility, benchmark::State& state)
{
    auto field = std::make_unique<DesktopField>(DesktopField::Kind::gtk);
    if (!field->isReady() || !field->focus()) {
        state.SkipWithError("the GTK entry helper did not start or take the focus");
        return nullptr;
    }
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const auto focused = accessibility.focusedElement(1500ms);
        if (focused && accessibility.processID(*focused, 1500ms) == field->pid())
            return field;
        QThread::msleep(50);
    }
    state.SkipWithError("the entry never showed as focused over AT-SPI");
    return nullptr;
}

bool emptyField(DesktopField& field)
{
    return field.ask(QStringLiteral("set  0")) == QLatin1String("ok");
}

bool userCopies(DesktopField& field)
{
    if (field.ask(QStringLiteral("copy the user's own clipboard")) != QLatin1String("ok"))
        return false;
    QDeadlineTimer deadline(10000);
    while (QGuiApplication::clipboard()->ownsClipboard() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return !QGuiApplication::clipboard()->ownsClipboard();
}

void BM_InsertThroughAccessibility(benchmark::State& state)
{
    AtspiAccessibility accessibility;
    if (!accessibility.isConnected()) {
        state.SkipWithError("no AT-SPI bus (run under scripts/desktop-session)");
        return;
    }
    auto field = focusedField(accessibility, state);
    if (!field)
        return;
    const QString text = twoHundredWords();
    AccessibleTextInserter inserter(accessibility);
    for (auto _ : state) {
        state.PauseTiming();
        if (!emptyField(*field)) {
            state.SkipWithError("the entry stopped answering");
            break;
        }
        state.ResumeTiming();
        auto task = inserter.insert(text, qint32(field->pid()), std::nullopt, false);
        const auto result = QCoro::waitFor(std::move(task));
        if (result != AccessibleTextInserter::Result::landed) {
            state.SkipWithError("the text did not land");
            break;
        }
    }
    // Outside the timed loop.
    if (field->ask(QStringLiteral("text")) != text)
        state.SkipWithError("the entry holds another text than the one inserted");
    state.SetLabel("200 words, " + std::to_string(text.size()) + " UTF-16 units");
}
BENCHMARK(BM_InsertThroughAccessibility)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the paste call to the entry showing the text: snapshot, promised item, Ctrl+V, the
// target's read and its insertion.
void BM_InsertThroughPaste(benchmark::State& state)
{
    AtspiAccessibility accessibility;
    if (!accessibility.isConnected()) {
        state.SkipWithError("no AT-SPI bus (run under scripts/desktop-session)");
        return;
    }
    auto field = focusedField(accessibility, state);
    if (!field)
        return;
    const QString text = twoHundredWords();
    auto pasteboard = std::make_shared<QClipboardPasteboard>();
    PasteInserter inserter(pasteboard, std::make_shared<XTestKeySynthesizer>());
    for (auto _ : state) {
        state.PauseTiming();
        PasteInserter::resetState();
        // The user's clipboard belongs to another application, so the snapshot reads it over X.
        if (!emptyField(*field) || !userCopies(*field)) {
            state.SkipWithError("the entry stopped answering");
            break;
        }
        state.ResumeTiming();
        auto paste = inserter.paste(text);
        if (!QCoro::waitFor(std::move(paste))) {
            state.SkipWithError("Ctrl+V could not be posted");
            break;
        }
        auto read = PasteInserter::waitForPasteRead(10s);
        if (!QCoro::waitFor(std::move(read))) {
            state.SkipWithError("the entry never read the clipboard");
            break;
        }
        QDeadlineTimer deadline(10000);
        bool shown = false;
        while (!(shown = field->ask(QStringLiteral("text")) == text) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!shown) {
            state.SkipWithError("the pasted text never showed in the entry");
            break;
        }
    }
    PasteInserter::resetState();
    state.SetLabel("200 words, " + std::to_string(text.size()) + " UTF-16 units");
}
BENCHMARK(BM_InsertThroughPaste)->Unit(benchmark::kMillisecond)->UseRealTime();

// Finding the focused entry while another GTK application on the bus is stopped (argument 1)
// or not (0), with the insertion's per-call time-out of 1.5 s. The first search meets the
// stopped application; later ones leave it out.
void BM_FocusSearchBesideAFrozenApplication(benchmark::State& state)
{
    AtspiAccessibility accessibility;
    if (!accessibility.isConnected()) {
        state.SkipWithError("no AT-SPI bus (run under scripts/desktop-session)");
        return;
    }
    auto other = focusedField(accessibility, state);
    auto field = other ? focusedField(accessibility, state) : nullptr;
    if (!field)
        return;
    const bool frozen = state.range(0) == 1;
    if (frozen)
        ::kill(pid_t(other->pid()), SIGSTOP);
    // No window manager names the active window here: every application is searched.
    accessibility.setActiveProcess([] { return std::nullopt; });
    for (auto _ : state) {
        const auto focused = accessibility.focusedElement(1500ms);
        if (!focused || accessibility.processID(*focused, 1500ms) != field->pid()) {
            state.SkipWithError("the focused entry was not found");
            break;
        }
    }
    if (frozen)
        ::kill(pid_t(other->pid()), SIGCONT);
    state.SetLabel(frozen ? "one application stopped" : "all answering");
}
BENCHMARK(BM_FocusSearchBesideAFrozenApplication)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
