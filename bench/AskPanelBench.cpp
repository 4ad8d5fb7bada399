// The Ask panel's show until its first frame is on screen, with the real window and view, beside
// the floor of a bare Qt Quick window of the same size showing one rectangle. Run under
// scripts/desktop-session; the first argument is the number of rounds (20). The first show is
// printed apart from the later ones.

#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "app/ask/AskPanelModel.h"
#include "app/ask/AskPanelWindows.h"
#include "app/ui/UiModule.h"
#include "bench/BenchStats.h"
#include "platform/fake/FakeDesktopAppearance.h"

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace lumavert;

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Turns the event loop until `done`, for at most two seconds.
template<typename Done> bool spin(Done done)
{
    const auto start = SteadyClock::now();
    while (!done()) {
        if (msSince(start) > 2000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

QQuickWindow* panelWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() == QLatin1String("Ask Lumavert") && window->isVisible())
            return qobject_cast<QQuickWindow*>(window);
    }
    return nullptr;
}

void print(const char* what, const std::vector<double>& ms)
{
    printf("%-34s p50 %7.1f ms  p99 %7.1f ms  (%zu rounds, load %s)\n", what, percentile(ms, 0.5),
        percentile(ms, 0.99), ms.size(), loadAverages().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    UiModule::useSoftwareRenderer();
    DesktopAppearance::install(std::make_shared<FakeDesktopAppearance>());
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    AskController ask(AskController::Services {});
    auto windows = std::make_unique<AskPanelWindows>();
    AskPanelWindows* maker = windows.get();
    AskPanelController panel(std::move(windows), Clock::system(), DesktopAppearance::current());
    panel.setConversation(&ask);
    ask.setPanel(&panel);
    AskPanelModel model(ask, panel);
    maker->setModel(&model);

    // As the application does a few seconds after its launch; LUMAVERT_BENCH_UNPREPARED=1
    // leaves the view to be loaded by the first show.
    std::vector<double> prepared;
    if (!qEnvironmentVariableIntValue("LUMAVERT_BENCH_UNPREPARED")) {
        const auto start = SteadyClock::now();
        maker->prepare();
        prepared.push_back(msSince(start));
    }
    std::vector<double> first;
    std::vector<double> shows;
    for (int round = 0; round < rounds; ++round) {
        const auto start = SteadyClock::now();
        panel.show();
        QQuickWindow* window = panelWindow();
        bool swapped = false;
        if (window)
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
        if (!window || !spin([&] { return swapped; })) {
            fprintf(stderr, "the panel drew no frame\n");
            return 1;
        }
        (round == 0 ? first : shows).push_back(msSince(start));
        panel.hide();
        // The closing motion, the order-out and the window let go.
        spin([] { return false; });
        spin([] { return !panelWindow(); });
    }

    // The floor: a bare window of the panel's size, made and shown the same way each round.
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        const auto start = SteadyClock::now();
        auto* window = new QQuickWindow;
        auto* engine = new QQmlEngine(window);
        QQmlComponent component(engine);
        component.setData("import QtQuick\nRectangle { width: 648; height: 288; color: \"gray\" }",
            QUrl(QStringLiteral("file:///floor.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        item->setParent(window);
        item->setParentItem(window->contentItem());
        window->resize(648, 288);
        bool swapped = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
        window->show();
        spin([&] { return swapped; });
        floor.push_back(msSince(start));
        delete window;
        QCoreApplication::processEvents();
    }
    if (!prepared.empty())
        print("Ask panel: prepared at a quiet moment", prepared);
    print("Ask panel: first show", first);
    print("Ask panel: later shows", shows);
    print("floor: bare Qt Quick window", floor);
    return 0;
}
