#include "platform/linux/WaylandConnection.h"

#include "platform/linux/DataControlPasteboard.h"
#include "platform/linux/VirtualKeyboardSynthesizer.h"
#include "tests/platform/wlroots/BareWaylandServer.h"
#include "tests/support/TestSupport.h"

#include <QSocketNotifier>

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <chrono>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// No compositor has it.
constexpr wl_interface noSuchInterface { "lumavert_no_such_global", 1, 0, nullptr, 0, nullptr };

// A global of the bare server's, bound as a plain proxy.
wl_proxy* bindTestGlobal(WaylandConnection& connection, std::uint32_t version)
{
    static const wl_interface testInterface { "lumavert_test_global", 3, 0, nullptr, 0, nullptr };
    return connection.bind<wl_proxy, wl_proxy_destroy>(testInterface, version);
}

// The session's own compositor (sway or KWin): what it offers is bound at the version asked,
// what it lacks or has only in an older version is not, and asking leaves the connection whole
// (a bind above the compositor's version would end it).
TEST(WaylandConnectionCompositor, BindsWhatTheCompositorOffersAtTheVersionAsked)
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        GTEST_SKIP() << "needs a Wayland session (scripts/sway-session, scripts/kwin-session)";
    const auto connection = WaylandConnection::connect({}, "test");
    ASSERT_NE(connection, nullptr);
    EXPECT_NE(connection->seat(), nullptr);

    struct Case
    {
        const char* name;
        const wl_interface& interface;
        std::uint32_t version;
        bool bound;
    };
    const Case cases[] = {
        { "the compositor", wl_compositor_interface, 4, true },
        { "shared memory", wl_shm_interface, 1, true },
        { "a version above the compositor's", wl_compositor_interface, 999, false },
        { "a global it lacks", noSuchInterface, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wl_proxy* proxy = connection->bind<wl_proxy, wl_proxy_destroy>(c.interface, c.version);
        EXPECT_EQ(proxy != nullptr, c.bound);
        if (proxy) {
            EXPECT_EQ(wl_proxy_get_version(proxy), c.version);
        }
    }
    EXPECT_TRUE(connection->roundtrip());
    EXPECT_FALSE(connection->failed());
}

TEST(WaylandConnectionBare, NoCompositorOrNoSeatGivesNoConnection)
{
    EXPECT_EQ(WaylandConnection::connect("lumavert-no-such-compositor", "test"), nullptr);
    test::BareWaylandServer seatless({ { "lumavert_test_global", 3 } });
    ASSERT_FALSE(seatless.socket().isEmpty());
    EXPECT_EQ(WaylandConnection::connect(seatless.socket(), "test"), nullptr);
}

// Both backends on a compositor with a seat and neither's manager.
TEST(WaylandConnectionBare, BackendsGiveNoneWithoutTheirManager)
{
    test::BareWaylandServer server({ { "wl_seat", 1 } });
    ASSERT_FALSE(server.socket().isEmpty());
    EXPECT_EQ(VirtualKeyboardSynthesizer::connect(server.socket()), nullptr);
    EXPECT_EQ(DataControlPasteboard::connect(server.socket()), nullptr);
}

TEST(WaylandConnectionBare, BindsAtTheVersionAskedUpToTheServers)
{
    test::BareWaylandServer server({ { "wl_seat", 1 }, { "lumavert_test_global", 2 } });
    const auto connection = WaylandConnection::connect(server.socket(), "test");
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(bindTestGlobal(*connection, 3), nullptr);
    wl_proxy* bound = bindTestGlobal(*connection, 2);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(wl_proxy_get_version(bound), 2u);
    EXPECT_TRUE(connection->roundtrip());
    // The seat and the one bind it allowed: the other never left the client.
    EXPECT_EQ(server.binds(), 2);
}

// A compositor that hangs holds a roundtrip up to the connection's timeout, not for ever, and
// the connection is good again once it answers.
TEST(WaylandConnectionBare, ARoundtripToAServerThatStopsAnsweringEndsAndTheConnectionLives)
{
    test::BareWaylandServer server({ { "wl_seat", 1 }, { "lumavert_test_global", 2 } });
    const auto connection = WaylandConnection::connect(server.socket(), "test", 300ms);
    ASSERT_NE(connection, nullptr);
    server.setAnswering(false);
    EXPECT_FALSE(connection->roundtrip());
    EXPECT_FALSE(connection->failed());
    EXPECT_TRUE(connection->dispatchPending());
    server.setAnswering(true);
    EXPECT_TRUE(connection->roundtrip());
    EXPECT_NE(bindTestGlobal(*connection, 1), nullptr);
    EXPECT_TRUE(connection->roundtrip());
}

// The compositor goes away under a connection that holds a bound global: its socket tells at
// once, the connection is broken for good, and it is destroyed cleanly afterwards.
TEST(WaylandConnectionBare, ADisplayThatGoesAwayBreaksTheConnectionForGood)
{
    test::BareWaylandServer server({ { "wl_seat", 1 }, { "lumavert_test_global", 2 } });
    auto connection = WaylandConnection::connect(server.socket(), "test");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(bindTestGlobal(*connection, 2), nullptr);
    ASSERT_TRUE(connection->roundtrip());
    QSocketNotifier notifier(connection->fd(), QSocketNotifier::Read);
    bool readable = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] { readable = true; });

    server.goAway();
    EXPECT_TRUE(test::spinUntil([&] { return readable; }));
    EXPECT_FALSE(connection->dispatchPending());
    EXPECT_TRUE(connection->failed());
    EXPECT_FALSE(connection->roundtrip());
    EXPECT_FALSE(connection->dispatchPending());
    EXPECT_EQ(bindTestGlobal(*connection, 1), nullptr);
    notifier.setEnabled(false);
    connection.reset();
}

} // namespace
} // namespace lumavert
