#include "app/shell/WaylandBackends.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using WaylandBackends::Portal;
using WaylandBackends::Session;

struct PlatformCase
{
    const char* name;
    Session session;
    QStringList arguments;
    std::optional<QByteArray> expected;
};

TEST(WaylandBackendsTest, AWaylandSessionWithXwaylandStartsTheAppAsAnX11Client)
{
    const QString wayland = QStringLiteral("wayland");
    const QString x11 = QStringLiteral("x11");
    const QString socket = QStringLiteral("wayland-0");
    const QString display = QStringLiteral(":1");
    const std::vector<PlatformCase> cases {
        { "KDE on Wayland with Xwayland", { wayland, QStringLiteral("KDE"), socket, display, {} },
            {}, QByteArray("xcb") },
        { "a Wayland socket without the session type", { {}, {}, socket, display, {} }, {},
            QByteArray("xcb") },
        { "no Xwayland", { wayland, QStringLiteral("GNOME"), socket, {}, {} }, {}, std::nullopt },
        { "an X11 session", { x11, QStringLiteral("XFCE"), {}, display, {} }, {}, std::nullopt },
        { "the user's QT_QPA_PLATFORM", { wayland, {}, socket, display, wayland }, {},
            std::nullopt },
        { "the user's -platform", { wayland, {}, socket, display, {} },
            { QStringLiteral("-platform"), wayland }, std::nullopt },
        { "the user's --platform", { wayland, {}, socket, display, {} },
            { QStringLiteral("--platform"), wayland }, std::nullopt },
        { "other arguments", { wayland, {}, socket, display, {} },
            { QStringLiteral("lumavertmac://open") }, QByteArray("xcb") },
    };
    for (const PlatformCase& platformCase : cases)
        EXPECT_EQ(WaylandBackends::qtPlatform(platformCase.session, platformCase.arguments),
            platformCase.expected)
            << platformCase.name;
}

