#include "platform/linux/PortalGlobalShortcuts.h"

#include "platform/linux/PortalShortcutSession.h"

#include "tests/support/FakePortal.h"
#include "tests/support/FakeShortcutsPortal.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class PortalGlobalShortcutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        portal = std::make_unique<test::FakePortal>();
        ASSERT_TRUE(portal->registered());
        shortcuts.portal = portal.get();
        ASSERT_TRUE(portal->serve(shortcuts));
        ASSERT_TRUE(portal->serve(session,
            QStringLiteral("/org/freedesktop/portal/desktop/session/")
                + QDBusConnection::sessionBus().baseService().mid(1).replace(
                    QLatin1Char('.'), QLatin1Char('_'))
                + QStringLiteral("/lumavert_shortcuts")));
    }
    void TearDown() override
    {
        if (!portal)
            return;
        test::FakePortal::reclaim(shortcuts);
        test::FakePortal::reclaim(session);
        portal.reset();
    }

    QList<QStringList> sessions()
    {
        std::lock_guard lock(shortcuts.mutex);
        return shortcuts.sessions;
    }
    bool waitForSessions(qsizetype count)
    {
        return test::spinUntil([&] { return sessions().size() >= count; }, 10000);
    }
    QString sessionPath()
    {
        std::lock_guard lock(shortcuts.mutex);
        return shortcuts.session;
    }
    void send(const char* signal, const QString& id, qulonglong timestamp = 0)
    {
        QDBusMessage message = QDBusMessage::createSignal(test::FakePortal::path,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QString::fromLatin1(signal));
        message << QDBusObjectPath(sessionPath()) << id << timestamp << QVariantMap {};
        portal->bus().send(message);
    }

    QStringList calls()
    {
        QStringList made = shortcuts.callsMade();
        made.removeIf([](const QString& call) { return call.startsWith(QLatin1String("Reg")); });
        return made;
    }

    test::FakeShortcuts shortcuts;
    test::FakeSession session;
    std::unique_ptr<test::FakePortal> portal;
};

TEST(PortalGlobalShortcutsTriggers, CombinationsReadAsThePortalsTriggers)
{
    const std::pair<QKeyCombination, const char*> rows[] = {
        { Qt::CTRL | Qt::ALT | Qt::Key_N, "CTRL+ALT+n" },
        { Qt::CTRL | Qt::ALT | Qt::Key_Space, "CTRL+ALT+space" },
        { Qt::META | Qt::SHIFT | Qt::Key_F5, "SHIFT+LOGO+F5" },
        { QKeyCombination(Qt::Key_Escape), "Escape" },
        { Qt::CTRL | Qt::Key_unknown, "" },
    };
    for (const auto& [combination, trigger] : rows)
        EXPECT_EQ(PortalGlobalShortcuts::trigger(combination), QString::fromLatin1(trigger))
            << trigger;
}

// The portal takes shortcuts only when its session is made: bindings made together go over in
// one session, and each change closes it and makes it anew with all that are bound, the
// combination in each id so that a key recorded anew is not overruled by the desktop's memory.
TEST_F(PortalGlobalShortcutsTest, EveryChangeMakesTheSessionAnewWithAllTheBindings)
{
    PortalGlobalShortcuts bindings;
    EXPECT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_TRUE(bindings.bind(QStringLiteral("askAI"), Qt::CTRL | Qt::ALT | Qt::Key_A));
    ASSERT_TRUE(waitForSessions(1));
    EXPECT_EQ(sessions().constLast(),
        (QStringList { "askAI_CTRL_ALT_a=CTRL+ALT+a", "quickDraft_CTRL_ALT_n=CTRL+ALT+n" }));
    {
        std::lock_guard lock(shortcuts.mutex);
        EXPECT_EQ(shortcuts.sessionToken, QStringLiteral("lumavert_shortcuts"));
    }
    // The same binding again changes nothing.
    EXPECT_TRUE(bindings.bind(QStringLiteral("askAI"), Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_M));
    ASSERT_TRUE(waitForSessions(2));
    EXPECT_EQ(session.closes.load(), 1);
    EXPECT_EQ(sessions().constLast(),
        (QStringList { "askAI_CTRL_ALT_a=CTRL+ALT+a", "quickDraft_CTRL_ALT_m=CTRL+ALT+m" }));
    EXPECT_TRUE(bindings.bind(QStringLiteral("askAI"), std::nullopt));
    ASSERT_TRUE(waitForSessions(3));
    EXPECT_EQ(sessions().constLast(), (QStringList { "quickDraft_CTRL_ALT_m=CTRL+ALT+m" }));
    test::spinUntil([] { return false; }, 2 * PortalGlobalShortcuts::settleMs);
    EXPECT_EQ(sessions().size(), 3);
}

