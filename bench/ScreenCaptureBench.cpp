// One masked picture of a 2560 by 1440 display, as Ask sends it with a question: the grab (a
// prepared picture of text-like windows, so the figure is the capture's own work), a password
// manager and a private window painted black, the scaling to 1600 by 900 and the JPEG encoding.
// Figures: p50 and p99 of single captures in milliseconds, with the load average and the JPEG
// size. The reference beside it is the same capture with nothing to hide.

#include "app/ask/ScreenCapture.h"
#include "bench/BenchStats.h"
#include "platform/ScreenGrab.h"
#include "platform/fake/FakeWorkspace.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace lumavert;
using bench::timeCalls;

const QRectF kDisplay(0, 0, 2560, 1440);

// Windows of text on a desktop, drawn once.
class PreparedScreen final : public ScreenGrab
{
public:
    PreparedScreen()
        : m_picture(2560, 1440, QImage::Format_RGB32)
    {
        std::mt19937 random(5);
        std::uniform_int_distribution<int> shade(30, 220);
        m_picture.fill(QColor(40, 60, 90));
        QPainter painter(&m_picture);
        QFont font;
        font.setPixelSize(14);
        painter.setFont(font);
        for (const QRect& window :
            { QRect(40, 40, 1200, 900), QRect(1300, 80, 1200, 700), QRect(600, 700, 1100, 700) }) {
            painter.fillRect(window, QColor(250, 250, 250));
            painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 30)),
                QColor(shade(random), shade(random), shade(random)));
            painter.setPen(Qt::black);
            for (int y = window.top() + 50; y < window.bottom() - 20; y += 20)
                painter.drawText(window.left() + 12, y,
                    QStringLiteral("The meeting moved to Thursday; please send the notes about "
                                   "the budget review and the new design %1")
                        .arg(y));
        }
    }

    bool permitted() const override { return true; }
    std::optional<QImage> grab(const QRect&, double) override { return m_picture; }

private:
    QImage m_picture;
};

Workspace::ClientWindow window(qint32 pid, const QString& id, const QString& title, QRectF frame)
{
    return { pid, id, {}, title, frame };
}

void run(benchmark::State& state, bool withHidden)
{
    auto workspace = std::make_shared<FakeWorkspace>();
    std::vector<Workspace::ClientWindow> windows {
        window(10, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("notes"),
            QRectF(40, 40, 1200, 900)),
    };
    if (withHidden) {
        windows.push_back(window(11, QStringLiteral("org.keepassxc.KeePassXC"),
            QStringLiteral("Passwords"), QRectF(1300, 80, 1200, 700)));
        windows.push_back(window(12, QStringLiteral("firefox"),
            QStringLiteral("Mozilla Firefox Private Browsing"), QRectF(600, 700, 1100, 700)));
    }
    workspace->clients = windows;
    ScreenCapture capture(
        { std::make_shared<PreparedScreen>(), workspace, QStringLiteral("ai.lumavert.mac"), 1 });
    const std::vector<ScreenCapture::Display> displays { { kDisplay, kDisplay, 1 } };
    qint64 bytes = 0;
    timeCalls(state, [&] {
        const auto taken = capture.capture(displays, QPointF(100, 100), 10, {});
        bytes = taken ? taken->shots.front().image.data.size() : 0;
    });
    state.counters["jpeg_KB"] = double(bytes) / 1024;
}

void BM_UnmaskedGrabReference(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_UnmaskedGrabReference)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

void BM_MaskedGrab2560x1440(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(BM_MaskedGrab2560x1440)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Fonts and images only: no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
