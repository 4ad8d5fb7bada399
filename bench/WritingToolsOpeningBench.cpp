// Opening the writing-tools panel on a word selected in a GTK entry, on the real desktop
// backends: how long the opening call holds the main thread, and how long until the panel is
// up, over an answering application and over a stopped one. Run under scripts/desktop-session
// with a window manager; the first argument is the number of rounds (10).

#include "app/writing/WritingToolsController.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiTextSelection.h"
#include "platform/linux/X11Workspace.h"
#include "tests/app/writing/desktop/DesktopWritingTools.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace lumavert;
using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    test::WindowManager windowManager;
    test::DesktopField field(test::DesktopField::Kind::gtk);
    if (!windowManager.isReady() || !field.isReady()
        || !test::spinUntil([&] { return field.focus(); })) {
        fprintf(stderr, "the window manager or the GTK entry did not come up\n");
        return 1;
    }
    field.ask(QStringLiteral("set Say helo to all 0"));
    auto accessibility = std::make_shared<AtspiAccessibility>();
    auto workspace = std::make_shared<X11Workspace>();
    auto selection = std::make_shared<AtspiTextSelection>(workspace);
    std::optional<Accessibility::Element> entry;
    test::spinUntil([&] {
        entry = accessibility->focusedElement(500ms);
        return entry && accessibility->processID(*entry, 500ms) == qint32(field.pid());
    });
    if (!entry || !selection->select(*entry, { 4, 4 }, 500ms)) {
        fprintf(stderr, "the entry could not be selected over AT-SPI\n");
        return 1;
    }
    auto services = test::desktopWritingTools(
        accessibility, workspace, selection, QUrl(QStringLiteral("http://127.0.0.1:9")));
    if (!services) {
        fprintf(stderr, "the prompt pack did not load\n");
        return 1;
    }
    WritingToolsController controller(*services);

    const auto measure = [&](const char* what, int times) {
        std::vector<double> held;
        std::vector<double> shown;
        for (int round = 0; round < times; ++round) {
            field.focus();
            test::spinUntil([] { return false; }, 200);
            const auto start = SteadyClock::now();
            controller.toggle();
            held.push_back(msSince(start));
            test::spinUntil([&] { return controller.isVisible(); }, 30000);
            shown.push_back(msSince(start));
            controller.close();
        }
        printf("%-28s main thread held %8.1f ms, panel up after %8.1f ms (median of %d)\n", what,
            median(held), median(shown), times);
    };
    measure("answering application", rounds);
    ::kill(pid_t(field.pid()), SIGSTOP);
    measure("stopped application", std::max(1, rounds / 5));
    ::kill(pid_t(field.pid()), SIGCONT);
    return 0;
}
