#include "app/ask/ScreenCapture.h"

#include "platform/fake/FakeScreenGrab.h"
#include "platform/fake/FakeWorkspace.h"

#include <QImage>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Client = Workspace::ClientWindow;
using Display = ScreenCapture::Display;

const QString ownID = QStringLiteral("ai.lumavert.mac");
constexpr qint32 ownPID = 4242;

Client window(qint32 pid, const QString& id, const QString& title, const QRectF& frame,
    QStringList classes = {})
{
    return Client { pid, id, std::move(classes), title, frame };
}

Display display(const QRectF& frame, double scale = 1)
{
    return Display { frame, frame, scale };
}

TEST(ScreenCaptureTest, hidesOwnPrivateAndPromptWindowsOnly)
{
    struct Case
    {
        const char* name;
        Client client;
        bool hidden;
    };
    const QRectF frame(10, 10, 100, 100);
    const Case cases[] = {
        { "ordinary editor", window(7, "org.gnome.TextEditor", "notes.txt", frame), false },
        { "no name at all", window(0, "", "", frame), false },
        { "this process", window(ownPID, "python3", "Ask", frame), true },
        { "own bundle id", window(8, ownID, "", frame), true },
        { "password manager", window(9, "org.keepassxc.KeePassXC", "Passwords.kdbx", frame), true },
        { "password manager by its class only",
            window(9, "unknown", "Passwords.kdbx", frame, { "keepassxc", "KeePassXC" }), true },
        { "keyring prompt", window(10, "gcr-prompter", "Unlock Keyring", frame), true },
        { "polkit agent by class",
            window(11, "", "Authenticate", frame, { "polkit-gnome-authentication-agent-1" }),
            true },
        { "incognito window", window(12, "google-chrome", "New Tab - INCOGNITO", frame), true },
        { "private browsing", window(13, "firefox", "Mozilla Firefox Private Browsing", frame),
            true },
    };
    for (const Case& c : cases) {
        const auto frames = ScreenCapture::hiddenFrames({ c.client }, ownID, ownPID);
        EXPECT_EQ(frames.size(), c.hidden ? 1u : 0u) << c.name;
    }
}

// A white screen with windows listed bottom to top.
class ScreenCaptureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grab = std::make_shared<FakeScreenGrab>();
        workspace = std::make_shared<FakeWorkspace>();
        workspace->clients = std::vector<Client> {};
    }

    ScreenCapture capture() { return ScreenCapture({ grab, workspace, ownID, ownPID }); }

    static QImage decoded(const ScreenCapture::Shot& shot)
    {
        return QImage::fromData(shot.image.data, "JPEG");
    }

    static bool isDark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 40; }
    static bool isLight(const QImage& image, int x, int y)
    {
        return qGray(image.pixel(x, y)) > 215;
    }

    std::shared_ptr<FakeScreenGrab> grab;
    std::shared_ptr<FakeWorkspace> workspace;
};

