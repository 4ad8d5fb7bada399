#include "app/meetings/MeetingCardWindow.h"
#include "app/meetings/MeetingCards.h"
#include "app/pill/RestingPill.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/WindowManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QSGRendererInterface>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Last: Xlib defines macros that Qt and GoogleTest must not see.
#include "tests/app/pill/desktop/FocusedEntryTest.h"

namespace lumavert {
namespace {

using Content = MeetingCardShowing::Content;
using Kind = Content::Kind;

using test::settle;
using test::waitFor;

// A GTK entry focused by the window manager, and the meeting cards shown over it.
class MeetingCardWindowTest : public test::FocusedEntryTest
{
protected:
    QRegion outline(unsigned long window)
    {
        int count = 0;
        int ordering = 0;
        XRectangle* rects
            = XShapeGetRectangles(probe.display(), window, ShapeBounding, &count, &ordering);
        QRegion region;
        for (int i = 0; i < count; ++i)
            region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        if (rects)
            XFree(rects);
        return region;
    }
};

TEST_F(MeetingCardWindowTest, EachCardShowsAboveTheFocusedEntryWithoutTakingTheFocus)
{
    settle(500);
    const unsigned long focusBefore = probe.inputFocus();
    MeetingCardController card(
        MeetingCardDesktop::live(std::make_shared<X11Workspace>()), Clock::system());
    const Content contents[] = { Content::suggestion(QStringLiteral("Zoom")),
        Content::upcoming(QStringLiteral("Design review")),
        Content::warningCard(RecordingHealth::Warning::micDead),
        Content::ending(QDateTime::currentDateTimeUtc().addSecs(10)),
        Content::make(Kind::captions, QStringLiteral("Zoom")),
        Content::make(Kind::tip, QStringLiteral("Captions on in Zoom. Only you see them.")),
        Content::make(Kind::demo, QStringLiteral("Maya")), Content::notesOn() };
    unsigned long window = 0;
    for (const Content& content : contents) {
        const std::string name = MeetingCardController::kindName(content.kind).toStdString();
        // Each card on its own: a warning or countdown would keep the offers out.
        card.hide();
        card.show(content, std::nullopt);
        auto* panel = dynamic_cast<MeetingCardWindow*>(card.panel());
        ASSERT_TRUE(panel && panel->view()) << name;
        // One window for every card.
        if (window == 0)
            window = panel->window().winId();
        EXPECT_EQ(panel->window().winId(), window) << name;
        ASSERT_TRUE(waitFor([&] { return probe.isViewable(window); })) << name;
        settle(400);

        EXPECT_EQ(probe.activeWindow(), fieldWindow) << name;
        EXPECT_EQ(probe.inputFocus(), focusBefore) << name;
        // The window manager takes a shown window's states in its own time: on a loaded machine
        // after the card is drawn.
        for (const char* state : { "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR" })
            EXPECT_TRUE(waitFor([&] { return probe.hasState(window, state); }))
                << name << " " << state;
        if (probe.supports("_NET_WM_STATE_STICKY")) {
            EXPECT_TRUE(waitFor([&] { return probe.hasState(window, "_NET_WM_STATE_STICKY"); }))
                << name;
        }
        EXPECT_TRUE(waitFor([&] {
            const auto desktop = probe.list(window, "_NET_WM_DESKTOP", XA_CARDINAL);
            return desktop.size() == 1 && (desktop.front() & 0xFFFFFFFFul) == 0xFFFFFFFFul;
        })) << name;

        // 560 wide, as high as the card's panel, clear of the open island above the free area's
        // bottom.
        const int height = MeetingCardController::panelHeightOf(content.kind);
        EXPECT_TRUE(waitFor([&] { return panel->window().size() == QSize(560, height); })) << name;
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint expected(free.center().x() + 1 - 280,
            free.bottom() + 1 - int(MeetingCardController::bottomMargin) - height);
        EXPECT_TRUE(waitFor([&] {
            return (probe.position(window) - expected).manhattanLength() <= 1;
        })) << name;

        // Only the card takes clicks; without a compositor only the card is drawn.
        const QRect drawn = panel->view()->property("cardRect").toRectF().toAlignedRect();
        ASSERT_FALSE(drawn.isEmpty()) << name;
        EXPECT_TRUE(waitFor([&] {
            return probe.inputRegion(window) == std::vector<QRect> { drawn };
        })) << name;
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QProcess::execute("import",
                { "-window", "root",
                    shots + "/desktop-card-" + QString::fromStdString(name) + ".png" });
        if (!composited()) {
            const QRegion kept = outline(window);
            EXPECT_TRUE(kept.contains(drawn.center())) << name;
            EXPECT_FALSE(kept.contains(QPoint(1, 1))) << name;
            EXPECT_FALSE(kept.contains(drawn.topLeft())) << name << ": corners are rounded";
        }
    }

    // Above the entry in the stacking order, and gone when hidden.
    const auto stacking = probe.list(probe.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto indexOf = [&](unsigned long w) {
        return std::find(stacking.begin(), stacking.end(), w) - stacking.begin();
    };
    EXPECT_GT(indexOf(window), indexOf(fieldWindow));
    card.hide();
    EXPECT_TRUE(waitFor([&] { return !probe.isViewable(window); }));
    QProcess::execute("xdotool", { "type", "--delay", "20", "typed" });
    settle(400);
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    EXPECT_EQ(field->ask("text"), "typed");
}

// The card's "…" menu is a window of its own, so it is not cut to the card's short panel.
TEST_F(MeetingCardWindowTest, TheCardsMenuOpensInAWindowOfItsOwn)
{
    MeetingCardController card(
        MeetingCardDesktop::live(std::make_shared<X11Workspace>()), Clock::system());
    std::vector<QString> posted;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        RestingPill::actionNotification,
        [&](const QVariant& object) { posted.push_back(object.toString()); }, &context);
    card.show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
    auto* panel = dynamic_cast<MeetingCardWindow*>(card.panel());
    ASSERT_TRUE(panel && panel->view());
    const unsigned long window = panel->window().winId();
    ASSERT_TRUE(waitFor([&] { return probe.isViewable(window); }));
    settle(400);
    QQuickItem* more = panel->view()->findChild<QQuickItem*>(QStringLiteral("offerMenu"));
    if (!more) {
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
            if (item->objectName() == QLatin1String("offerMenu"))
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = walk(child))
                    return found;
            return nullptr;
        };
        more = walk(panel->view());
    }
    ASSERT_TRUE(more);
    const QPoint at = probe.position(window)
        + more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint();
    QProcess::execute(
        "xdotool", { "mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1" });
    ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        << "no menu window opened";
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_NE(menu->winId(), window);
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
    // Its one item mutes the suggested app.
    const QPoint item = menu->mapToGlobal(QPoint(menu->width() / 2, menu->height() / 2));
    QProcess::execute("xdotool",
        { "mousemove", QString::number(item.x()), QString::number(item.y()), "click", "1" });
    ASSERT_TRUE(waitFor([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector { QStringLiteral("muteSuggestedApp") });
    settle(300);
    EXPECT_EQ(probe.activeWindow(), fieldWindow);
}

} // namespace
} // namespace lumavert
