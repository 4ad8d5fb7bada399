#include "app/context/WindowNames.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Fragment = ContextHints::WindowFragment;
using Frame = WindowTree::Frame;

// A window built node by node; every element is named by its path.
class FakeTree final : public WindowTree
{
public:
    struct Node
    {
        Attributes attributes;
        QString parent;
    };

    QString add(const QString& path, const QString& parent, Attributes attributes)
    {
        nodes[path] = { std::move(attributes), parent };
        if (!parent.isEmpty())
            nodes[parent].attributes.children.append(element(path));
        return path;
    }
    static Element element(const QString& path) { return { QStringLiteral("app"), path }; }

    std::optional<Element> application(qint32, Timeout) override
    {
        ++applicationCalls;
        if (held)
            held->wait();
        return Element { QStringLiteral("app"), QStringLiteral("/app") };
    }
    std::optional<Element> focusedWindow(const Element&, Timeout) override
    {
        return window.isEmpty() ? std::nullopt : std::optional(element(window));
    }
    std::optional<Element> focusedElement(const Element&, Timeout) override
    {
        return focus.isEmpty() ? std::nullopt : std::optional(element(focus));
    }
    std::optional<Element> parent(const Element& e, Timeout) override
    {
        const auto found = nodes.find(e.path);
        if (found == nodes.end() || found->second.parent.isEmpty())
            return std::nullopt;
        return element(found->second.parent);
    }
    std::optional<Attributes> attributes(const Element& e, Timeout) override
    {
        if (clock && msPerCall > 0)
            clock->advance(std::chrono::milliseconds(msPerCall));
        const auto found = nodes.find(e.path);
        if (found == nodes.end())
            return std::nullopt;
        return found->second.attributes;
    }

    void watchFocus(qint32 pid) override { watchedPid = pid; }
    // Told only while a process is watched, as the bus does.
    void focusMoved()
    {
        if (watchedPid != 0)
            emit focusChanged();
    }

    std::map<QString, Node> nodes;
    qint32 watchedPid = 0;
    QString window = QStringLiteral("/w");
    QString focus;
    FakeClock* clock = nullptr;
    int msPerCall = 0;
    std::atomic<int> applicationCalls { 0 };
    // Holds every read at its first question while set.
    test::Gate* held = nullptr;
};

using Role = Accessibility::Role;

WindowTree::Attributes node(Role role, std::optional<QString> value = {},
    std::optional<QString> title = {}, std::optional<QString> description = {},
    std::optional<Frame> frame = {})
{
    WindowTree::Attributes a;
    a.role = role;
    a.value = std::move(value);
    a.title = std::move(title);
    a.description = std::move(description);
    a.frame = frame;
    return a;
}

constexpr qint32 mailPid = 4242;

} // namespace
} // namespace lumavert

namespace lumavert::ContextHints {
void PrintTo(const WindowFragment& fragment, std::ostream* out)
{
    *out << (fragment.who ? "who:" : "") << fragment.text.toStdString();
}
void PrintTo(const WindowHints& hints, std::ostream* out)
{
    *out << "who " << hints.who.join('|').toStdString() << " other "
         << hints.other.join('|').toStdString();
}
} // namespace lumavert::ContextHints