TEST(WaylandBackendsTest, OnlyAPlasmaWaylandSessionAsksKWinForTheActiveWindow)
{
    const QString wayland = QStringLiteral("wayland");
    const QString socket = QStringLiteral("wayland-0");
    const struct
    {
        const char* name;
        Session session;
        bool kwin;
    } cases[] {
        { "Plasma on Wayland", { wayland, QStringLiteral("KDE"), socket, {}, {} }, true },
        { "a desktop list naming KDE", { wayland, QStringLiteral("ubuntu:kde"), socket, {}, {} },
            true },
        { "Plasma on X11",
            { QStringLiteral("x11"), QStringLiteral("KDE"), {}, QStringLiteral(":0"), {} }, false },
        { "a name that only holds KDE", { wayland, QStringLiteral("KDEish"), socket, {}, {} },
            false },
        { "sway", { wayland, QStringLiteral("sway"), socket, {}, {} }, false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(WaylandBackends::isKWin(row.session), row.kwin) << row.name;
}

// GNOME's portal asks the user before a first picture; the others answer at once.
TEST(WaylandBackendsTest, OnlyGnomeOnWaylandAsksBeforeTheFirstScreenshot)
{
    const QString wayland = QStringLiteral("wayland");
    const QString socket = QStringLiteral("wayland-0");
    const struct
    {
        const char* name;
        Session session;
        bool asks;
    } cases[] {
        { "GNOME", { wayland, QStringLiteral("GNOME"), socket, {}, {} }, true },
        { "Ubuntu's GNOME", { wayland, QStringLiteral("ubuntu:GNOME"), socket, {}, {} }, true },
        { "GNOME on X11",
            { QStringLiteral("x11"), QStringLiteral("GNOME"), {}, QStringLiteral(":0"), {} },
            false },
        { "Plasma", { wayland, QStringLiteral("KDE"), socket, {}, {} }, false },
        { "sway", { wayland, QStringLiteral("sway"), socket, {}, {} }, false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(WaylandBackends::screenshotsAskFirst(row.session), row.asks) << row.name;
}

TEST(WaylandBackendsTest, ThePortalServesWaylandSessionsOnlyWhereItHasTheInterface)
{
    using WaylandBackends::KeyTap;
    using WaylandBackends::ScreenSource;
    const Session wayland { QStringLiteral("wayland"), QStringLiteral("KDE"),
        QStringLiteral("wayland-0"), QStringLiteral(":1"), {} };
    const Session x11 { QStringLiteral("x11"), QStringLiteral("KDE"), {}, QStringLiteral(":0"),
        {} };
    const Portal kde { 1u, 2u, std::nullopt };
    const Portal gnome { std::nullopt, 2u, std::nullopt };
    const Portal none {};

    // The portal first; the keyboard devices only where it has no shortcuts and the user agreed.
    EXPECT_EQ(WaylandBackends::keyTapFor(wayland, kde, false), KeyTap::portalShortcuts);
    EXPECT_EQ(WaylandBackends::keyTapFor(wayland, kde, true), KeyTap::portalShortcuts);
    EXPECT_EQ(WaylandBackends::keyTapFor(wayland, gnome, false), KeyTap::x11);
    EXPECT_EQ(WaylandBackends::keyTapFor(wayland, gnome, true), KeyTap::keyboardDevices);
    EXPECT_EQ(WaylandBackends::keyTapFor(x11, kde, true), KeyTap::x11);

    EXPECT_EQ(WaylandBackends::screenSourceFor(wayland, gnome), ScreenSource::portalScreenshot);
    EXPECT_EQ(WaylandBackends::screenSourceFor(wayland, none), ScreenSource::none);
    EXPECT_EQ(WaylandBackends::screenSourceFor(x11, kde), ScreenSource::x11);
}

TEST(WaylandBackendsTest, OnlyWhereNoTapHearsOtherWindowsDoesTheToggleStandIn)
{
    using WaylandBackends::KeyTap;
    const Session wayland { QStringLiteral("wayland"), QStringLiteral("sway"),
        QStringLiteral("wayland-1"), QStringLiteral(":1"), {} };
    const Session x11 { QStringLiteral("x11"), QStringLiteral("XFCE"), {}, QStringLiteral(":0"),
        {} };
    struct Case
    {
        const char* name;
        Session session;
        KeyTap tap;
        bool devicesReadable;
        bool needsShortcut;
    };
    const Case cases[] = {
        { "X11 keys on an X11 desktop", x11, KeyTap::x11, false, false },
        { "X11 keys under Xwayland", wayland, KeyTap::x11, true, true },
        { "the portal's shortcuts", wayland, KeyTap::portalShortcuts, false, false },
        { "the devices, readable", wayland, KeyTap::keyboardDevices, true, false },
        { "the devices, outside the input group", wayland, KeyTap::keyboardDevices, false, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaylandBackends::talkKeyNeedsShortcut(c.session, c.tap, c.devicesReadable),
            c.needsShortcut)
            << c.name;
}

TEST(WaylandBackendsTest, KeysAndTheClipboardReachWaylandWindowsWhereTheDesktopLetsThem)
{
    using WaylandBackends::Clipboard;
    using WaylandBackends::KeySender;
    const Session wayland { QStringLiteral("wayland"), QStringLiteral("GNOME"),
        QStringLiteral("wayland-0"), QStringLiteral(":1"), {} };
    const Session x11 { QStringLiteral("x11"), QStringLiteral("KDE"), {}, QStringLiteral(":0"),
        {} };
    const Portal remote { std::nullopt, 2u, 1u };
    const Portal wlr { std::nullopt, 2u, std::nullopt };

    // The portal first; then a wlroots compositor's virtual keyboard; XTest only for X11.
    EXPECT_EQ(
        WaylandBackends::keySenderFor(wayland, remote, false), KeySender::portalRemoteDesktop);
    EXPECT_EQ(WaylandBackends::keySenderFor(wayland, remote, true), KeySender::portalRemoteDesktop);
    EXPECT_EQ(WaylandBackends::keySenderFor(wayland, wlr, true), KeySender::virtualKeyboard);
    EXPECT_EQ(WaylandBackends::keySenderFor(wayland, wlr, false), KeySender::xtest);
    EXPECT_EQ(WaylandBackends::keySenderFor(x11, remote, true), KeySender::xtest);
    EXPECT_EQ(WaylandBackends::keySenderFor(x11, wlr, true), KeySender::xtest);

    EXPECT_EQ(WaylandBackends::clipboardFor(wayland, true), Clipboard::dataControl);
    EXPECT_EQ(WaylandBackends::clipboardFor(wayland, false), Clipboard::ownOnly);
    EXPECT_EQ(WaylandBackends::clipboardFor(x11, true), Clipboard::x11);
}

} // namespace
} // namespace lumavert
