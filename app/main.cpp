#include "app/dictation/DictationController.h"
#include "app/shell/AppDelegate.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavert"));
    QApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));
    // The application lives in the tray; closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    lumavert::AppDelegate::Options options;
    options.makeDictationController
        = [] { return std::make_unique<lumavert::DictationController>(); };
    lumavert::AppDelegate delegate(std::move(options));
    // Before any window or tray icon: a second launch only hands over what it was opened with.
    if (!delegate.applicationWillFinishLaunching(app.arguments().mid(1)))
        return 0;
    delegate.applicationDidFinishLaunching();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
        [&delegate] { delegate.applicationShouldTerminate(); });
    return app.exec();
}
