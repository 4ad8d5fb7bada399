#pragma once

// Include last: it brings Xlib, whose macros Qt and GoogleTest must not see.

#include "platform/WindowShape.h"
#include "platform/linux/X11WindowShape.h"
#include "tests/support/DesktopField.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/app/pill/desktop/X11Probe.h"

namespace lumavert::test {

// The window manager answers in its own time: on a machine running eight sessions at once at a
// load of 40 that is seconds, so the bound is generous and a passing wait returns at once.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return condition();
}

inline void settle(int ms)
{
    waitFor([] { return false; }, ms);
}

// A GTK entry focused by openbox, for the windows that must show over it without taking the
// focus.
class FocusedEntryTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The windows' shapes as the application sets them.
        WindowShape::install(std::make_shared<X11WindowShape>());
        // One window manager for the suite: a new one would have to take over from the last.
        if (hasDesktopSession())
            windowManager = new WindowManager;
    }

    static void TearDownTestSuite()
    {
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override
    {
        if (!hasDesktopSession() || QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs the private desktop session";
        ASSERT_TRUE(windowManager && windowManager->isReady()) << "openbox did not start";
        ASSERT_TRUE(probe.isOpen());
        field = std::make_unique<DesktopField>(DesktopField::Kind::gtk);
        ASSERT_TRUE(field->isReady());
        ASSERT_TRUE(waitFor([&] {
            fieldWindow = windowOf(qint32(field->pid()));
            return fieldWindow != 0 && probe.activeWindow() == fieldWindow;
        })) << "the entry's window never became active";
    }

    // The client window of a process, from the window manager's list.
    unsigned long windowOf(qint32 pid)
    {
        for (unsigned long window : probe.list(probe.root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto pids = probe.list(window, "_NET_WM_PID", XA_CARDINAL);
            if (!pids.empty() && qint32(pids.front()) == pid)
                return window;
        }
        return 0;
    }

    bool composited()
    {
        const QByteArray selection
            = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(probe.display()));
        return XGetSelectionOwner(probe.display(), XInternAtom(probe.display(), selection, False))
            != None;
    }

    X11Probe probe;
    static inline WindowManager* windowManager = nullptr;
    std::unique_ptr<DesktopField> field;
    unsigned long fieldWindow = 0;
};

} // namespace lumavert::test