// A key without Ctrl, Alt or Super would be kept from every application while bound, and only
// a new session could let it go: the portal can't give Escape, and says so.
TEST_F(PortalGlobalShortcutsTest, ALoneKeyIsRefused)
{
    PortalGlobalShortcuts bindings;
    EXPECT_FALSE(bindings.bind(QStringLiteral("stop"), QKeyCombination(Qt::Key_Escape)));
    EXPECT_FALSE(bindings.bind(QStringLiteral("plain"), Qt::SHIFT | Qt::Key_A));
    EXPECT_TRUE(bindings.bind(QStringLiteral("fkey"), QKeyCombination(Qt::Key_F9)));
    ASSERT_TRUE(waitForSessions(1));
    EXPECT_EQ(sessions().constLast(), QStringList { "fkey_F9=F9" });
}

// A press is told once, when it is let go, however often the portal repeats it while the keys
// are held, and under its binding's name; signals of other shortcuts tell nothing.
TEST_F(PortalGlobalShortcutsTest, AHeldShortcutRunsItsHandlerOnceAtTheRelease)
{
    PortalGlobalShortcuts bindings;
    int runs = 0;
    QObject::connect(&bindings, &GlobalShortcuts::triggered, [&runs](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("quickDraft"));
        ++runs;
    });
    ASSERT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    ASSERT_TRUE(waitForSessions(1));
    const QString id = QStringLiteral("quickDraft_CTRL_ALT_n");
    // The session is ours once the portal's answer arrived, which nothing here can see.
    ASSERT_TRUE(test::spinUntil([&] {
        send("Activated", id);
        send("Deactivated", id);
        return test::spinUntil([&] { return runs > 0; }, 300);
    }));
    test::spinUntil([] { return false; }, 200);
    const int before = runs;
    const quint64 keptBefore = GlobalShortcuts::pressesKeptFromApplications();
    send("Activated", id);
    send("Activated", id);
    send("Activated", QStringLiteral("somebody-else"));
    send("Deactivated", id);
    send("Deactivated", id);
    EXPECT_TRUE(test::spinUntil([&] { return runs == before + 1; }));
    test::spinUntil([] { return false; }, 200);
    EXPECT_EQ(runs, before + 1);
    EXPECT_EQ(GlobalShortcuts::pressesKeptFromApplications() - keptBefore, 1u);
}