namespace lumavert {
namespace {

class WindowNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workspace->add({ mailPid, QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail") });
        tree->add(QStringLiteral("/w"), {},
            node(Role::window, {}, QStringLiteral("Inbox — Mail"), {}, Frame { 0, 0, 1000, 800 }));
    }
    WindowNames::Dependencies dependencies()
    {
        WindowNames::Dependencies d;
        d.tree = tree;
        d.workspace = workspace;
        d.defaults = defaults;
        d.clock = &clock;
        d.ownPid = 1;
        d.namesFromWindow = [](const std::vector<Fragment>& fragments) {
            WindowNames::Names names;
            for (const Fragment& f : fragments)
                (f.who ? names.who : names.other) << f.text;
            return names;
        };
        return d;
    }
    // Schedules at once and waits for the worker.
    bool readNow(WindowNames& names, qint32 pid)
    {
        QSignalSpy stored(&names, &WindowNames::stored);
        names.schedule(pid, 0ms);
        clock.advance(0ms);
        // A bound for a slow machine (a sanitizer's build under load), not a figure.
        return test::spinUntil([&] { return stored.size() > 0; }, 30000);
    }

    std::shared_ptr<FakeTree> tree = std::make_shared<FakeTree>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
};

TEST_F(WindowNamesTest, AroundTheFocusedFieldOfAMailWindow)
{
    tree->add("/w/header", "/w", node(Role::other, {}, {}, {}, Frame { 200, 0, 800, 200 }));
    tree->add("/w/header/to", "/w/header",
        node(Role::textField, "Anna Berg", "To:", {}, Frame { 200, 40, 600, 20 }));
    tree->add("/w/header/subject", "/w/header",
        node(Role::textField, "Lunch", {}, " Subject ", Frame { 200, 80, 600, 20 }));
    tree->add("/w/header/heading", "/w/header",
        node(Role::heading, "Quarterly plans", "Joanna Ruiz", {}, Frame { 200, 120, 600, 30 }));
    tree->add("/w/header/mail", "/w/header",
        node(Role::staticText, "write to bob@example.org", {}, {}, Frame { 200, 160, 600, 20 }));
    tree->add("/w/header/again", "/w/header",
        node(Role::staticText, "Lunch", "Lunch", "Lunch", Frame { 200, 170, 600, 20 }));
    tree->add("/w/header/secret", "/w/header",
        node(Role::textField, "hunter2", "Password", {}, Frame { 200, 180, 600, 20 }));
    tree->nodes["/w/header/secret"].attributes.role = Role::passwordText;
    tree->add("/w/header/tools", "/w/header", node(Role::toolbar, {}, "Dave Tools"));
    tree->add("/w/header/tools/button", "/w/header/tools", node(Role::button, {}, "Erin"));
    tree->add("/w/sidebar", "/w", node(Role::other, {}, "Folders", {}, Frame { 0, 0, 150, 800 }));
    tree->add("/w/sidebar/item", "/w/sidebar",
        node(Role::staticText, "Carla", {}, {}, Frame { 0, 100, 150, 20 }));
    tree->add("/w/body", "/w",
        node(Role::textArea, "Hi Anna, see you", {}, {}, Frame { 200, 300, 800, 400 }));
    tree->add("/w/body/inner", "/w/body", node(Role::staticText, "Inside the field"));
    tree->add("/w/footer", "/w",
        node(Role::staticText, "Sent from Frank's phone", {}, {}, Frame { 200, 750, 800, 20 }));
    tree->focus = "/w/body";

    WindowNames names(dependencies());
    const auto read = names.read(mailPid);
    EXPECT_EQ(read.title, QStringLiteral("Inbox — Mail"));
    // Nearest the middle of the field (y 500) first; the field's own subtree, the password,
    // the toolbar and the sidebar give nothing; "Lunch" comes once; a field's label is a text
    // of its own, not marked.
    const std::vector<Fragment> expected {
        { "Sent from Frank's phone", false },
        { "write to bob@example.org", true },
        { "Quarterly plans", true },
        { "Joanna Ruiz", true },
        { "Lunch", true },
        { " Subject ", false },
        { "Anna Berg", true },
        { "To:", false },
    };
    EXPECT_EQ(read.fragments, expected);
}

TEST_F(WindowNamesTest, AMissingFocusTheWindowOrAWebAreaIsWalkedWhole)
{
    tree->add("/w/web", "/w", node(Role::webArea, {}, "Page", {}, Frame { 0, 0, 1000, 800 }));
    tree->add("/w/web/p", "/w/web",
        node(Role::staticText, "Greta Holm", {}, {}, Frame { 200, 100, 500, 20 }));
    for (const char* focus : { "", "/w", "/w/web" }) {
        tree->focus = QString::fromUtf8(focus);
        WindowNames names(dependencies());
        const auto read = names.read(mailPid);
        QStringList texts;
        for (const Fragment& f : read.fragments)
            texts << f.text;
        EXPECT_TRUE(texts.contains(QStringLiteral("Greta Holm"))) << focus;
    }
}

TEST_F(WindowNamesTest, ReadsStopAtTheirBudgets)
{
    // Elements: 2000 small texts, of which 1500 are looked at.
    {
        FakeTree big;
        auto local = std::make_shared<FakeTree>();
        local->add("/w", {}, node(Role::window, {}, "Big", {}, Frame { 0, 0, 1000, 800 }));
        for (int i = 0; i < 2000; ++i)
            local->add(QStringLiteral("/w/%1").arg(i), "/w",
                node(Role::staticText, QStringLiteral("t%1").arg(i)));
        auto d = dependencies();
        d.tree = local;
        WindowNames names(d);
        EXPECT_EQ(names.read(mailPid).elements, WindowNames::elementBudget);
    }
    // Characters: a long value is cut to 4000, and reading stops once 30000 are kept.
    {
        auto local = std::make_shared<FakeTree>();
        local->add("/w", {}, node(Role::window, {}, {}, {}, Frame { 0, 0, 1000, 800 }));
        for (int i = 0; i < 10; ++i)
            local->add(QStringLiteral("/w/%1").arg(i), "/w",
                node(Role::staticText, QString(10000, QChar(u'a' + i))));
        auto d = dependencies();
        d.tree = local;
        WindowNames names(d);
        const auto read = names.read(mailPid);
        ASSERT_EQ(read.fragments.size(), 8u);
        for (const Fragment& f : read.fragments)
            EXPECT_EQ(f.text.size(), WindowNames::keptTextLimit);
    }
    // Time: every element answers in 50 ms; the walk ends at 0.3 s.
    {
        for (int i = 0; i < 20; ++i)
            tree->add(QStringLiteral("/w/%1").arg(i), "/w",
                node(Role::staticText, QStringLiteral("t%1").arg(i)));
        tree->clock = &clock;
        tree->msPerCall = 50;
        WindowNames names(dependencies());
        const auto read = names.read(mailPid);
        EXPECT_LT(read.elements, 8);
        EXPECT_GE(read.milliseconds, 300);
    }
}

TEST_F(WindowNamesTest, OnlyAFullHeightNarrowPanelAtAnEdgeIsASidebar)
{
    struct Case
    {
        const char* what;
        Frame window;
        Frame element;
        bool read;
    };
    const Case cases[] = {
        { "left edge", { 0, 0, 1000, 800 }, { 50, 0, 300, 500 }, false },
        { "right edge", { 0, 0, 1000, 800 }, { 700, 0, 250, 700 }, false },
        { "window not at the origin", { 500, 300, 1000, 800 }, { 510, 300, 200, 800 }, false },
        { "wide", { 0, 0, 1000, 800 }, { 0, 0, 400, 800 }, true },
        { "short", { 0, 0, 1000, 800 }, { 0, 0, 200, 400 }, true },
        { "in the middle", { 0, 0, 1000, 800 }, { 400, 0, 200, 800 }, true },
        { "window size unknown", { 0, 0, 0, 0 }, { 0, 0, 200, 800 }, true },
    };
    for (const Case& c : cases) {
        auto local = std::make_shared<FakeTree>();
        local->add("/w", {}, node(Role::window, {}, {}, {}, c.window));
        local->add("/w/side", "/w", node(Role::other, "Hanna Side", {}, {}, c.element));
        auto d = dependencies();
        d.tree = local;
        WindowNames names(d);
        EXPECT_EQ(names.read(mailPid).fragments.size(), c.read ? 1u : 0u) << c.what;
    }
}

TEST_F(WindowNamesTest, PrivateProgramsAreNeverRead)
{
    struct Case
    {
        qint32 pid;
        const char* id;
        bool readable;
    };
    const Case cases[] = {
        { 1, "org.gnome.Evolution", false }, // this process
        { 10, "", false },
        { 11, "org.keepassxc.keepassxc", false },
        { 12, "com.bitwarden.desktop", false },
        // Named by their window class, their desktop file or their GTK application id.
        { 16, "KeePassXC", false },
        { 17, "KeePass2", false },
        { 18, "Bitwarden", false },
        { 19, "org.gnome.seahorse.Application", false },
        { 20, "Seahorse", false },
        { 21, "Electrum", false },
        { 22, "Gnome-control-center", false },
        { 23, "org.gnome.Settings", false },
        { 24, "Xfce4-settings-manager", false },
        { 25, "systemsettings.desktop", false },
        { 13, "net.kovidgoyal.kitty", false },
        { 14, "ai.lumavert.other", false },
        { 15, "org.gnome.Evolution", true },
    };
    WindowNames names(dependencies());
    for (const Case& c : cases) {
        EXPECT_EQ(
            names.isReadable(Workspace::RunningApplication { c.pid, QString::fromUtf8(c.id), {} }),
            c.readable)
            << c.id;
    }
    EXPECT_FALSE(names.isReadable(std::nullopt));

    // A read asked for by the gatherer is checked too: a password manager is not even looked at.
    workspace->add({ 77, QStringLiteral("org.keepassxc.keepassxc"), QStringLiteral("KeePassXC") });
    names.schedule(77, 0ms);
    clock.advance(0ms);
    QCoreApplication::processEvents();
    // The queue runs in order: once the next read is stored, the first has been dropped.
    ASSERT_TRUE(readNow(names, mailPid));
    EXPECT_EQ(tree->applicationCalls.load(), 1);
    EXPECT_FALSE(names.cached(77, QStringLiteral("Inbox — Mail")));
}

TEST_F(WindowNamesTest, APasswordFieldWithTheFocusStopsTheRead)
{
    tree->add(
        "/w/name", "/w", node(Role::textField, "Ida Lund", {}, {}, Frame { 0, 100, 500, 20 }));
    tree->add(
        "/w/password", "/w", node(Role::textField, {}, "Password", {}, Frame { 0, 200, 500, 20 }));
    tree->nodes["/w/password"].attributes.role = Role::passwordText;
    tree->focus = "/w/password";
    WindowNames names(dependencies());
    const auto read = names.read(mailPid);
    EXPECT_FALSE(read.title);
    EXPECT_TRUE(read.fragments.empty());
}

TEST_F(WindowNamesTest, TheCacheAnswersForTheSameTitleForTenMinutes)
{
    tree->add(
        "/w/heading", "/w", node(Role::heading, {}, "Jonas Berg", {}, Frame { 0, 0, 500, 20 }));
    WindowNames names(dependencies());
    ASSERT_TRUE(readNow(names, mailPid));
    // Without a focused element the whole window is read, its own title too.
    const WindowNames::Names expected { { QStringLiteral("Jonas Berg") },
        { QStringLiteral("Inbox — Mail") } };
    EXPECT_EQ(names.cached(mailPid, QStringLiteral("Inbox — Mail")), expected);
    EXPECT_FALSE(names.cached(mailPid, QStringLiteral("Drafts — Mail")));
    EXPECT_FALSE(names.cached(mailPid + 1, QStringLiteral("Inbox — Mail")));
    clock.advance(599s);
    EXPECT_EQ(names.cached(mailPid, QStringLiteral("Inbox — Mail")), expected);
    clock.advance(1s);
    EXPECT_FALSE(names.cached(mailPid, QStringLiteral("Inbox — Mail")));
}

TEST_F(WindowNamesTest, TheTwentyFirstProcessEvictsTheOldestEntry)
{
    WindowNames names(dependencies());
    for (qint32 pid = 100; pid < 121; ++pid) {
        workspace->add({ pid, QStringLiteral("org.example.App"), {} });
        ASSERT_TRUE(readNow(names, pid));
        clock.advance(1s);
    }
    EXPECT_FALSE(names.cached(100, QStringLiteral("Inbox — Mail")));
    for (qint32 pid = 101; pid < 121; ++pid)
        EXPECT_TRUE(names.cached(pid, QStringLiteral("Inbox — Mail"))) << pid;
}

TEST_F(WindowNamesTest, PrivateWindowsStoreEmptyLists)
{
    tree->nodes["/w"].attributes.title = QStringLiteral("Private Browsing — Mozilla Firefox");
    tree->add("/w/heading", "/w", node(Role::heading, {}, "Karl Ek"));
    WindowNames names(dependencies());
    ASSERT_TRUE(readNow(names, mailPid));
    EXPECT_EQ(names.cached(mailPid, QStringLiteral("Private Browsing — Mozilla Firefox")),
        WindowNames::Names {});
}

TEST_F(WindowNamesTest, AStoredReadIsToldOnTheObjectsOwnThread)
{
    // The read runs on the queue's thread; a listener on the object's thread must not be
    // called from there.
    WindowNames names(dependencies());
    std::atomic<QThread*> toldOn { nullptr };
    QObject::connect(
        &names, &WindowNames::stored, &names, [&] { toldOn = QThread::currentThread(); },
        Qt::DirectConnection);
    ASSERT_TRUE(readNow(names, mailPid));
    EXPECT_EQ(toldOn.load(), names.thread());
}

TEST_F(WindowNamesTest, RapidRequestsCollapseIntoOneReadAfterTheLast)
{
    WindowNames names(dependencies());
    QSignalSpy stored(&names, &WindowNames::stored);
    workspace->add({ 5, QStringLiteral("org.example.Other"), {} });
    names.schedule(5, WindowNames::readDelay);
    clock.advance(100ms);
    names.schedule(mailPid, WindowNames::readDelay); // replaces the read of 5
    clock.advance(100ms);
    names.schedule(mailPid, WindowNames::readDelay);
    clock.advance(399ms);
    EXPECT_EQ(tree->applicationCalls.load(), 0);
    clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return stored.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->applicationCalls.load(), 1);
    EXPECT_EQ(stored.at(0).at(0).toInt(), mailPid);

