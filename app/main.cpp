#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/CoreDumps.h"
#include "app/shell/OutputWatch.h"
#include "app/shell/TerminationSignals.h"
#include "app/shell/ThemeCrossfade.h"
#include "app/shell/WakeTrace.h"
#include "app/shell/WaylandBackends.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/StartupTrace.h"
#include "app/ui/UiModule.h"
#include "base/Log.h"

#include <QApplication>

#include <malloc.h>

int main(int argc, char* argv[])
{
    // Before the first thread. glibc gives each thread that allocates while another holds a heap
    // one of its own, up to eight per core, and keeps every page one has grown to; the thread
    // pool's bursts left dozens of them, mostly free, after a few dictations. Our threads seldom
    // allocate at once, and the audio thread does not at all.
    mallopt(M_ARENA_MAX, 2);
    // A fixed bound, so that large blocks stay mappings of their own, returned when freed: glibc
    // otherwise raises it to the largest block freed (the capture ring's 2.4 MiB), and every
    // block below that is then kept in a heap once freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (argc == 2 && qstrcmp(argv[1], lumavert::OutputWatch::argument) == 0)
        return lumavert::OutputWatch::run(argc, argv);
    // Before the first log line: a second launch writes some before it hands its files over.
    lumavert::TerminationSignals::surviveClosedOutput();
    lumavert::StartupTrace::mark("main");
    // Before anything reads the key.
    lumavert::CoreDumps::apply(lumavert::CoreDumps::requestedByEnvironment());
    // Before the first window, or Qt Quick picks the far heavier OpenGL path.
    lumavert::UiModule::useSoftwareRenderer();
    // Under Xwayland, so that the pill and panels are placed and kept above.
    lumavert::WaylandBackends::chooseQtPlatform(argc, argv);
    QApplication app(argc, argv);
    lumavert::Log::quietUncategorizedDebug();
    lumavert::StartupTrace::mark("application");
    lumavert::WaylandBackends::forgetQtPlatformChoice();
    lumavert::UiModule::forgetUpdateWaitOnceRead(app);
    QApplication::setApplicationName(QStringLiteral("Lumavert"));
    QApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));
    // The application lives in the tray; closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    lumavert::AppDelegate::Options options;
    options.buildDictation = true;
    lumavert::AppDelegate delegate(std::move(options));
    // Before any window or tray icon: a second launch only hands over what it was opened with.
    if (!delegate.applicationWillFinishLaunching(app.arguments().mid(1)))
        return 0;
    // Only the instance that stays may quiet the output, so only it is watched.
    lumavert::OutputWatch::start();
    lumavert::WakeTrace::installIfAsked();
    lumavert::StartupTrace::mark("one instance");
    // The theme store reads the user's defaults, so it comes after the backends.
    lumavert::AppServices::installDesktopAppearance();
    auto& theme = lumavert::LumavertThemeStore::shared();
    theme.apply();
    lumavert::ThemeCrossfade::install(theme);
    lumavert::StartupTrace::mark("theme");
    // The session ending, or a service manager stopping the program, quits the ordinary way.
    lumavert::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &lumavert::TerminationSignals::received, [](int number) {
        qCInfo(lumavert::Log::session) << "termination signal" << number << "— quitting";
        QCoreApplication::quit();
    });
    delegate.applicationDidFinishLaunching();
    lumavert::StartupTrace::mark("launched");
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
        [&delegate] { delegate.applicationShouldTerminate(); });
    const int code = app.exec();
    // A quit that hangs after this line hangs in closing what the application made.
    qCInfo(lumavert::Log::session) << "event loop ended — closing";
    return code;
}