// The standard form binds a session's shortcuts only at BindShortcuts, once per session: each
// change makes a session and binds it; the desktop's names for the keys follow the user's
// choices in its settings.
TEST_F(PortalGlobalShortcutsTest, TheStandardFormBindsEachSessionAndNamesTheKeysAsTheDesktopDoes)
{
    shortcuts.form = test::FakeShortcuts::Form::standard;
    PortalGlobalShortcuts bindings;
    ASSERT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    ASSERT_TRUE(test::spinUntil(
        [&] { return !bindings.triggerDescription(QStringLiteral("quickDraft")).isEmpty(); }));
    EXPECT_EQ(calls(), (QStringList { "CreateSession", "BindShortcuts" }));
    EXPECT_EQ(
        bindings.triggerDescription(QStringLiteral("quickDraft")), QStringLiteral("CTRL+ALT+n"));
    shortcuts.rebind(QStringLiteral("quickDraft_CTRL_ALT_n"), QStringLiteral("Meta+D"));
    EXPECT_TRUE(test::spinUntil([&] {
        return bindings.triggerDescription(QStringLiteral("quickDraft"))
            == QStringLiteral("Meta+D");
    }));
    ASSERT_TRUE(bindings.bind(QStringLiteral("askAI"), Qt::CTRL | Qt::ALT | Qt::Key_A));
    ASSERT_TRUE(test::spinUntil(
        [&] { return !bindings.triggerDescription(QStringLiteral("askAI")).isEmpty(); }));
    EXPECT_EQ(calls(),
        (QStringList { "CreateSession", "BindShortcuts", "CreateSession", "BindShortcuts" }));
    EXPECT_EQ(session.closes.load(), 1);
    // The desktop kept the key the user chose.
    EXPECT_EQ(bindings.triggerDescription(QStringLiteral("quickDraft")), QStringLiteral("Meta+D"));
}

// A session the desktop closed comes back with the same bindings, and its shortcuts work.
TEST_F(PortalGlobalShortcutsTest, AClosedSessionComesBackWithItsBindings)
{
    PortalGlobalShortcuts bindings;
    QStringList told;
    QObject::connect(
        &bindings, &GlobalShortcuts::triggered, [&told](const QString& name) { told << name; });
    ASSERT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    ASSERT_TRUE(waitForSessions(1));
    ASSERT_TRUE(test::spinUntil(
        [&] { return !bindings.triggerDescription(QStringLiteral("quickDraft")).isEmpty(); }));
    shortcuts.closeSession();
    ASSERT_TRUE(waitForSessions(2));
    EXPECT_EQ(sessions().at(1), sessions().at(0));
    const QString id = QStringLiteral("quickDraft_CTRL_ALT_n");
    ASSERT_TRUE(test::spinUntil([&] {
        send("Activated", id);
        send("Deactivated", id);
        return test::spinUntil([&] { return !told.isEmpty(); }, 300);
    }));
    EXPECT_EQ(told.front(), QStringLiteral("quickDraft"));
}

// A portal that tells presses only: once a held shortcut's press comes again well after key
// repeat would have, every press runs the handler.
TEST_F(PortalGlobalShortcutsTest, WhereThePortalTellsNoReleasesEachPressRunsTheHandler)
{
    PortalGlobalShortcuts bindings;
    int runs = 0;
    QObject::connect(&bindings, &GlobalShortcuts::triggered, [&runs] { ++runs; });
    ASSERT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    ASSERT_TRUE(test::spinUntil(
        [&] { return !bindings.triggerDescription(QStringLiteral("quickDraft")).isEmpty(); }));
    const QString id = QStringLiteral("quickDraft_CTRL_ALT_n");
    const qulonglong at = 1000000;
    for (const qulonglong pressed :
        { at, at + PortalShortcutSession::pressOnlyGapMs, at + 9000, at + 9100, at + 20000 })
        send("Activated", id, pressed);
    // The first press is told at the second, when it turns out no release comes.
    EXPECT_TRUE(test::spinUntil([&] { return runs == 4; }));
}

// Binding never waits on the portal, which may take the call and never answer.
TEST_F(PortalGlobalShortcutsTest, APortalThatNeverAnswersHoldsNoBindingUp)
{
    shortcuts.silent = true;
    PortalGlobalShortcuts bindings;
    EXPECT_TRUE(bindings.bind(QStringLiteral("quickDraft"), Qt::CTRL | Qt::ALT | Qt::Key_N));
    ASSERT_TRUE(test::spinUntil([&] { return calls().contains("CreateSession"); }));
    EXPECT_TRUE(bindings.bind(QStringLiteral("askAI"), Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_TRUE(bindings.triggerDescription(QStringLiteral("quickDraft")).isEmpty());
}

} // namespace
} // namespace lumavert
