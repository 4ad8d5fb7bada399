#include "app/context/CapturedSelection.h"
#include "app/writing/WritingToolsController.h"
#include "app/writing/WritingToolsPanelWindow.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QRegion>
#include <QScreen>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lumavert {
namespace {

Display* x11Display()
{
    const auto* x11
        = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

bool compositorOwnsTheScreen()
{
    Display* display = x11Display();
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, name.constData(), False)) != None;
}

// xcompmgr for the life of the object, owning the screen's compositing selection.
class Compositor
{
public:
    Compositor()
    {
        m_process.start(QStringLiteral("xcompmgr"), {});
        m_ready = m_process.waitForStarted(5000)
            && test::spinUntil([] { return compositorOwnsTheScreen(); }, 10000);
    }
    ~Compositor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
        test::spinUntil([] { return !compositorOwnsTheScreen(); }, 5000);
    }
    bool isReady() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

// The window's shape of one kind, in its own pixels.
QRegion shapeOf(::Window window, int kind)
{
    Display* display = x11Display();
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, window, kind, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    return region;
}

void saveScreen(const QString& name)
{
    const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
    if (shots.isEmpty())
        return;
    QDir().mkpath(shots);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QProcess::execute(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
            QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
            QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()), QStringLiteral("-i"),
            qEnvironmentVariable("DISPLAY"), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QDir(shots).filePath(name) });
}

// With a compositor the card's shadow is drawn in a clear margin that lets clicks through to the
// window below; without one clear pixels are black, so the window is the card alone, its
// rounded corners cut by the window's shape.
TEST(WritingToolsPanelDesktopTest, TheMarginIsThereOnlyWithACompositorAndNeverTakesClicks)
{
    if (!test::hasDesktopSession() || !x11Display())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    // Something below the panel to see through its margin.
    test::DesktopField below(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(below.isReady());

    for (const bool composited : { false, true }) {
        SCOPED_TRACE(composited ? "with a compositor" : "without a compositor");
        std::optional<Compositor> compositor;
        if (composited) {
            compositor.emplace();
            ASSERT_TRUE(compositor->isReady());
        }
        ASSERT_EQ(compositorOwnsTheScreen(), composited);

        FakeClock clock;
        WritingToolsController::Services services;
        services.model.engine = std::make_shared<test::FakeWritingEngine>(clock);
        services.ownPID = qint32(QCoreApplication::applicationPid());
        WritingToolsController controller(services);
        // The focus settles on the window below first: a late focus change would close the
        // panel as a click elsewhere does.
        ASSERT_TRUE(test::spinUntil([&] { return below.activate() && below.isActive(); }));
        controller.present(CapturedSelection::lens(
            QStringLiteral("Some words to work on"), QRectF(120, 120, 160, 20)));
        QPointer<WritingToolsPanelWindow> panel = controller.panel();
        ASSERT_TRUE(panel);
        ASSERT_TRUE(
            test::spinUntil([&] { return panel && panel->isExposed() && panel->isActive(); }));
        test::spinUntil([] { return false; }, 300);
        ASSERT_TRUE(panel) << "the panel closed";

        const int margin = composited ? 30 : 0;
        EXPECT_EQ(panel->width(), 440 + 2 * margin);
        const double ratio = panel->devicePixelRatio();
        const QRect card
            = QRect(QPoint(0, 0), panel->size() * ratio)
                  .adjusted(margin * ratio, margin * ratio, -margin * ratio, -margin * ratio);
        const QRegion input = shapeOf(::Window(panel->winId()), ShapeInput);
        const QRegion drawn = shapeOf(::Window(panel->winId()), ShapeBounding);
        EXPECT_TRUE(input.contains(card.center()));
        EXPECT_EQ(input.intersected(card), input) << "only the card takes clicks";
        if (composited) {
            EXPECT_FALSE(input.contains(QPoint(margin / 2, margin / 2)));
            EXPECT_EQ(drawn.boundingRect(), QRect(QPoint(0, 0), panel->size() * ratio))
                << "the shadow's margin is drawn";
        } else {
            EXPECT_TRUE(drawn.contains(card.center()));
            EXPECT_FALSE(drawn.contains(card.topLeft() + QPoint(2, 2)))
                << "a rounded corner shows the screen below, not black";
        }
        saveScreen(composited ? QStringLiteral("writing-panel-composited.png")
                              : QStringLiteral("writing-panel-plain.png"));
        controller.close();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents();
        }
    }
}

} // namespace
} // namespace lumavert
