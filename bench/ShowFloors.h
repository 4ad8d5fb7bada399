#pragma once

#include "bench/FirstPixels.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <vector>

namespace lumavert::bench {

// One show: the call itself, the first frame swapped and the first pixels on screen, each in
// milliseconds from the call.
struct Shown
{
    double call = 0;
    double frame = 0;
    double pixels = 0;
};

inline bool spinFor(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// `window` returns the shown window once `show` has run (it may make it). Without XDamage the
// first pixels read as the frame.
inline Shown timeShow(FirstPixels& pixels, const std::function<void()>& show,
    const std::function<QQuickWindow*()>& window)
{
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    pixels.arm();
    bool swapped = false;
    const auto start = Clock::now();
    show();
    Shown shown;
    shown.call = msSince(start);
    QQuickWindow* shownWindow = window();
    QMetaObject::Connection watch;
    if (shownWindow)
        watch = QObject::connect(
            shownWindow, &QQuickWindow::frameSwapped, [&swapped] { swapped = true; });
    spinFor([&] { return swapped; }, 10000);
    shown.frame = msSince(start);
    if (pixels.isOpen())
        spinFor([&] { return pixels.drewSinceArm(); }, 10000);
    shown.pixels = msSince(start);
    QObject::disconnect(watch);
    return shown;
}

// The floors for a panel of `size`: a bare window of a panel's kind (a frameless tool window
// above the others, one colour), made anew for each show, and one kept and shown again.
struct ShowFloors
{
    std::vector<Shown> first;
    std::vector<Shown> again;
};

inline ShowFloors measureFloors(QSize size, int rounds)
{
    FirstPixels pixels("Bare floor");
    const auto make = [size](QQuickWindow& bare) {
        bare.setTitle(QStringLiteral("Bare floor"));
        bare.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        bare.setColor(Qt::darkGray);
        bare.resize(size);
    };
    const auto pause = [] { spinFor([] { return false; }, 50); };
    ShowFloors floors;
    for (int i = 0; i < rounds; ++i) {
        QQuickWindow bare;
        make(bare);
        floors.first.push_back(timeShow(
            pixels, [&] { bare.show(); }, [&] { return &bare; }));
        bare.hide();
        pause();
    }
    QQuickWindow bare;
    make(bare);
    timeShow(
        pixels, [&] { bare.show(); }, [&] { return &bare; });
    for (int i = 0; i < rounds; ++i) {
        bare.hide();
        pause();
        floors.again.push_back(timeShow(
            pixels, [&] { bare.show(); }, [&] { return &bare; }));
    }
    return floors;
}

} // namespace lumavert::bench