TEST_F(ScreenCaptureFixture, blacksOutHiddenWindowsAndNothingElse)
{
    workspace->clients = std::vector<Client> {
        window(7, "org.gnome.TextEditor", "notes.txt", QRectF(0, 0, 400, 300)),
        window(9, "org.keepassxc.KeePassXC", "Passwords.kdbx", QRectF(500, 100, 200, 150)),
    };
    // An override-redirect mark of this process, which no window manager lists.
    const std::vector<QRectF> own { QRectF(100, 600, 50, 20) };
    const auto taken
        = capture().capture({ display(QRectF(0, 0, 1000, 800)) }, QPointF(10, 10), 7, own);
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->shots.size(), 1u);
    EXPECT_EQ(taken->shots[0].image.mimeType, QStringLiteral("image/jpeg"));
    const QImage image = decoded(taken->shots[0]);
    ASSERT_EQ(image.size(), QSize(1000, 800));
    // The password manager's corners and middle.
    for (const QPoint p : { QPoint(501, 101), QPoint(698, 248), QPoint(600, 175) })
        EXPECT_TRUE(isDark(image, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_TRUE(isDark(image, 125, 610));
    // The editor and the desktop around both.
    for (const QPoint p :
        { QPoint(200, 150), QPoint(490, 175), QPoint(710, 175), QPoint(600, 260), QPoint(90, 610) })
        EXPECT_TRUE(isLight(image, p.x(), p.y())) << p.x() << "," << p.y();
}

TEST_F(ScreenCaptureFixture, blacksOutAPasswordManagersMenusAndPopUps)
{
    workspace->clients = std::vector<Client> {
        window(7, "org.gnome.TextEditor", "notes.txt", QRectF(0, 0, 600, 500)),
        window(9, "org.keepassxc.KeePassXC", "Passwords.kdbx", QRectF(700, 0, 200, 150)),
    };
    // No window manager lists these: the manager's menu over the editor, a pop-up of a vault
    // with no window of its own (known by its process only), the same by its class names, and
    // the editor's own menu.
    workspace->add({ 11, QStringLiteral("com.bitwarden.desktop"), QStringLiteral("Bitwarden") });
    workspace->unmanaged = {
        window(9, {}, {}, QRectF(100, 100, 120, 80)),
        window(11, {}, {}, QRectF(300, 100, 120, 80)),
        window(0, {}, {}, QRectF(100, 300, 120, 80), { "keepassxc", "KeePassXC" }),
        window(7, {}, {}, QRectF(300, 300, 120, 80), { "gnome-text-editor" }),
    };
    const auto taken
        = capture().capture({ display(QRectF(0, 0, 1000, 800)) }, QPointF(10, 10), 7, {});
    ASSERT_TRUE(taken);
    const QImage image = decoded(taken->shots[0]);
    for (const QPoint p : { QPoint(160, 140), QPoint(360, 140), QPoint(160, 340) })
        EXPECT_TRUE(isDark(image, p.x(), p.y())) << p.x() << "," << p.y();
    EXPECT_TRUE(isLight(image, 360, 340)) << "the editor's own menu shows";
    EXPECT_TRUE(isLight(image, 50, 50));
}

TEST_F(ScreenCaptureFixture, masksBeforeScalingDown)
{
    workspace->clients = std::vector<Client> {
        window(9, "com.bitwarden.desktop", "Vault", QRectF(1280, 0, 1280, 1440)),
    };
    const auto taken
        = capture().capture({ display(QRectF(0, 0, 2560, 1440), 2) }, QPointF(5, 5), {}, {});
    ASSERT_TRUE(taken);
    const QImage image = decoded(taken->shots[0]);
    ASSERT_EQ(image.size(), QSize(1600, 900));
    EXPECT_TRUE(isLight(image, 790, 450));
    EXPECT_TRUE(isDark(image, 810, 450));
    EXPECT_TRUE(isDark(image, 1599, 0));
}

TEST_F(ScreenCaptureFixture, takesNothingWithoutTheWindowManagersList)
{
    workspace->clients.reset();
    EXPECT_FALSE(capture().capture({ display(QRectF(0, 0, 800, 600)) }, QPointF(), 7, {}));
    EXPECT_TRUE(grab->calls().empty());
}

TEST_F(ScreenCaptureFixture, takesNothingWhenTheScreenMayNotBeRead)
{
    grab->allowed = false;
    EXPECT_FALSE(capture().capture({ display(QRectF(0, 0, 800, 600)) }, QPointF(), 7, {}));
    grab->allowed = true;
    grab->fails = true;
    EXPECT_FALSE(capture().capture({ display(QRectF(0, 0, 800, 600)) }, QPointF(), 7, {}));
}

TEST_F(ScreenCaptureFixture, sizesShotsToTheLongestSide)
{
    struct Case
    {
        QSizeF points;
        double scale;
        QSize pixels;
    };
    const Case cases[] = {
        { { 2560, 1440 }, 2, { 1600, 900 } },
        { { 1440, 900 }, 1, { 1440, 900 } },
        { { 1280, 800 }, 2, { 1600, 1000 } },
        { { 1470, 956 }, 2, { 1600, 1041 } },
        { { 1512, 982 }, 2, { 1600, 1039 } },
    };
    for (const Case& c : cases) {
        const auto taken = capture().capture(
            { display(QRectF(QPointF(0, 0), c.points), c.scale) }, QPointF(1, 1), {}, {});
        ASSERT_TRUE(taken);
        EXPECT_EQ(decoded(taken->shots[0]).size(), c.pixels) << c.points.width();
    }
}

TEST_F(ScreenCaptureFixture, takesTheWindowsDisplayThenThePointers)
{
    const std::vector<Display> two { display(QRectF(0, 0, 1000, 800)),
        display(QRectF(1000, 0, 1000, 800)) };
    workspace->clients = std::vector<Client> {
        window(7, "org.gnome.TextEditor", "a", QRectF(100, 100, 300, 200)),
        window(8, "org.gnome.Nautilus", "b", QRectF(1200, 100, 300, 200)),
    };
    const auto both = capture().capture(two, QPointF(1500, 400), 7, {});
    ASSERT_TRUE(both);
    ASSERT_EQ(both->shots.size(), 2u);
    EXPECT_EQ(both->shots[0].frame, two[0].frame);
    EXPECT_EQ(both->shots[1].frame, two[1].frame);
    EXPECT_EQ(both->pointer, (AgentRequest::Spot { 2, 500, 500 }));

    const auto one = capture().capture(two, QPointF(1500, 400), 8, {});
    ASSERT_TRUE(one);
    ASSERT_EQ(one->shots.size(), 1u);
    EXPECT_EQ(one->shots[0].frame, two[1].frame);
    EXPECT_EQ(one->pointer, (AgentRequest::Spot { 1, 500, 500 }));

    // No application and the pointer on no display: the first display, no spot.
    const auto first = capture().capture(two, QPointF(-50, -50), {}, {});
    ASSERT_TRUE(first);
    ASSERT_EQ(first->shots.size(), 1u);
    EXPECT_EQ(first->shots[0].frame, two[0].frame);
    EXPECT_FALSE(first->pointer);
}

TEST(ScreenCaptureTest, overlaysAreNeverSharedWhileAMeetingIsRecorded)
{
    EXPECT_TRUE(ScreenCapture::overlaySharingAllowed(false, true));
    EXPECT_FALSE(ScreenCapture::overlaySharingAllowed(false, false));
    EXPECT_FALSE(ScreenCapture::overlaySharingAllowed(true, true));
}

} // namespace
} // namespace lumavert
