#include "platform/linux/PortalScreenGrab.h"
#include "platform/linux/QtScreenGrab.h"

#include "tests/support/FakePortal.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>

namespace lumavert {
namespace {

// The portal's Screenshot: saves the test's picture as a file and answers with its URI.
class FakeScreenshot : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    test::FakePortal* portal = nullptr;
    QImage picture;
    QString file;
    uint answer = 0;
    // Never answers, as KDE's portal does without Plasma's dialogs.
    bool silent = false;
    std::atomic<int> calls { 0 };
    std::atomic<bool> interactive { true };

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& call)
    {
        ++calls;
        interactive = options.value(QStringLiteral("interactive"), true).toBool();
        const QString request = test::FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        picture.save(file, "PNG");
        if (silent)
            return QDBusObjectPath(request);
        QTimer::singleShot(0, this, [this, request] {
            portal->respond(request, answer,
                { { QStringLiteral("uri"), QUrl::fromLocalFile(file).toString() } });
        });
        return QDBusObjectPath(request);
    }
};

// A 400×200 picture of a 200×100 desktop (two image pixels per logical pixel): red on the left
// half, blue on the right.
QImage halves()
{
    QImage image(400, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 200, 200, Qt::red);
    painter.fillRect(200, 0, 200, 200, Qt::blue);
    return image;
}

TEST(PortalScreenGrabCutTest, TheBoxIsCutInTheDesktopsLogicalPixels)
{
    const QRect desktop(0, 0, 200, 100);
    const auto right = PortalScreenGrab::cut(halves(), desktop, QRect(100, 0, 100, 100), 1.0);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->size(), QSize(100, 100));
    EXPECT_EQ(right->pixelColor(2, 2), QColor(Qt::blue));
    EXPECT_EQ(right->pixelColor(97, 97), QColor(Qt::blue));

    const auto sharp = PortalScreenGrab::cut(halves(), desktop, QRect(90, 10, 20, 20), 2.0);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->size(), QSize(40, 40));
    EXPECT_EQ(sharp->pixelColor(2, 20), QColor(Qt::red));
    EXPECT_EQ(sharp->pixelColor(37, 20), QColor(Qt::blue));

    // A desktop whose origin is not at zero (a screen left of the primary one).
    const auto shifted
        = PortalScreenGrab::cut(halves(), QRect(-200, 0, 200, 100), QRect(-200, 0, 50, 50), 1.0);
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->pixelColor(25, 25), QColor(Qt::red));

    EXPECT_FALSE(PortalScreenGrab::cut(halves(), desktop, QRect(300, 0, 50, 50), 1.0));
}

TEST(QtScreenGrabTest, AWaylandSessionIsNotPermittedRatherThanBlack)
{
    QtScreenGrab wayland(true);
    EXPECT_FALSE(wayland.permitted());
    EXPECT_EQ(wayland.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
    EXPECT_TRUE(QtScreenGrab().permitted());
}

class PortalScreenGrabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        ASSERT_TRUE(folder.isValid());
        portal = std::make_unique<test::FakePortal>();
        ASSERT_TRUE(portal->registered());
        screenshot.portal = portal.get();
        screenshot.file = folder.filePath(QStringLiteral("Screenshot.png"));
        screenshot.picture = halves();
        ASSERT_TRUE(portal->serve(screenshot));
    }
    void TearDown() override
    {
        if (!portal)
            return;
        test::FakePortal::reclaim(screenshot);
        portal.reset();
    }

    QTemporaryDir folder;
    FakeScreenshot screenshot;
    std::unique_ptr<test::FakePortal> portal;
};

TEST_F(PortalScreenGrabTest, APictureOfTheDesktopIsAskedForWithoutADialogAndNotKept)
{
    PortalScreenGrab grab;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QRect box(desktop.x(), desktop.y(), desktop.width() / 4, desktop.height() / 4);
    const auto picture = grab.grab(box, 1.0);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), box.size());
    EXPECT_EQ(picture->pixelColor(1, 1), QColor(Qt::red));
    EXPECT_FALSE(screenshot.interactive.load());
    EXPECT_FALSE(QFile::exists(screenshot.file));
    EXPECT_EQ(screenshot.calls.load(), 1);
}

