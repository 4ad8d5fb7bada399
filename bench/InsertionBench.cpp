// Inserting a 200-word text into a GTK entry in another process on the real backends: through
// AT-SPI, and through the clipboard with Ctrl+V until the entry shows it. Needs a desktop session:
//   scripts/desktop-session build/<dir>/bench/bench_InsertionBench

#include "bench/BenchStats.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/InsertionCoordinator.h"
#include "core/input/PasteInserter.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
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

// The same backend answering each question on its own, as the insertion asked before its
// questions went together: the base class's reading and writing.
class OneQuestionAtATime final : public Accessibility
{
public:
    explicit OneQuestionAtATime(AtspiAccessibility& backend)
        : m_backend(backend)
    {
    }
    std::optional<Element> focusedElement(Timeout timeout) override
    {
        return m_backend.focusedElement(timeout);
    }
    std::optional<qint32> processID(const Element& element, Timeout timeout) override
    {
        return m_backend.processID(element, timeout);
    }
    std::optional<Role> role(const Element& element, Timeout timeout) override
    {
        return m_backend.role(element, timeout);
    }
    std::optional<bool> isEditable(const Element& element, Timeout timeout) override
    {
        return m_backend.isEditable(element, timeout);
    }
    std::optional<QString> value(const Element& element, Timeout timeout) override
    {
        return m_backend.value(element, timeout);
    }
    std::optional<Range> selectedRange(const Element& element, Timeout timeout) override
    {
        return m_backend.selectedRange(element, timeout);
    }
    bool canSetSelectedText(const Element& element, Timeout timeout) override
    {
        return m_backend.canSetSelectedText(element, timeout);
    }
    bool setSelectedText(const Element& element, const QString& text, Timeout timeout) override
    {
        return m_backend.setSelectedText(element, text, timeout);
    }

private:
    AtspiAccessibility& m_backend;
};

// The insertion at key-up as the dictation makes it, fitted to the text before the caret, into a
// field the talk key's press already found (argument 0: a GTK 3 entry, 1: a GTK 4 text view, 2: a
// Qt 6 line edit), its questions sent together (argument 1 = 0) or one at a time (1). The round
// trips waited for on the bus are counted per insertion.
void BM_InsertionAtKeyUp(benchmark::State& state)
{
    AtspiAccessibility accessibility;
    if (!accessibility.isConnected()) {
        state.SkipWithError("no AT-SPI bus (run under scripts/desktop-session)");
        return;
    }
    static const DesktopField::Kind kinds[] = { DesktopField::Kind::gtk,
        DesktopField::Kind::gtk4TextView, DesktopField::Kind::qtWidgets };
    static const char* const names[] = { "GTK 3 entry", "GTK 4 text view", "Qt 6 line edit" };
    const auto kind = kinds[state.range(0)];
    const bool oneAtATime = state.range(1) == 1;
    std::optional<qint32> active;
    accessibility.setActiveProcess([&] { return active; });
    auto field = std::make_unique<DesktopField>(kind);
    active = qint32(field->pid());
    if (!field->isReady() || !field->focus()) {
        state.SkipWithError("the field's helper did not start or take the focus");
        return;
    }
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const auto focused = accessibility.focusedElement(1500ms);
        if (focused && accessibility.processID(*focused, 1500ms) == *active)
            break;
        QThread::msleep(50);
    }
    auto workspace = std::make_shared<FakeWorkspace>();
    Workspace::RunningApplication application;
    application.processIdentifier = *active;
    workspace->add(application);
    workspace->setFrontmost(*active);
    OneQuestionAtATime slow(accessibility);
    std::shared_ptr<Accessibility> asked = oneAtATime
        ? std::shared_ptr<Accessibility>(std::shared_ptr<Accessibility> {}, &slow)
        : std::shared_ptr<Accessibility>(std::shared_ptr<Accessibility> {}, &accessibility);
    InsertionCoordinator::Services services { asked, workspace, std::make_shared<FakePasteboard>(),
        std::make_shared<FakeKeySynthesizer>() };
    services.fitToSurroundings = [](const QString&) { return true; };
    InsertionCoordinator coordinator(services);
    DictationContext context;
    context.targetPID = active;
    const QString setUp = kind == DesktopField::Kind::gtk4TextView
        ? QStringLiteral("set \"See you tonight.\"")
        : QStringLiteral("set See you tonight. 16");
    std::vector<double> ms;
    std::vector<double> waits;
    for (auto _ : state) {
        state.PauseTiming();
        if (field->ask(setUp) != QLatin1String("ok")) {
            state.SkipWithError("the field stopped answering");
            break;
        }
        const int before = accessibility.busWaits();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const auto outcome
            = QCoro::waitFor(coordinator.insert(QStringLiteral("Every word lands here."), context));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        waits.push_back(accessibility.busWaits() - before);
        if (outcome != InsertionOutcome::inserted || !AccessibleTextInserter::lastReceipt()) {
            state.SkipWithError("the text did not land through AT-SPI");
            break;
        }
    }
    if (field->text() != QLatin1String("See you tonight. Every word lands here."))
        state.SkipWithError("the field holds another text than the one inserted");
    bench::addPercentiles(state, ms);
    bench::addLoad(state);
    state.counters["round_trips"] = bench::percentile(waits, 0.5);
    state.SetLabel(std::string(names[state.range(0)])
        + (oneAtATime ? ", one question at a time" : ", questions together"));
}
BENCHMARK(BM_InsertionAtKeyUp)
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
