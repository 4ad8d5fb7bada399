#include "core/history/SessionMetaWriter.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>
#ifdef LUMAVERT_TEST_GUI
#include <QGuiApplication>
#endif
#if defined(LUMAVERT_TEST_GUI) && defined(QT_WIDGETS_LIB)
#include <QApplication>
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test process gets private XDG folders, so nothing of the machine's own is read or
// written, and in-memory user defaults.
int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/lumavert-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" }) {
        const QByteArray path = (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8();
        QDir().mkpath(QString::fromUtf8(path));
        setenv(name, path.constData(), 1);
    }
    if (!getenv("XDG_RUNTIME_DIR")) {
        const QByteArray runtime = (home.path() + QStringLiteral("/runtime")).toUtf8();
        QDir().mkpath(QString::fromUtf8(runtime));
        setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    }
#ifdef LUMAVERT_TEST_OFFSCREEN
    // View tests draw offscreen whatever display the session has.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
#ifdef LUMAVERT_TEST_GUI
    // Without a display the GUI tests skip themselves; the application still needs a platform.
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef QT_WIDGETS_LIB
    // Qt's test input helpers take the application for a QApplication when widgets are linked.
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
#else
    QCoreApplication app(argc, argv);
#endif
    lumavert::UserDefaultsBackend::install(std::make_shared<lumavert::InMemoryUserDefaultsBackend>());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Work a test left queued (a cancelled timer's wake-up, a deferred delete) runs before exit,
    // so detached tasks end instead of being torn down with the process.
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Session records still on their way land before the private folders go.
    lumavert::SessionMetaWriter::shared().waitForIdle();
    return result;
}
