#include "app/pill/PillHUDController.h"
#include "app/pill/qml/PillContent.h"
#include "app/ui/LumavertThemeStore.h"
#include "app/ui/WindowExposure.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRendererInterface>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/FocusedEntryTest.h"

namespace lumavert {
namespace {

using test::settle;
using test::waitFor;

// A GTK entry focused by the window manager, and the pill shown over it.
class PillWindowTest : public test::FocusedEntryTest
{
protected:
};

TEST_F(PillWindowTest, ShowsAboveTheFocusedEntryWithoutTakingTheFocus)
{
    settle(500);
    const unsigned long focusBefore = probe.inputFocus();
    PillHUDController controller(std::make_shared<X11Workspace>());
    PillWindow* panel = controller.panel();
    // The resting bar's hit area, bottom centre of the panel.
    const QRectF hitArea(358, 131, 104, 21);
    panel->setInputRect(hitArea);
    controller.reposition();
    panel->showWithoutActivating();
    const unsigned long pill = panel->winId();
    ASSERT_TRUE(waitFor([&] { return windowOf(qint32(QCoreApplication::applicationPid())); }));
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(pill); }));
    settle(800);

    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    EXPECT_EQ(probe.inputFocus(), focusBefore);
    for (const char* state :
        { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
        EXPECT_TRUE(probe.hasState(pill, state)) << state;
    // Openbox has no sticky state: a window on every workspace is on desktop 0xFFFFFFFF.
    if (probe.supports("_NET_WM_STATE_STICKY")) {
        EXPECT_TRUE(probe.hasState(pill, "_NET_WM_STATE_STICKY"));
    }
    const auto desktop = probe.list(pill, "_NET_WM_DESKTOP", XA_CARDINAL);
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop.front() & 0xFFFFFFFFul, 0xFFFFFFFFul);
    EXPECT_EQ(probe.inputRegion(pill), std::vector<QRect> { hitArea.toAlignedRect() });

    // Above the entry in the window manager's stacking order.
    const auto stacking = probe.list(probe.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto indexOf = [&](unsigned long window) {
        return std::find(stacking.begin(), stacking.end(), window) - stacking.begin();
    };
    EXPECT_GT(indexOf(pill), indexOf(fieldWindow));

    // The workspace lists the entry as an ordinary window and the pill above ordinary ones,
    // front to back.
    const auto windows = X11Workspace().onScreenWindows();
    const auto entry = std::find_if(windows.begin(), windows.end(),
        [&](const auto& w) { return w.processIdentifier == qint32(field->pid()); });
    const auto ours = std::find_if(windows.begin(), windows.end(), [](const auto& w) {
        return w.processIdentifier == qint32(QCoreApplication::applicationPid());
    });
    ASSERT_NE(entry, windows.end());
    ASSERT_NE(ours, windows.end());
    EXPECT_EQ(entry->layer, 0);
    EXPECT_GT(ours->layer, 0);
    EXPECT_LT(ours - windows.begin(), entry - windows.begin());
    EXPECT_EQ(ours->frame.toRect(), QRect(probe.position(pill), QSize(820, 160)));

    // Bottom centre of the entry's screen, 12 px above the free area's bottom.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint expected(free.center().x() + 1 - 410, free.bottom() + 1 - 12 - 160);
    EXPECT_LE((probe.position(pill) - expected).manhattanLength(), 1);

    // A click on the pill leaves the entry active, and typing still lands in it.
    const QPoint inside = probe.position(pill) + hitArea.center().toPoint();
    QProcess::execute("xdotool",
        { "mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1" });
    QProcess::execute("xdotool", { "type", "--delay", "20", "landed" });
    settle(500);
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    EXPECT_EQ(field->ask("text"), "landed");
}

// A desktop that unmaps the pill (another workspace, a window manager hiding it) leaves Qt
// calling it visible; the island's pictures must read it as not exposed, and exposed again once
// it is mapped back.
TEST_F(PillWindowTest, AWindowTheDesktopUnmapsIsNotExposedThoughStillVisible)
{
    PillHUDController controller(std::make_shared<X11Workspace>());
    PillWindow* panel = controller.panel();
    controller.reposition();
    panel->showWithoutActivating();
    const unsigned long pill = panel->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(pill); }));
    WindowExposure exposure;
    exposure.setWindow(panel);
    ASSERT_TRUE(waitFor([&] { return exposure.isExposed(); }));
    int changes = 0;
    QObject::connect(&exposure, &WindowExposure::exposedChanged, [&] { ++changes; });

    XUnmapWindow(probe.display(), pill);
    XFlush(probe.display());
    EXPECT_TRUE(waitFor([&] { return !exposure.isExposed(); }));
    EXPECT_TRUE(panel->isVisible());
    XMapWindow(probe.display(), pill);
    XFlush(probe.display());
    EXPECT_TRUE(waitFor([&] { return exposure.isExposed(); }));
    EXPECT_EQ(changes, 2);

    exposure.setWindow(nullptr);
    EXPECT_FALSE(exposure.isExposed());
    panel->hide();
}

