// Key-up to the model request of one voice-agent request: the key-up screen grab (a masked
// 2560 by 1440 display scaled and JPEG-encoded, while the key-down one is already there), the
// collection of what key down read (window text, a 4000-character field), the text under the
// pointer, the request, its prompt and the send to a model that answers at once. Figures: p50 and
// p99 in milliseconds with the load average; the reference beside it is one masked grab alone,
// the part of the road that is not the agent's own.

#include "app/ask/AgentController.h"
#include "bench/BenchStats.h"
#include "platform/ScreenGrab.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace lumavert;

const QRectF kDisplay(0, 0, 2560, 1440);
constexpr qint32 kTarget = 4242;

class PreparedScreen final : public ScreenGrab
{
public:
    PreparedScreen()
        : m_picture(2560, 1440, QImage::Format_RGB32)
    {
        m_picture.fill(QColor(250, 250, 250));
        QPainter painter(&m_picture);
        painter.setPen(Qt::black);
        for (int y = 40; y < 1400; y += 20)
            painter.drawText(40, y,
                QStringLiteral("The meeting moved to Thursday; please send the notes %1").arg(y));
    }
    bool permitted() const override { return true; }
    std::optional<QImage> grab(const QRect&, double) override { return m_picture; }

private:
    QImage m_picture;
};

std::shared_ptr<ScreenCapture> makeCapture()
{
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->clients = { { kTarget, QStringLiteral("org.gnome.TextEditor"), {},
                               QStringLiteral("notes"), QRectF(40, 40, 1200, 900) },
        { 11, QStringLiteral("org.keepassxc.KeePassXC"), {}, QStringLiteral("Passwords"),
            QRectF(1300, 80, 1200, 700) } };
    return std::make_shared<ScreenCapture>(ScreenCapture::Services {
        std::make_shared<PreparedScreen>(), workspace, QStringLiteral("ai.lumavert.mac"), 1 });
}

// The desktop with instant reads and the real masked grab.
class BenchSurroundings final : public AgentSurroundings
{
public:
    std::shared_ptr<ScreenCapture> screen = makeCapture();

    QCoro::Task<> settle(qint32) override { co_return; }
    ContextHintGatherer::WindowRead readWindow(qint32) override
    {
        return { QStringLiteral("Quarterly notes"), QString(2000, u'a'), QString(2000, u'b'),
            std::nullopt };
    }
    QString readScreenText(qint32) override
    {
        return QStringLiteral("[left] Can you send the notes?\n[right] Sure, tonight.\n")
            .repeated(40);
    }
    QCoro::Task<std::optional<PointerTarget>> pointerTarget(double) override
    {
        PointerTarget target;
        target.text = QStringLiteral("The budget review is on Thursday.");
        target.pid = kTarget;
        target.element = { QStringLiteral("bench"), QStringLiteral("/para") };
        co_return target;
    }
    QCoro::Task<std::optional<ScreenCapture::Capture>> capture(std::optional<qint32> pid) override
    {
        co_return screen->capture(
            { { kDisplay, kDisplay, 1 } }, QPointF(300, 300), pid, std::vector<QRectF> {});
    }
    bool screenRecordingAllowed() override { return true; }
    QList<QRectF> screens() override { return { kDisplay }; }
    QCoro::Task<std::optional<bool>> focusReplyBox(qint32) override { co_return false; }
    QCoro::Task<QList<Skill>> loadSkills(
        std::optional<qint32>, std::optional<QString>, std::optional<QString>, QString) override
    {
        co_return QList<Skill> {};
    }
};

class InstantField final : public AgentFieldAccess
{
public:
    TerminalRead readTerminal(qint32, bool) override { return {}; }
    bool focusIsTerminal(qint32) override { return false; }
    std::optional<QString> readDocument(qint32) override { return std::nullopt; }
    std::vector<QRectF> readSelectionLines(qint32, const QList<QRectF>&) override { return {}; }
    QCoro::Task<std::optional<HiddenSelection>> readHiddenSelection(
        qint32, std::optional<QString>, std::shared_ptr<const CopyConsent>) override
    {
        co_return std::nullopt;
    }
    bool isFocusedElement(const Accessibility::Element&, qint32) override { return false; }
    QCoro::Task<std::optional<DraftSelection>> replaceDraftInField(
        QString, QString, qint32, bool) override
    {
        co_return std::nullopt;
    }
    std::vector<QRectF> insertedTextLines(const QString&, qint32, const QList<QRectF>&) override
    {
        return {};
    }
};

struct Key final : AskAccount
{
    QUrl endpoint() const override { return QUrl(QStringLiteral("http://127.0.0.1:9/")); }
    bool hasKey() const override { return true; }
    QStringList vocabulary(int, const QDateTime&) const override { return {}; }
};

// The server answers at once; the figure stops when the request is handed to it.
class InstantModel final : public TextModel
{
public:
    std::optional<qint64> sentAtNs;
    QElapsedTimer* timer = nullptr;
    QCoro::Task<Result> generate(QString prompt, Call call) override
    {
        co_return co_await generate(std::move(prompt), {}, std::move(call));
    }
    QCoro::Task<Result> generate(QString, std::vector<ModelImage>, Call) override
    {
        if (timer)
            sentAtNs = timer->nsecsElapsed();
        co_return QStringLiteral("<write>ok</write>");
    }
};

void report(benchmark::State& state, const std::vector<double>& ms)
{
    bench::addPercentiles(state, ms);
    bench::addLoad(state);
}

QCoro::Task<void> command(AgentController& agent, DictationContext context, bool& done)
{
    co_await agent.agentCommand(
        QStringLiteral("reply that I'll send them tonight"), context, QString(), SendScope(), {});
    done = true;
}

void BM_KeyUpToModelRequest(benchmark::State& state)
{
    UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    auto model = std::make_shared<InstantModel>();
    AgentController::Services services;
    services.field = std::make_shared<InstantField>();
    services.surroundings = std::make_shared<BenchSurroundings>();
    services.account = std::make_shared<Key>();
    services.models = [model](const QString&, const std::optional<QString>&) {
        return std::static_pointer_cast<TextModel>(model);
    };
    services.ownPID = 1;
    AgentController agent(services);
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.targetAppName = QStringLiteral("Text Editor");
    context.targetPID = kTarget;
    context.purpose = SessionPurpose::agent;

    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        agent.agentStarted(context);
        // Key down's reads and grab are done while the user speaks.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        model->timer = &timer;
        model->sentAtNs.reset();
        agent.agentKeysUp(context);
        bool done = false;
        command(agent, context, done);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(model->sentAtNs.value_or(timer.nsecsElapsed())) / 1e6);
        agent.discardScreenGrabs();
    }
    report(state, ms);
}
BENCHMARK(BM_KeyUpToModelRequest)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void BM_OneMaskedGrabReference(benchmark::State& state)
{
    BenchSurroundings surroundings;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(surroundings.screen->capture(
            { { kDisplay, kDisplay, 1 } }, QPointF(300, 300), kTarget, std::vector<QRectF> {}));
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}
BENCHMARK(BM_OneMaskedGrabReference)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