// A refusal holds for the run: the user is not asked again in every request, and what reads
// the screen is told it may not (so the answer can say it could not see the screen). A portal
// that is only missing for now is asked again.
TEST_F(PortalScreenGrabTest, ARefusalIsNotAskedAgainAndNoPortalGivesNoPicture)
{
    for (const uint answer : { 1u, 2u }) {
        SCOPED_TRACE(answer);
        screenshot.answer = answer;
        screenshot.calls = 0;
        PortalScreenGrab grab;
        EXPECT_TRUE(grab.permitted());
        EXPECT_EQ(grab.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
        EXPECT_FALSE(grab.permitted());
        screenshot.answer = 0;
        EXPECT_EQ(grab.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
        EXPECT_EQ(screenshot.calls.load(), 1);
    }

    PortalScreenGrab grab;
    portal->bus().unregisterObject(test::FakePortal::path);
    EXPECT_EQ(grab.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
    EXPECT_TRUE(grab.permitted());
}

// A desktop whose portal asks the user first (GNOME's) is asked only from askPermission(), so
// its question never comes in the middle of a request; its yes is remembered for later runs,
// its no holds for the run until asked again.
TEST_F(PortalScreenGrabTest, ADesktopThatAsksFirstIsAskedOnlyWhenThePermissionIsAsked)
{
    test::freshDefaults();
    const auto ask = [](PortalScreenGrab& grab) {
        std::optional<bool> answer;
        grab.askPermission([&](bool permitted) { answer = permitted; });
        EXPECT_TRUE(test::spinUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    const QRect box(0, 0, 10, 10);
    {
        PortalScreenGrab grab(QDBusConnection::sessionBus(), std::chrono::seconds(5), true);
        EXPECT_FALSE(grab.permitted());
        EXPECT_EQ(grab.grab(box, 1.0), std::nullopt);
        EXPECT_EQ(screenshot.calls.load(), 0) << "no question during a request";

        screenshot.answer = 2;
        EXPECT_FALSE(ask(grab));
        EXPECT_EQ(screenshot.calls.load(), 1);
        EXPECT_EQ(grab.grab(box, 1.0), std::nullopt);
        EXPECT_EQ(screenshot.calls.load(), 1);

        screenshot.answer = 0;
        EXPECT_TRUE(ask(grab)) << "a refusal is offered again";
        EXPECT_EQ(screenshot.calls.load(), 2);
        EXPECT_FALSE(QFile::exists(screenshot.file)) << "the question's picture is not kept";
        EXPECT_TRUE(grab.grab(box, 1.0));
        EXPECT_EQ(screenshot.calls.load(), 3);
    }
    {
        // A later run takes pictures at once; a no from the desktop is forgotten with it.
        PortalScreenGrab grab(QDBusConnection::sessionBus(), std::chrono::seconds(5), true);
        EXPECT_TRUE(grab.permitted());
        screenshot.answer = 2;
        EXPECT_EQ(grab.grab(box, 1.0), std::nullopt);
        EXPECT_FALSE(grab.permitted());
    }
    PortalScreenGrab later(QDBusConnection::sessionBus(), std::chrono::seconds(5), true);
    EXPECT_FALSE(later.permitted());
}

TEST_F(PortalScreenGrabTest, APortalThatNeverAnswersIsAskedOnceAndThenNotPermitted)
{
    screenshot.silent = true;
    PortalScreenGrab grab(QDBusConnection::sessionBus(), std::chrono::milliseconds(300));
    EXPECT_TRUE(grab.permitted());
    EXPECT_EQ(grab.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
    EXPECT_FALSE(grab.permitted());
    EXPECT_EQ(grab.grab(QRect(0, 0, 10, 10), 1.0), std::nullopt);
    EXPECT_EQ(screenshot.calls.load(), 1);
}

} // namespace
} // namespace lumavert

#include "PortalScreenGrabTest.moc"
