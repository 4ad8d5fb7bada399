// Opening a long transcript on a meeting's page: a 3-hour call (a line every 2.5 s, 4,320
// lines) and a 10,000-line one, from the meeting opened on its Transcript tab to the first frame
// drawn, with the resident memory the page added and the lines the view made. Goal for the
// 3-hour call: under 1 s and 100 MB. Runs offscreen (QT_QPA_PLATFORM=offscreen) or under
// scripts/desktop-session; the first argument is the number of rounds (5). The figures are
// printed, never checked.

#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "bench/BenchStats.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace lumavert;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

Meeting longCall(int lines, const QDateTime& now)
{
    Meeting meeting = test::readyMeeting(QStringLiteral("Quarterly planning"), now.addSecs(-86400));
    meeting.transcript.clear();
    for (int i = 0; i < lines; ++i)
        meeting.transcript.push_back({ i % 3 ? QStringLiteral("Speaker 1") : QStringLiteral("You"),
            QStringLiteral("We went through the numbers for the next quarter once more, line %1.")
                .arg(i),
            i * 2.5 });
    meeting.duration = lines * 2.5;
    return meeting;
}

int linesMade(QQuickItem* item)
{
    int made = item->objectName().startsWith(QLatin1String("line-")) ? 1 : 0;
    for (QQuickItem* child : item->childItems())
        made += linesMade(child);
    return made;
}

void measure(const char* what, int lines, int rounds)
{
    std::vector<double> opening;
    std::vector<double> added;
    int made = 0;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30)) };
        auto store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        const Meeting meeting = longCall(lines, clock.now());
        store->save(meeting);
        test::FakePageActions actions(store);
        MeetingsPageModel model(MeetingsPageModel::Services { store, &actions, nullptr, &clock,
            UserDefaults::standard(), std::make_shared<FakeFileDialogs>(), QString() });
        test::settle(model);
        QmlHarness h([](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(960, 760));
        h.engine().rootContext()->setContextProperty(QStringLiteral("meetingsModel"), &model);
        if (!h.load("import QtQuick\nimport Lumavert.Meetings\n"
                    "MeetingsPage { width: 960; height: 760; model: meetingsModel }\n")) {
            printf("the page did not load: %s\n", qPrintable(QmlHarness::messages().join('\n')));
            return;
        }
        h.grab();
        const double before = bench::residentMiB();
        const auto start = SteadyClock::now();
        model.open(meeting.id.toString(QUuid::WithoutBraces));
        test::settle(model);
        model.detailModel()->setTab(QStringLiteral("Transcript"));
        h.grab();
        opening.push_back(msSince(start));
        added.push_back(bench::residentMiB() - before);
        made = linesMade(h.window().contentItem());
    }
    printf("%-22s lines %6d  open to drawn p50 %8.1f p99 %8.1f ms | memory added p50 %6.1f "
           "max %6.1f MiB | lines made %d\n",
        what, lines, bench::percentile(opening, 0.5), bench::percentile(opening, 0.99),
        bench::percentile(added, 0.5), bench::percentile(added, 1.0), made);
}

} // namespace

int main(int argc, char** argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("ai.lumavert.mac.*=false"));
    test::freshDefaults();
    sharedStore();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    printf("load average %s, %d rounds, platform %s\n", bench::loadAverages().c_str(), rounds,
        qPrintable(QGuiApplication::platformName()));
    measure("floor: four lines", 4, rounds);
    measure("a 3-hour call", 4320, rounds);
    measure("10,000 lines", 10000, rounds);
    printf("resident at the end %.1f MiB, load average %s\n", bench::residentMiB(),
        bench::loadAverages().c_str());
    return 0;
}
