#include "app/ask/ScreenCapture.h"

#include "platform/linux/QtScreenGrab.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The share of the sampled pixels of `box` (in image pixels) that are nearly black.
double darkShare(const QImage& image, const QRect& box)
{
    int dark = 0;
    int seen = 0;
    const QRect inside = box.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); y += 4) {
        for (int x = inside.left(); x <= inside.right(); x += 4) {
            ++seen;
            dark += qGray(image.pixel(x, y)) < 24 ? 1 : 0;
        }
    }
    return seen ? double(dark) / seen : 0;
}

QRect scaled(const QRectF& frame, double by)
{
    return QRectF(frame.topLeft() * by, frame.size() * by).toAlignedRect().adjusted(2, 2, -2, -2);
}

// A real password manager and a GTK window under openbox: the picture sent with a question
// shows the GTK window and nothing of the password manager.
TEST(ScreenCaptureDesktopTest, aPasswordManagersWindowIsBlackInTheGrab)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField field(test::DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());

    QProcess keepass;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    keepass.setProcessEnvironment(environment);
    keepass.start(QStringLiteral("keepassxc"), QStringList {});
    ASSERT_TRUE(keepass.waitForStarted(10000)) << "keepassxc is installed by scripts/setup";
    auto workspace = std::make_shared<X11Workspace>();
    const auto pid = qint32(keepass.processId());
    std::optional<Workspace::ClientWindow> vault;
    std::optional<Workspace::ClientWindow> gtk;
    QtScreenGrab raw;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Until the password manager has drawn its window, there is nothing to hide.
    ASSERT_TRUE(test::spinUntil(
        [&] {
            vault.reset();
            gtk.reset();
            for (const auto& window :
                workspace->clientWindows().value_or(std::vector<Workspace::ClientWindow> {})) {
                if (window.processIdentifier == pid)
                    vault = window;
                if (window.processIdentifier == qint32(field.pid()))
                    gtk = window;
            }
            if (!vault || !gtk)
                return false;
            const auto picture = raw.grab(screen, 1);
            return picture && darkShare(*picture, scaled(vault->frame, 1)) < 0.5;
        },
        30000))
        << "keepassxc never showed a window";
    // Beside the password manager, where nothing covers it.
    QProcess::execute(QStringLiteral("xdotool"),
        { QStringLiteral("windowmove"), QStringLiteral("--sync"), field.window(),
            QString::number(vault->frame.right() + 40), QStringLiteral("100") });
    ASSERT_TRUE(test::spinUntil([&] {
        for (const auto& window :
            workspace->clientWindows().value_or(std::vector<Workspace::ClientWindow> {}))
            if (window.processIdentifier == qint32(field.pid()))
                gtk = window;
        return !gtk->frame.intersects(vault->frame);
    }));
    // A moved window is black where it lands until its toolkit has drawn it there again.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto picture = raw.grab(screen, 1);
        return picture && darkShare(*picture, scaled(gtk->frame, 1)) < 0.5;
    }));
    ASSERT_TRUE(vault->classNames.contains(QStringLiteral("keepassxc"), Qt::CaseInsensitive))
        << vault->classNames.join(u',').toStdString();

    ScreenCapture capture({ std::make_shared<QtScreenGrab>(), workspace,
        QStringLiteral("ai.lumavert.mac"), qint32(QCoreApplication::applicationPid()) });
    const auto taken = capture.capture(qint32(field.pid()));
    ASSERT_TRUE(taken);
    ASSERT_FALSE(taken->shots.empty());
    const QImage image = QImage::fromData(taken->shots[0].image.data, "JPEG");
    ASSERT_FALSE(image.isNull());
    const double by = image.width() / taken->shots[0].frame.width();
    EXPECT_GT(darkShare(image, scaled(vault->frame, by)), 0.99);
    // The GTK window stays.
    EXPECT_LT(darkShare(image, scaled(gtk->frame, by)), 0.5);

    keepass.terminate();
    if (!keepass.waitForFinished(5000))
        keepass.kill();
}

} // namespace
} // namespace lumavert