    // With hints switched off a request only cancels the pending one.
    names.schedule(mailPid, WindowNames::readDelay);
    defaults->set(QStringLiteral("contextHintsEnabled"), false);
    names.schedule(mailPid, WindowNames::readDelay);
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->applicationCalls.load(), 1);
}

TEST_F(WindowNamesTest, StartFollowsTheFrontmostReadableApplication)
{
    workspace->add({ 1, QStringLiteral("ai.lumavert.mac"), {} });
    workspace->setFrontmost(1);
    WindowNames names(dependencies());
    QSignalSpy stored(&names, &WindowNames::stored);
    names.start();
    names.start();
    clock.advance(2s);
    EXPECT_EQ(tree->applicationCalls.load(), 0);
    workspace->setFrontmost(mailPid);
    clock.advance(1s);
    clock.advance(WindowNames::readDelay);
    ASSERT_TRUE(test::spinUntil([&] { return stored.size() == 1; }));
    clock.advance(5s); // still in front: no new read
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 1);
}

TEST_F(WindowNamesTest, TheFrontIsLookedAtAsTheWorkspaceTellsAndNeverAtRest)
{
    workspace->add({ 7, QStringLiteral("org.gnome.Terminal"), {} });
    workspace->setFrontmost(7);
    auto names = std::make_unique<WindowNames>(dependencies());
    names->start();
    const int asked = workspace->frontmostQueries();

    // A minute with nothing happening: not one question, nothing waiting on the clock.
    clock.advance(60s);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->frontmostQueries(), asked);
    EXPECT_EQ(clock.pendingSleepers(), 0);

    // A change is seen as it is told, with no time passing.
    workspace->setFrontmost(mailPid);
    EXPECT_EQ(tree->watchedPid, mailPid);

    // Stopped or gone, it listens no more.
    names->stop();
    EXPECT_EQ(workspace->frontmostWatches(), 0);
    names->start();
    EXPECT_EQ(workspace->frontmostWatches(), 1);
    names.reset();
    EXPECT_EQ(workspace->frontmostWatches(), 0);
}

