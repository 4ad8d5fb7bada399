// One share card: its picture painted at 1080 by 1350 pixels and encoded as PNG, as the share
// sheet does on every page change, beside the goal of 50 ms and beside painting the backdrop
// alone. The first argument is the number of rounds (30 unless given).

#include "app/library/ShareCardPalette.h"
#include "app/library/ShareCardRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace lumavert;

namespace {

using SteadyClock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

double load()
{
    double one[1] {};
    return getloadavg(one, 1) == 1 ? one[0] : -1;
}

std::vector<double> measure(int rounds, const std::function<void()>& work)
{
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        work();
        samples.push_back(
            std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    }
    return samples;
}

void report(const char* what, const std::vector<double>& samples)
{
    printf("  %-36s load %5.2f  rounds %4zu  p50 %8.3f ms  p99 %8.3f ms\n", what, load(),
        samples.size(), percentile(samples, 0.5), percentile(samples, 0.99));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const ShareCardPalette palette = ShareCardPalette::current();
    ShareCardRenderer::Card card;
    card.headline = QStringLiteral("Where I write by voice this month");
    card.period = QStringLiteral("Mar 1 – 31");
    card.hero = QStringLiteral("12 h 5 m");
    card.heroLabel = QStringLiteral("Given back");
    for (int i = 0; i < 5; ++i)
        card.rows.push_back({ QStringLiteral("Application %1").arg(i),
            QStringLiteral("%1%").arg(20 - i), 0.2 - i * 0.03 });
    printf("Share card picture (goal: under 50 ms)\n");
    report("backdrop alone, painted", measure(rounds, [&] {
        QImage image(1080, 1350, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        ShareCardRenderer::paintBackdrop(painter, QRectF(0, 0, 540, 675), palette);
    }));
    report(
        "card painted", measure(rounds, [&] { (void)ShareCardRenderer::render(card, palette); }));
    report("card painted and encoded as PNG", measure(rounds, [&] {
        (void)ShareCardRenderer::png(ShareCardRenderer::render(card, palette));
    }));
    return 0;
}
