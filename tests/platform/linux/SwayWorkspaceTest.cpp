#include "platform/linux/SwayWorkspace.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// sway's tree as get_tree gives it, cut to what places a window: an output at 1280,0 with a
// tiled native window drawing a 26 px shadow round itself (its geometry inside its surface), a
// tiled X11 one, and a floating second window of the first process that has the focus.
const QByteArray tree = R"({
  "id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 2560, "height": 800},
  "nodes": [{
    "id": 3, "type": "output", "name": "HEADLESS-1",
    "rect": {"x": 1280, "y": 0, "width": 1280, "height": 800},
    "nodes": [{
      "id": 4, "type": "workspace", "rect": {"x": 1280, "y": 0, "width": 1280, "height": 800},
      "nodes": [
        {"id": 5, "type": "con", "pid": 4242, "focused": false,
         "rect": {"x": 1280, "y": 0, "width": 640, "height": 800},
         "window_rect": {"x": 2, "y": 24, "width": 636, "height": 774},
         "geometry": {"x": 26, "y": 23, "width": 636, "height": 774}},
        {"id": 6, "type": "con", "pid": 5151, "focused": false, "window": 4194305,
         "rect": {"x": 1920, "y": 0, "width": 640, "height": 800},
         "window_rect": {"x": 0, "y": 0, "width": 640, "height": 800},
         "geometry": {"x": 0, "y": 0, "width": 640, "height": 800}}
      ],
      "floating_nodes": [
        {"id": 7, "type": "floating_con", "pid": 6363, "focused": true,
         "rect": {"x": 1500, "y": 200, "width": 400, "height": 300},
         "window_rect": {"x": 0, "y": 0, "width": 400, "height": 300},
         "geometry": {"x": 0, "y": 0, "width": 400, "height": 300}},
        {"id": 8, "type": "floating_con", "pid": 4242, "focused": true,
         "rect": {"x": 1600, "y": 300, "width": 300, "height": 200},
         "window_rect": {"x": 2, "y": 24, "width": 296, "height": 174},
         "geometry": {"x": 0, "y": 0, "width": 296, "height": 174}}
      ]
    }]
  }]
})";

TEST(SwayWorkspaceTest, theSurfaceIsTheFocusedWindowsOfTheProcessLessItsOwnShadow)
{
    const struct
    {
        const char* name;
        qint32 pid;
        std::optional<QRectF> surface;
    } cases[] {
        // Its focused window, not its first.
        { "focused of two", 4242, QRectF(1602, 324, 296, 174) },
        { "x11", 5151, QRectF(1920, 0, 640, 800) },
        { "floating", 6363, QRectF(1500, 200, 400, 300) },
        { "none of its own", 777, std::nullopt },
        { "no process", 0, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SwayWorkspace::surfaceIn(tree, c.pid), c.surface) << c.name;

    // Without the focused one, its first, counted from the corner under its shadow.
    QByteArray unfocused = tree;
    unfocused.replace(R"("pid": 4242, "focused": true)", R"("pid": 4242, "focused": false)");
    EXPECT_EQ(SwayWorkspace::surfaceIn(unfocused, 4242), QRectF(1280 + 2 - 26, 24 - 23, 636, 774));
    for (const QByteArray& broken : { QByteArray(), QByteArray("[1,2]"), tree.left(200) })
        EXPECT_FALSE(SwayWorkspace::surfaceIn(broken, 4242)) << broken.toStdString();
}

// sway matches a title as a regular expression inside double quotes.
TEST(SwayWorkspaceTest, aWindowIsPlacedByItsProcessAndItsWholeTitle)
{
    EXPECT_EQ(SwayWorkspace::placeCommand(7, QStringLiteral("Writing tools"), QPoint(10, -20)),
        QStringLiteral(R"([pid=7 title="^Writing\ tools$"] move absolute position 10 -20)"));
    EXPECT_EQ(SwayWorkspace::placeCommand(7, QStringLiteral("a \"b\" (c)"), QPoint(1, 2)),
        QStringLiteral(R"([pid=7 title="^a\ \\"b\\"\ \(c\)$"] move absolute position 1 2)"));
}

// Without sway's socket nothing is asked and the inner workspace answers.
TEST(SwayWorkspaceTest, withoutItsSocketTheInnerWorkspaceAnswers)
{
    class Inner final : public Workspace
    {
    public:
        std::optional<RunningApplication> frontmostApplication() override
        {
            return RunningApplication { 12, QStringLiteral("org.gnome.gedit"), QString() };
        }
        std::optional<RunningApplication> runningApplication(qint32) override { return {}; }
        QByteArray processName(qint32) override { return {}; }
        bool activate(qint32 pid) override
        {
            activated = pid;
            return true;
        }
        qint32 activated = 0;
    };
    auto inner = std::make_shared<Inner>();
    SwayWorkspace workspace(inner, QStringLiteral("/nonexistent/sway-ipc.sock"));
    EXPECT_FALSE(workspace.ask(4, {}));
    EXPECT_FALSE(workspace.windowSurface(12));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 12);
    EXPECT_TRUE(workspace.activate(12));
    EXPECT_EQ(inner->activated, 12);
}

} // namespace
} // namespace lumavert