TEST_F(WindowNamesTest, FocusChangesInsideTheApplicationComeToOneReadAfterTheLast)
{
    workspace->add({ 7, QStringLiteral("org.gnome.Terminal"), {} });
    workspace->setFrontmost(mailPid);
    WindowNames names(dependencies());
    QSignalSpy stored(&names, &WindowNames::stored);
    names.start();
    EXPECT_EQ(tree->watchedPid, mailPid);
    clock.advance(WindowNames::readDelay);
    ASSERT_TRUE(test::spinUntil([&] { return stored.size() == 1; }));

    // Two focus moves 0.1 s apart: one read, 0.4 s after the second.
    tree->focusMoved();
    clock.advance(100ms);
    tree->focusMoved();
    clock.advance(WindowNames::readDelay - 1ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return stored.size() == 2; }));
    clock.advance(WindowNames::readDelay);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 2);

    // An application that is never read is not watched.
    workspace->setFrontmost(7);
    clock.advance(1s);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->watchedPid, 0);
    // A focus change heard meanwhile reads nothing.
    emit tree->focusChanged();
    clock.advance(WindowNames::readDelay);
    QCoreApplication::processEvents();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(stored.size(), 2);
}

TEST_F(WindowNamesTest, StopEndsTheFollowingAndAReadNotYetBegun)
{
    workspace->setFrontmost(mailPid);
    auto names = std::make_unique<WindowNames>(dependencies());
    QSignalSpy stored(names.get(), &WindowNames::stored);
    names->start();
    ASSERT_TRUE(names->isFollowing());
    EXPECT_EQ(tree->watchedPid, mailPid);

    // Stopped before the first read: no read, no watch, no sleeper left on the clock.
    names->stop();
    EXPECT_FALSE(names->isFollowing());
    EXPECT_EQ(tree->watchedPid, 0);
    EXPECT_EQ(clock.pendingSleepers(), 0);
    clock.advance(5s);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored.size(), 0);

    // It can follow again, and destroying it ends the loop too.
    names->start();
    EXPECT_TRUE(names->isFollowing());
    clock.advance(WindowNames::readDelay);
    ASSERT_TRUE(test::spinUntil([&] { return stored.size() == 1; }));
    names.reset();
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(tree->watchedPid, 0);
}

