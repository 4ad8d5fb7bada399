// The dictionary page with 1,000 words: from the page's creation to its first frame, beside a
// page of 9 words; and one search keystroke to the next frame, beside the same keystroke over 9
// words. Run under scripts/desktop-session; the first argument is the number of rounds (20 pages,
// 10 times as many keystrokes).

#include "app/library/DictionaryPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "bench/BenchStats.h"
#include "core/foundation/DictionaryStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace lumavert;

namespace {

using lumavert::bench::loadAverage;
using lumavert::bench::percentile;

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

void report(const char* what, const std::vector<double>& samples)
{
    printf("  %-40s load %5.2f  rounds %4zu  p50 %8.3f ms  p99 %8.3f ms\n", what, loadAverage(),
        samples.size(), percentile(samples, 0.5), percentile(samples, 0.99));
}

void fill(int words)
{
    test::freshDefaults();
    QList<DictionaryEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < words; ++i)
        entries << DictionaryEntry::make(QStringLiteral("Term%1 Kubernetes").arg(i),
            i % 3 == 0 ? std::optional<QString>(QStringLiteral("term%1").arg(i)) : std::nullopt,
            now.addSecs(-i));
    DictionaryStore::save(entries);
}

// Waits for the window's next frame after `change`.
double toFrame(QQuickWindow& window, const std::function<void()>& change)
{
    bool swapped = false;
    const auto connection
        = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    const auto start = SteadyClock::now();
    change();
    window.requestUpdate();
    test::spinUntil([&] { return swapped; }, 10000);
    QObject::disconnect(connection);
    return msSince(start);
}

struct Page
{
    FakeClock clock;
    std::unique_ptr<DictionaryPageModel> model;
    std::unique_ptr<QQuickItem> item;
};

std::unique_ptr<Page> open(QQmlEngine& engine, QQuickWindow& window)
{
    auto page = std::make_unique<Page>();
    DictionaryPageModel::Services services { page->clock };
    services.dialogs = std::make_shared<FakeFileDialogs>();
    page->model = std::make_unique<DictionaryPageModel>(std::move(services));
    engine.rootContext()->setContextProperty(QStringLiteral("dictionary"), page->model.get());
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Lumavert.Library\n"
                      "DictionaryPage { width: 1000; height: 760; model: dictionary }\n",
        QUrl(QStringLiteral("file:///bench/Page.qml")));
    page->item.reset(qobject_cast<QQuickItem*>(component.create()));
    if (!page->item) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        exit(1);
    }
    page->item->setParentItem(window.contentItem());
    return page;
}

void measure(int words, int rounds, const char* openName, const char* keyName)
{
    fill(words);
    QQmlEngine engine;
    LibraryModule::prepare(engine);
    QQuickWindow window;
    window.resize(1000, 760);
    window.show();
    test::spinUntil([] { return false; }, 200);
    std::vector<double> opening;
    std::unique_ptr<Page> page;
    for (int i = 0; i < rounds; ++i) {
        page.reset();
        test::spinUntil([] { return false; }, 20);
        opening.push_back(toFrame(window, [&] { page = open(engine, window); }));
    }
    std::vector<double> keys;
    const QString query = QStringLiteral("kubernetes");
    for (int i = 0; i < rounds * 10; ++i) {
        const QString next = query.left(1 + i % query.size());
        keys.push_back(toFrame(window, [&] { page->model->setSearch(next); }));
    }
    report(openName, opening);
    report(keyName, keys);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        fprintf(stderr, "needs a desktop session: scripts/desktop-session %s\n", argv[0]);
        return 1;
    }
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    printf("The dictionary page, from its creation to its first frame, and a search keystroke to "
           "the next frame:\n");
    measure(1000, rounds, "open, 1,000 words", "search keystroke, 1,000 words");
    measure(9, rounds, "floor: open, 9 words", "floor: search keystroke, 9 words");
    return 0;
}
