// A meeting card's show until its first frame is on screen, with the real card window and views:
// the first card (the window and its views built), a card shown again on the hidden window, and a
// card replaced while one is up; beside the floor of a bare Qt Quick window of the panel's size
// showing one rectangle. Run under scripts/desktop-session; the first argument is the number of
// rounds (20).

#include "app/meetings/MeetingCardWindow.h"
#include "app/meetings/MeetingCards.h"
#include "app/ui/UiModule.h"
#include "bench/BenchStats.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakeWorkspace.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace lumavert;

namespace {

using lumavert::bench::loadAverages;
using lumavert::bench::percentile;
using Content = MeetingCardShowing::Content;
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

// Shows `content` and waits for the card window's next frame.
std::optional<double> showToFrame(MeetingCardController& card, const Content& content)
{
    const auto start = SteadyClock::now();
    auto* panel = dynamic_cast<MeetingCardWindow*>(card.panel());
    bool swapped = false;
    QMetaObject::Connection connection;
    if (panel)
        connection = QObject::connect(&panel->window(), &QQuickWindow::frameSwapped,
            &panel->window(), [&] { swapped = true; });
    card.show(content, std::nullopt);
    if (!panel) {
        panel = dynamic_cast<MeetingCardWindow*>(card.panel());
        if (!panel)
            return std::nullopt;
        connection = QObject::connect(&panel->window(), &QQuickWindow::frameSwapped,
            &panel->window(), [&] { swapped = true; });
    }
    const bool drawn = spin([&] { return swapped; });
    QObject::disconnect(connection);
    if (!drawn)
        return std::nullopt;
    return msSince(start);
}

void print(const char* what, const std::vector<double>& ms)
{
    printf("%-40s p50 %7.1f ms  p99 %7.1f ms  (%zu rounds, load %s)\n", what, percentile(ms, 0.5),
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
    // As the application: the card's menu needs widgets.
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    std::vector<double> first;
    std::vector<double> again;
    std::vector<double> replaced;
    for (int round = 0; round < rounds; ++round) {
        MeetingCardController card(
            MeetingCardDesktop::live(std::make_shared<FakeWorkspace>()), Clock::system());
        const auto built = showToFrame(card, Content::suggestion(QStringLiteral("Zoom")));
        card.hide();
        spin([&] { return !card.panel()->isVisible(); });
        const auto shown = showToFrame(card, Content::notesOn());
        const auto swapped
            = showToFrame(card, Content::warningCard(RecordingHealth::Warning::micDead));
        if (!built || !shown || !swapped) {
            fprintf(stderr, "the card drew no frame\n");
            return 1;
        }
        first.push_back(*built);
        again.push_back(*shown);
        replaced.push_back(*swapped);
        card.hide();
        QCoreApplication::processEvents();
    }

    // The floor: a bare window of the panel's size, made and shown the same way each round.
    std::vector<double> floor;
    for (int round = 0; round < rounds; ++round) {
        const auto start = SteadyClock::now();
        auto* window = new QQuickWindow;
        auto* engine = new QQmlEngine(window);
        QQmlComponent component(engine);
        component.setData("import QtQuick\nRectangle { width: 560; height: 176; color: \"gray\" }",
            QUrl(QStringLiteral("file:///floor.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        item->setParent(window);
        item->setParentItem(window->contentItem());
        window->resize(560, 176);
        bool swapped = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
        window->show();
        spin([&] { return swapped; });
        floor.push_back(msSince(start));
        delete window;
        QCoreApplication::processEvents();
    }
    print("first card: window built to first frame", first);
    print("card on the hidden window: to frame", again);
    print("card replaced while up: to frame", replaced);
    print("floor: bare Qt Quick window", floor);
    return 0;
}