// At quit the object is stopped and the program ends: a read under way must end first, and
// those queued behind it never begin.
TEST_F(WindowNamesTest, StopWaitsForAReadUnderWayAndDropsThoseQueued)
{
    workspace->add({ 5, QStringLiteral("org.example.Other"), {} });
    test::Gate gate;
    tree->held = &gate;
    WindowNames names(dependencies());
    // Opened on every way out, so that a failed check fails rather than leaving the read held
    // while the names' end waits for it.
    const auto release = qScopeGuard([&gate] { gate.open(); });
    names.schedule(mailPid, 0ms);
    clock.advance(0ms);
    // A sanitizer's run on a loaded machine may take more than one wait to reach the gate.
    ASSERT_TRUE(test::spinUntil([&] { return gate.hasWaiter(); }, 10000));
    names.schedule(5, 0ms);
    clock.advance(0ms);

    std::thread opener([&] {
        // Long enough that a stop which does not wait returns before the read ends.
        std::this_thread::sleep_for(50ms);
        gate.open();
    });
    names.stop();
    const bool stored = names.cached(mailPid, QStringLiteral("Inbox — Mail")).has_value();
    opener.join();
    EXPECT_TRUE(stored);
    names.stop();
    EXPECT_EQ(tree->applicationCalls.load(), 1);
}

} // namespace
} // namespace lumavert