// The window manager drops a withdrawn window's states when it gets to the unmap: a window shown
// again at once set them before that, and lost them, into the taskbar and off other desktops.
TEST_F(PillWindowTest, AWindowShownAgainAtOnceKeepsItsPlaceAboveOnEveryDesktop)
{
    PillHUDController controller(std::make_shared<X11Workspace>());
    PillWindow* panel = controller.panel();
    controller.reposition();
    panel->showWithoutActivating();
    const unsigned long pill = panel->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(pill); }));
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        panel->hide();
        panel->showWithoutActivating();
        ASSERT_TRUE(waitFor([&] { return probe.isViewable(pill); }));
        for (const char* state :
            { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER" })
            EXPECT_TRUE(waitFor([&] { return probe.hasState(pill, state); }, 5000)) << state;
        EXPECT_TRUE(waitFor(
            [&] {
                const auto desktop = probe.list(pill, "_NET_WM_DESKTOP", XA_CARDINAL);
                return desktop.size() == 1 && (desktop.front() & 0xFFFFFFFFul) == 0xFFFFFFFFul;
            },
            5000));
    }
}

// A window made anew for a dictation waits for the window manager's map before it can draw: the
// one window stays mapped, and its view starts afresh once on each move into an active state.
TEST_F(PillWindowTest, KeepsItsOneWindowAndRenewsItsViewOnEachMoveIntoAnActiveState)
{
    int built = 0;
    PillHUDController controller(std::make_shared<X11Workspace>());
    controller.setContentFactory([&](PillWindow&, PillModel&) { ++built; });
    PillModel& model = controller.model();

    // Not yet ordered front: never renewed, and the window that exists is not filled yet.
    model.setState(PillState::listening(false));
    model.setState(PillState::idleDot());
    EXPECT_EQ(built, 0);

    // Ordered front, it is filled once and shown.
    controller.orderFront();
    EXPECT_EQ(built, 1);
    PillWindow* const window = controller.panel();
    const unsigned long id = window->winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(id); }));
    const QRect geometry = window->geometry();
    const struct
    {
        PillState state;
        int built;
    } steps[] = {
        { PillState::listening(false), 2 },
        { PillState::processing(), 2 },
        { PillState::landing(), 2 },
        { PillState::success(3), 2 },
        { PillState::listening(true), 3 },
        { PillState::listening(false), 3 },
        { PillState::error("Offline"), 3 },
        { PillState::processing(), 4 },
        { PillState::idleDot(), 4 },
    };
    for (const auto& step : steps) {
        model.setState(step.state);
        settle(50);
        SCOPED_TRACE(int(step.state.kind()));
        EXPECT_EQ(built, step.built);
        EXPECT_EQ(controller.panel(), window);
        EXPECT_TRUE(probe.isViewable(id));
        EXPECT_EQ(window->geometry(), geometry);
    }
    settle(300);
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
}

