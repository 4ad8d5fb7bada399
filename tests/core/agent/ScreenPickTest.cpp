#include "core/agent/ScreenPick.h"
#include "core/agent/ScreenReminder.h"

#include "base/PrivateApps.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace lumavert;

TEST(ScreenPick, DisplaysByOverlapAndPointer)
{
    const std::vector<QRectF> displays
        = { QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 800), QRectF(2000, 0, 1000, 800) };
    struct Case
    {
        const char* name;
        std::vector<QRectF> displays;
        std::optional<QRectF> window;
        QPointF pointer;
        std::vector<int> expected;
    };
    const Case cases[] = {
        { "no displays", {}, std::nullopt, QPointF(10, 10), {} },
        { "nothing known", displays, std::nullopt, QPointF(-50, -50), { 0 } },
        { "window off every display, pointer on 2", displays, QRectF(5000, 5000, 10, 10),
            QPointF(2500, 100), { 2 } },
        { "window mostly on 1, pointer on 0", displays, QRectF(900, 0, 600, 400), QPointF(100, 100),
            { 1, 0 } },
        { "window and pointer on 1", displays, QRectF(900, 0, 600, 400), QPointF(1500, 100),
            { 1 } },
        { "window on 1, pointer nowhere", displays, QRectF(900, 0, 600, 400), QPointF(-5, -5),
            { 1 } },
        { "pointer on the shared edge belongs to the right display", displays, std::nullopt,
            QPointF(1000, 100), { 1 } },
        { "equal overlap picks the first", displays, QRectF(900, 0, 200, 100), QPointF(-5, -5),
            { 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPick::byOverlap(c.displays, c.window, c.pointer), c.expected) << c.name;
}

TEST(ScreenPick, PointerSpot)
{
    // Desktop pixels from the top left, as the window system gives them.
    const QRectF screen(0, 0, 1440, 900);
    using Spot = std::optional<std::pair<int, int>>;
    EXPECT_EQ(ScreenPick::spot(QPointF(1440, 450), screen), Spot({ 1000, 500 }));
    // A pointer at the top edge is at the top of the picture.
    EXPECT_EQ(ScreenPick::spot(QPointF(0, 0), screen), Spot({ 0, 0 }));
    EXPECT_EQ(ScreenPick::spot(QPointF(0, 900), screen), Spot({ 0, 1000 }));
    EXPECT_EQ(ScreenPick::spot(QPointF(1441, 450), screen), std::nullopt);
    EXPECT_EQ(ScreenPick::spot(QPointF(720, 901), screen), std::nullopt);
    EXPECT_EQ(ScreenPick::spot(QPointF(0, 0), QRectF(0, 0, 0, 900)), std::nullopt);
    // A second display below the first: its own top edge counts.
    EXPECT_EQ(ScreenPick::spot(QPointF(100, 1000), QRectF(0, 900, 1000, 400)), Spot({ 100, 250 }));
    EXPECT_EQ(ScreenPick::spot(QPointF(100, 900), QRectF(0, 900, 1000, 400)), Spot({ 100, 0 }));
    // Halves round away from zero.
    EXPECT_EQ(ScreenPick::spot(QPointF(1, 0.5), QRectF(0, 0, 2000, 1000)), Spot({ 1, 1 }));
}

TEST(ScreenPick, Fitting)
{
    using Size = std::pair<int, int>;
    EXPECT_EQ(ScreenPick::fitted(1200, 800, ScreenPick::maxSide), Size(1200, 800));
    EXPECT_EQ(ScreenPick::fitted(3200, 2000, ScreenPick::maxSide), Size(1600, 1000));
    EXPECT_EQ(ScreenPick::fitted(3024, 1964, ScreenPick::maxSide), Size(1600, 1039));
    EXPECT_EQ(ScreenPick::fitted(1964, 3024, ScreenPick::maxSide), Size(1039, 1600));
    EXPECT_EQ(ScreenPick::fitted(0, 0, ScreenPick::maxSide), Size(0, 0));
}

TEST(ScreenPick, LeftOutApplicationsAndWindows)
{
    const QString own = "ai.lumavert.mac";
    ASSERT_FALSE(ContextHints::privateApps().isEmpty());
    const QString secret = *ContextHints::privateApps().begin();
    EXPECT_FALSE(ScreenPick::skipsApp(std::nullopt, own));
    EXPECT_TRUE(ScreenPick::skipsApp(own, own));
    EXPECT_TRUE(ScreenPick::skipsApp(secret, own));
    EXPECT_TRUE(ScreenPick::skipsApp(QString("com.apple.SecurityAgent"), own));
    EXPECT_FALSE(ScreenPick::skipsApp(QString("org.mozilla.firefox"), own));
    // This desktop's password and authentication prompts, in the spellings ids come in.
    for (const char* agent : { "polkit-gnome-authentication-agent-1",
             "Polkit-gnome-authentication-agent-1", "org.kde.polkit-kde-authentication-agent-1",
             "lxqt-policykit-agent", "xfce-polkit.desktop", "gcr-prompter", "Gcr-prompter",
             "pinentry-gtk-2", "Pinentry-gtk-2", "pinentry-gnome3", "org.gnupg.pinentry-qt",
             "ssh-askpass", "Ssh-askpass", "ssh-askpass-gnome", "org.kde.ksshaskpass" })
        EXPECT_TRUE(ScreenPick::skipsApp(QString(agent), own)) << agent;
    for (const char* reader : { "org.gnome.TextEditor", "gcr-viewer", "org.gnome.Terminal" })
        EXPECT_FALSE(ScreenPick::skipsApp(QString(reader), own)) << reader;

    EXPECT_TRUE(ScreenPick::skipsWindow(secret, QString("Vault"), own));
    EXPECT_FALSE(ScreenPick::skipsWindow(QString("org.mozilla.firefox"), QString("News"), own));
    const QString privateTitle = "Mozilla Firefox Private Browsing";
    if (ContextHints::isPrivateWindow(privateTitle)) {
        EXPECT_TRUE(ScreenPick::skipsWindow(std::nullopt, privateTitle, own));
        EXPECT_TRUE(ScreenPick::skipsWindow(QString("org.mozilla.firefox"), privateTitle, own));
    }
    EXPECT_FALSE(ScreenPick::skipsWindow(std::nullopt, std::nullopt, own));
}

TEST(ScreenReminder, AtMostOnceADay)
{
    const ScreenReminder reminder { QString("ai.lumavert.mac.reminder-test") };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'750'000'000);
    EXPECT_TRUE(reminder.isDue(now));
    reminder.markShown(now);
    EXPECT_FALSE(reminder.isDue(now));
    EXPECT_FALSE(reminder.isDue(now.addSecs(86399)));
    EXPECT_TRUE(reminder.isDue(now.addSecs(86400)));

    // Another suite is untouched; a value that is not a date counts as none.
    EXPECT_TRUE(ScreenReminder {}.isDue(now));
    UserDefaults::suite("ai.lumavert.mac.reminder-test")->set("screenReminderLast", QString("x"));
    EXPECT_TRUE(reminder.isDue(now));
}