// Without a compositor X paints every clear pixel of the window black: only what the pill draws
// may be left of it.
TEST_F(PillWindowTest, WithoutACompositorTheWindowIsCutToWhatThePillDraws)
{
    const QByteArray selection
        = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(probe.display()));
    if (XGetSelectionOwner(probe.display(), XInternAtom(probe.display(), selection, False)) != None)
        GTEST_SKIP() << "a compositor runs";
    PillHUDController controller(std::make_shared<X11Workspace>());
    controller.setContentFactory(
        [](PillWindow& window, PillModel& model) { PillContent::fill(window, model); });
    controller.model().setState(PillState::listening(true));
    controller.reposition();
    controller.orderFront();
    PillWindow* panel = controller.panel();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(panel->winId()); }));
    settle(800);

    const auto drawn = probe.inputRegion(panel->winId());
    ASSERT_FALSE(drawn.empty());
    const QRect pill = drawn.front();
    int count = 0;
    int ordering = 0;
    XRectangle* rects
        = XShapeGetRectangles(probe.display(), panel->winId(), ShapeBounding, &count, &ordering);
    QRegion outline;
    for (int i = 0; i < count; ++i)
        outline += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (rects)
        XFree(rects);
    const struct
    {
        const char* where;
        QPoint point;
        bool kept;
    } cases[] = {
        { "the window's corner", QPoint(2, 2), false },
        { "far left of the pill", QPoint(pill.left() - 40, pill.center().y()), false },
        { "the pill's middle", pill.center(), true },
        { "the hands-free pill's left end", QPoint(pill.left() + 20, pill.center().y()), true },
        { "the corner of the pill's box", pill.topLeft(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(outline.contains(c.point), c.kept) << c.where;
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
}

// Without a compositor what the window's outline newly takes in holds nothing until the window
// paints it: the resting bar after a dictation must be on screen, not the black X leaves there.
TEST_F(PillWindowTest, WithoutACompositorTheBarShowsAgainAfterADictation)
{
    const QByteArray selection
        = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(probe.display()));
    if (XGetSelectionOwner(probe.display(), XInternAtom(probe.display(), selection, False)) != None)
        GTEST_SKIP() << "a compositor runs";
    PillHUDController controller(std::make_shared<X11Workspace>());
    controller.setContentFactory(
        [](PillWindow& window, PillModel& model) { PillContent::fill(window, model); });
    controller.reposition();
    controller.orderFront();
    PillWindow* panel = controller.panel();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(panel->winId()); }));
    // The bar's middle as the screen shows it; the root under it is black.
    const auto barOnScreen = [&] {
        settle(800);
        if (panel->drawnShapes().empty())
            return false;
        const QPoint at
            = probe.position(panel->winId()) + panel->drawnShapes().front().rect.center().toPoint();
        XImage* image
            = XGetImage(probe.display(), probe.root(), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return (pixel & 0xFFFFFF) != 0;
    };
    EXPECT_TRUE(barOnScreen()) << "at the start";
    for (const PillState& state : { PillState::listening(false), PillState::processing(),
             PillState::landing(), PillState::success(3) }) {
        controller.model().setState(state);
        settle(500);
    }
    controller.model().setState(PillState::idleDot());
    EXPECT_TRUE(barOnScreen()) << "after a dictation";
}

// A compositor that draws a shadow under every window (xcompmgr -c) shadowed the pill's whole
// clear 820 × 160 box, a dark band over the bottom of the screen. The window is only what the
// pill draws, and the clear rest of the box shows the desktop beneath as it is, at rest, while
// a dictation shows and after it.
TEST_F(PillWindowTest, UnderAShadowingCompositorTheClearBoxShowsTheDesktopBeneath)
{
    Display* x = probe.display();
    const Atom selection = XInternAtom(
        x, ("_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x))).constData(), False);
    if (XGetSelectionOwner(x, selection) != None)
        GTEST_SKIP() << "a compositor runs already";
    if (QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty())
        GTEST_SKIP() << "xcompmgr is not installed";
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), { QStringLiteral("-c") });
    ASSERT_TRUE(compositor.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return XGetSelectionOwner(x, selection) != None; }));
    const auto pixel = [&](QPoint at) {
        XImage* image = XGetImage(x, probe.root(), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return QColor();
        const unsigned long value = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
            && std::abs(a.blue() - b.blue()) <= 6;
    };
    {
        PillHUDController controller(std::make_shared<X11Workspace>());
        controller.setContentFactory(
            [](PillWindow& window, PillModel& model) { PillContent::fill(window, model); });
        controller.reposition();
        controller.orderFront();
        PillWindow* panel = controller.panel();
        ASSERT_TRUE(waitFor([&] { return probe.isViewable(panel->winId()); }));
        const struct
        {
            const char* name;
            AppearanceMode look;
            PillState state;
        } states[] = {
            { "at rest", AppearanceMode::light, PillState::idleDot() },
            { "listening", AppearanceMode::light, PillState::listening(false) },
            { "working", AppearanceMode::light, PillState::processing() },
            { "at rest again", AppearanceMode::light, PillState::idleDot() },
            { "listening-dark", AppearanceMode::dark, PillState::listening(false) },
            { "at rest-dark", AppearanceMode::dark, PillState::idleDot() },
        };
        for (const auto& step : states) {
            SCOPED_TRACE(step.name);
            LumavertThemeStore::shared().setAppearance(step.look);
            controller.model().setState(step.state);
            settle(1000);
            int count = 0;
            int ordering = 0;
            XRectangle* rects
                = XShapeGetRectangles(x, panel->winId(), ShapeBounding, &count, &ordering);
            QRegion outline;
            for (int i = 0; i < count; ++i)
                outline += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
            if (rects)
                XFree(rects);
            ASSERT_FALSE(panel->drawnShapes().empty());
            const QPoint drawn = panel->drawnShapes().front().rect.center().toPoint();
            EXPECT_TRUE(outline.contains(drawn)) << "what the pill draws";
            if (const QByteArray folder = qgetenv("LUMAVERT_SCREENSHOT_DIR"); !folder.isEmpty())
                QProcess::execute(QStringLiteral("import"),
                    { QStringLiteral("-window"), QStringLiteral("root"),
                        QStringLiteral("%1/pill-xcompmgr-c-%2.png")
                            .arg(QString::fromLocal8Bit(folder),
                                QString::fromLatin1(step.name).replace(
                                    QLatin1Char(' '), QLatin1Char('-'))) });
            const QPoint origin = probe.position(panel->winId());
            // The box's top corners, far from anything drawn, and the desktop well left of it.
            for (const QPoint corner : { QPoint(3, 3), QPoint(816, 3) }) {
                EXPECT_FALSE(outline.contains(corner));
                const QColor beneath = pixel(QPoint(20, origin.y() + corner.y()));
                const QColor shown = pixel(origin + corner);
                EXPECT_TRUE(near(shown, beneath))
                    << "shown " << shown.name().toStdString() << " over the desktop's "
                    << beneath.name().toStdString();
            }
        }
    }
    LumavertThemeStore::shared().setAppearance(AppearanceMode::system);
    compositor.terminate();
    compositor.waitForFinished(5000);
    EXPECT_TRUE(waitFor([&] { return XGetSelectionOwner(x, selection) == None; }));
}

// The window manager's own word on what it supports, stood in for on the bare display: only one
// that names itself and cannot keep a window above (wlroots' manager of Xwayland's windows,
// sway's) is bypassed, and the pill then sits exactly where it is put, a utility window, which
// wlroots never hands the focus.
TEST(PillWindowManagerTest, OnlyAManagerThatCannotKeepItAboveIsBypassed)
{
    if (!test::hasDesktopSession() || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the private desktop session";
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    test::X11Probe probe;
    ASSERT_TRUE(probe.isOpen());
    Display* x = probe.display();
    const auto atom = [x](const char* name) { return XInternAtom(x, name, False); };
    enum class Manager { none, keepsAbove, cannotKeepAbove, gone };
    const struct
    {
        const char* name;
        Manager manager;
        bool bypassed;
    } cases[] {
        { "no window manager", Manager::none, false },
        { "one that keeps windows above", Manager::keepsAbove, false },
        { "one that cannot", Manager::cannotKeepAbove, true },
        { "one that has gone, leaving its check behind", Manager::gone, false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Window check = XCreateSimpleWindow(x, probe.root(), 0, 0, 1, 1, 0, 0, 0);
        if (row.manager != Manager::none) {
            XChangeProperty(x, probe.root(), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
            const Window named = row.manager == Manager::gone ? probe.root() : check;
            XChangeProperty(x, check, atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                PropModeReplace, reinterpret_cast<const unsigned char*>(&named), 1);
            std::vector<Atom> supported { atom("_NET_WM_STATE"), atom("_NET_ACTIVE_WINDOW") };
            if (row.manager != Manager::cannotKeepAbove)
                supported.push_back(atom("_NET_WM_STATE_ABOVE"));
            XChangeProperty(x, probe.root(), atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                reinterpret_cast<const unsigned char*>(supported.data()), int(supported.size()));
        }
        XSync(x, False);

        {
            PillWindow pill;
            EXPECT_EQ(pill.flags().testFlag(Qt::X11BypassWindowManagerHint), row.bypassed);
            pill.setPosition(230, 628);
            pill.showWithoutActivating();
            const unsigned long id = pill.winId();
            ASSERT_TRUE(waitFor([&] { return probe.isViewable(id); }));
            XWindowAttributes attributes {};
            ASSERT_TRUE(XGetWindowAttributes(x, id, &attributes));
            EXPECT_EQ(bool(attributes.override_redirect), row.bypassed);
            if (row.bypassed) {
                EXPECT_EQ(probe.position(id), QPoint(230, 628));
                const auto types = probe.list(id, "_NET_WM_WINDOW_TYPE", XA_ATOM);
                EXPECT_NE(
                    std::find(types.begin(), types.end(), atom("_NET_WM_WINDOW_TYPE_UTILITY")),
                    types.end());
            }
        }

        XDeleteProperty(x, probe.root(), atom("_NET_SUPPORTING_WM_CHECK"));
        XDeleteProperty(x, probe.root(), atom("_NET_SUPPORTED"));
        XDestroyWindow(x, check);
        XSync(x, False);
    }
}

} // namespace
} // namespace lumavert
