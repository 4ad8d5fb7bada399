#include "platform/linux/PortalKeyEvents.h"

#include "platform/linux/PortalShortcutSession.h"
#include "platform/linux/XTestSentKeys.h"

#include "core/input/EventTapEngine.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/FakePortal.h"
#include "tests/support/FakeShortcutsPortal.h"
#include "tests/support/TapInbox.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace lumavert {
namespace {

using Key = KeyEvents::Key;

using test::FakeSession;
using test::FakeShortcuts;
using Form = FakeShortcuts::Form;
using Status = KeyEvents::Status;

class PortalKeyEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        QGuiApplication::setDesktopFileName(QStringLiteral("ai.lumavert.mac"));
        portal = std::make_unique<test::FakePortal>();
        ASSERT_TRUE(portal->registered());
        shortcuts.portal = portal.get();
        ASSERT_TRUE(portal->serve(shortcuts));
    }
    void TearDown() override
    {
        if (!portal)
            return;
        test::FakePortal::reclaim(shortcuts);
        if (sessionServed)
            test::FakePortal::reclaim(session);
        portal.reset();
    }

    // Starts the tap and waits for its status.
    KeyEvents::Status start(PortalKeyEvents& events, test::TapInbox<KeyEvents::Event>& inbox)
    {
        statuses.clear();
        startTelling(events, inbox);
        const auto seen = statuses.waitFor(1);
        return seen.empty() ? KeyEvents::Status::ended : seen.front();
    }
    void startTelling(PortalKeyEvents& events, test::TapInbox<KeyEvents::Event>& inbox)
    {
        events.start(
            [&inbox](const KeyEvents::Event& event) {
                inbox.push(event);
                return KeyEvents::Disposition::pass;
            },
            [this](KeyEvents::Status status, const QString&) { statuses.push(status); });
    }

    QStringList portalCalls()
    {
        QStringList calls = shortcuts.callsMade();
        calls.removeIf([](const QString& call) { return call.startsWith(QLatin1String("Reg")); });
        return calls;
    }

    QString sessionPath()
    {
        std::lock_guard lock(shortcuts.mutex);
        return shortcuts.session;
    }

    void send(
        const char* signal, const QString& id, QString onSession = {}, qulonglong timestamp = 0)
    {
        QDBusMessage message = QDBusMessage::createSignal(test::FakePortal::path,
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QString::fromLatin1(signal));
        message << QDBusObjectPath(onSession.isEmpty() ? sessionPath() : onSession) << id
                << timestamp << QVariantMap {};
        portal->bus().send(message);
    }

    test::TapInbox<KeyEvents::Status> statuses;
    FakeShortcuts shortcuts;
    FakeSession session;
    bool sessionServed = false;
    std::unique_ptr<test::FakePortal> portal;
};

KeyEvents::Event flags(Key key, KeyEvents::Modifiers modifiers)
{
    KeyEvents::Event event;
    event.type = KeyEvents::Type::flagsChanged;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

TEST_F(PortalKeyEventsTest, TheTalkKeysAreHandedOverWithTheSessionUnderAFixedToken)
{
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), KeyEvents::Status::running);
    {
        std::lock_guard lock(shortcuts.mutex);
        EXPECT_EQ(shortcuts.sessionToken, QStringLiteral("lumavert_talk_key"));
        // The agent's chords too: the portal fires only what it was handed here.
        EXPECT_EQ(shortcuts.shortcuts,
            (QStringList { QStringLiteral("talk-control=Control_R"),
                QStringLiteral("talk-alt=Alt_R"), QStringLiteral("ask-control=CTRL+SHIFT+Shift_R"),
                QStringLiteral("ask-alt=ALT+CTRL+Control_R"),
                QStringLiteral("cancel-control=CTRL+Escape"),
                QStringLiteral("cancel-alt=ALT+Escape") }));
    }
    // What the portal cannot tell is unavailable rather than never pressed.
    for (Key key : { Key::rightControl, Key::rightAlt })
        EXPECT_TRUE(events.canObserve(key)) << int(key);
    for (Key key : { Key::rightSuper, Key::function, Key::escape, Key::space, Key::returnKey,
             Key::rightShift })
        EXPECT_FALSE(events.canObserve(key)) << int(key);
    EXPECT_FALSE(events.canSwallow());
    EXPECT_FALSE(events.seesOtherKeys());
    EXPECT_EQ(events.keyPresses(), std::nullopt);
    EXPECT_EQ(events.leftButtonPresses(), std::nullopt);
    EXPECT_FALSE(events.mayBeDisabledSilently());
}

TEST_F(PortalKeyEventsTest, StoppingClosesTheSessionSoTheSameTokenServesTheNextStart)
{
    ASSERT_TRUE(portal->serve(session,
        QStringLiteral("/org/freedesktop/portal/desktop/session/")
            + QDBusConnection::sessionBus().baseService().mid(1).replace(
                QLatin1Char('.'), QLatin1Char('_'))
            + QStringLiteral("/lumavert_talk_key")));
    sessionServed = true;
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), KeyEvents::Status::running);
    events.stop();
    EXPECT_TRUE(test::spinUntil([&] { return session.closes.load() == 1; }));
}

// KDE 5.27 binds what CreateSession hands over and opens its settings at every BindShortcuts, so
// there it is asked only where ListShortcuts shows nothing bound; the standard form binds only at
// BindShortcuts. Either way the talk key then works.
TEST_F(PortalKeyEventsTest, EachFormOfThePortalBindsTheTalkKeys)
{
    const struct
    {
        const char* name;
        Form form;
        uint version;
        QStringList calls;
    } cases[] {
        { "KDE 5.27", Form::kde527, 1, { "CreateSession", "ListShortcuts" } },
        { "the standard form", Form::standard, 2, { "CreateSession", "BindShortcuts" } },
        { "the standard form at version 1", Form::standard, 1,
            { "CreateSession", "ListShortcuts", "BindShortcuts" } },
    };
    using M = KeyEvents::Modifier;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(shortcuts.mutex);
            shortcuts.form = row.form;
            shortcuts.versionNumber = row.version;
            shortcuts.bound.clear();
            shortcuts.calls.clear();
        }
        PortalKeyEvents events;
        test::TapInbox<KeyEvents::Event> inbox;
        ASSERT_EQ(start(events, inbox), Status::running);
        EXPECT_EQ(portalCalls(), row.calls);
        EXPECT_EQ(events.canConfigureShortcuts(), row.version >= 2);
        send("Activated", QStringLiteral("talk-control"));
        send("Deactivated", QStringLiteral("talk-control"));
        EXPECT_EQ(inbox.waitFor(2),
            (std::vector {
                flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) }));
        events.stop();
    }
}

// The desktop names the talk key's keys as it bound them, and anew when the user binds others.
TEST_F(PortalKeyEventsTest, TheTalkKeyIsNamedAsTheDesktopNamesIt)
{
    shortcuts.form = Form::standard;
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    EXPECT_EQ(events.desktopKeyName(Key::rightControl), QStringLiteral("Control_R"));
    EXPECT_TRUE(events.desktopKeyName(Key::rightShift).isEmpty());
    shortcuts.rebind(QStringLiteral("talk-control"), QStringLiteral("F8"));
    EXPECT_TRUE(test::spinUntil(
        [&] { return events.desktopKeyName(Key::rightControl) == QStringLiteral("F8"); }));
}

// Where the desktop has its settings for a session's shortcuts (the interface's version 2), the
// tap asks it to show them for the talk key's.
TEST_F(PortalKeyEventsTest, TheDesktopsShortcutSettingsOpenForTheTalkKeysSession)
{
    shortcuts.form = Form::standard;
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    ASSERT_TRUE(events.configureShortcuts());
    EXPECT_TRUE(test::spinUntil([&] {
        std::lock_guard lock(shortcuts.mutex);
        return shortcuts.configured == QStringList { shortcuts.session };
    }));
}

// The desktop keeps an unsandboxed application's bindings by the desktop file it registered,
// which the portal takes only before any other call of the connection.
TEST_F(PortalKeyEventsTest, TheApplicationRegistersBeforeItsFirstSession)
{
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    const QStringList calls = shortcuts.callsMade();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.front(), QStringLiteral("Register ai.lumavert.mac"));
    EXPECT_EQ(calls.count(QStringLiteral("Register ai.lumavert.mac")), 1);
}

TEST_F(PortalKeyEventsTest, ARefusalFailsTheTap)
{
    const struct
    {
        const char* name;
        Form form;
        uint answer;
        uint bindAnswer;
    } cases[] {
        { "a refused session", Form::kde527, 2, 0 },
        { "a dialog the user cancelled", Form::standard, 0, 1 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        shortcuts.form = row.form;
        shortcuts.answer = row.answer;
        shortcuts.bindAnswer = row.bindAnswer;
        PortalKeyEvents events;
        test::TapInbox<KeyEvents::Event> inbox;
        EXPECT_EQ(start(events, inbox), Status::failed);
        events.stop();
    }
}

// The desktop may end the session (its shortcuts service restarting, the portal itself): the
// tap says it is down meanwhile, makes it again and hears the key on the new one.
TEST_F(PortalKeyEventsTest, ASessionThePortalEndsIsMadeAgain)
{
    const struct
    {
        const char* name;
        std::function<void(test::FakePortal&, FakeShortcuts&)> end;
    } cases[] {
        { "closed", [](test::FakePortal&, FakeShortcuts& fake) { fake.closeSession(); } },
        { "the portal restarted",
            [](test::FakePortal& fake, FakeShortcuts&) {
                fake.bus().unregisterService(test::FakePortal::service);
                fake.bus().registerService(test::FakePortal::service);
            } },
    };
    using M = KeyEvents::Modifier;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PortalKeyEvents events;
        test::TapInbox<KeyEvents::Event> inbox;
        ASSERT_EQ(start(events, inbox), Status::running);
        const auto sessionsBefore = [&] {
            std::lock_guard lock(shortcuts.mutex);
            return shortcuts.sessions.size();
        }();
        row.end(*portal, shortcuts);
        EXPECT_EQ(statuses.waitFor(3),
            (std::vector { Status::running, Status::failed, Status::running }));
        {
            std::lock_guard lock(shortcuts.mutex);
            EXPECT_EQ(shortcuts.sessions.size(), sessionsBefore + 1);
        }
        send("Activated", QStringLiteral("talk-control"));
        EXPECT_EQ(inbox.waitFor(1), std::vector { flags(Key::rightControl, M::rightControl) });
        events.stop();
    }
}

// A portal that takes the call and never answers holds nothing up: the tap starts and stops at
// once, and tells of no session.
TEST_F(PortalKeyEventsTest, APortalThatNeverAnswersHoldsNothingUp)
{
    shortcuts.silent = true;
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    startTelling(events, inbox);
    ASSERT_TRUE(test::spinUntil([&] { return portalCalls().contains("CreateSession"); }));
    events.stop();
    EXPECT_TRUE(statuses.waitUntil([](const auto&) { return true; }).empty());
}

// The desktop keys the shortcuts of an application without an id by the session's token: a
// second process under the same token took the first one's talk key. The token is the first
// process's; any other one adds its process id.
TEST_F(PortalKeyEventsTest, AnotherProcessHoldingTheTokenLeavesItsSessionAlone)
{
    const QString name = QStringLiteral("ai.lumavert.mac.session.lumavert_talk_key");
    ASSERT_TRUE(test::spinUntil([&] { return portal->bus().registerService(name); }));
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    {
        std::lock_guard lock(shortcuts.mutex);
        EXPECT_EQ(shortcuts.sessionToken,
            QStringLiteral("lumavert_talk_key_%1").arg(QCoreApplication::applicationPid()));
    }
    events.stop();
    portal->bus().unregisterService(name);
}

// A portal that tells presses only: a press of the held key well after key repeat would have
// come is the next press, which ends the dictation the first began; from then on each press
// toggles, and the tap says so, through tellsReleases and a status of its own.
TEST_F(PortalKeyEventsTest, WhereThePortalTellsNoReleasesEachPressToggles)
{
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    EXPECT_TRUE(events.tellsReleases());
    const QString id = QStringLiteral("talk-control");
    const qulonglong at = 1000000;
    // Key repeat keeps the key held.
    send("Activated", id, {}, at);
    send("Activated", id, {}, at + 40);
    send("Activated", id, {}, at + 40 + PortalShortcutSession::pressOnlyGapMs);
    send("Activated", id, {}, at + 10000);
    send("Activated", id, {}, at + 10100);
    using M = KeyEvents::Modifier;
    EXPECT_EQ(inbox.waitFor(4),
        (std::vector { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0),
            flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) }));
    EXPECT_FALSE(events.tellsReleases());
    // Said again as running, once, so that the words about the key follow.
    EXPECT_EQ(statuses.waitFor(2), (std::vector { Status::running, Status::running }));
    events.stop();
}

// Once the portal told a release, a long hold is a hold.
TEST_F(PortalKeyEventsTest, AfterAReleaseALongHoldStaysAHold)
{
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), Status::running);
    const QString id = QStringLiteral("talk-control");
    const qulonglong at = 1000000;
    send("Activated", id, {}, at);
    send("Deactivated", id, {}, at + 100);
    send("Activated", id, {}, at + 200);
    send("Activated", id, {}, at + 200 + 2 * PortalShortcutSession::pressOnlyGapMs);
    send("Deactivated", id, {}, at + 9000);
    using M = KeyEvents::Modifier;
    EXPECT_EQ(inbox.waitFor(4),
        (std::vector { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0),
            flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) }));
    EXPECT_TRUE(events.tellsReleases());
    events.stop();
}

TEST_F(PortalKeyEventsTest, WithoutThePortalTheTapFails)
{
    portal->bus().unregisterObject(test::FakePortal::path);
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    EXPECT_EQ(start(events, inbox), KeyEvents::Status::failed);
}

KeyEvents::Event otherKey(KeyEvents::Modifiers modifiers, Key key = Key::other)
{
    KeyEvents::Event event;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

struct SignalCase
{
    const char* name;
    // Each signal as 'A' (Activated) or 'D' (Deactivated) and a shortcut id; an id starting with
    // '~' comes on another session.
    std::vector<std::pair<char, const char*>> sent;
    std::vector<KeyEvents::Event> expected;
};

TEST_F(PortalKeyEventsTest, ShortcutSignalsBecomeOnePressAndOneReleasePerHold)
{
    using M = KeyEvents::Modifier;
    const std::vector<SignalCase> cases {
        { "a hold repeats Activated",
            { { 'A', "talk-control" }, { 'A', "talk-control" }, { 'A', "talk-control" },
                { 'D', "talk-control" } },
            { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) } },
        { "a release never pressed", { { 'D', "talk-control" } }, {} },
        { "two keys held at once",
            { { 'A', "talk-alt" }, { 'A', "talk-control" }, { 'D', "talk-alt" },
                { 'D', "talk-control" } },
            { flags(Key::rightAlt, M::rightAlt),
                flags(Key::rightControl, M::rightAlt | M::rightControl),
                flags(Key::rightAlt, M::rightControl), flags(Key::rightControl, 0) } },
        { "another session and an unknown shortcut",
            { { 'A', "~talk-control" }, { 'A', "somebody-else" } }, {} },
        // KDE ends the talk key's shortcut at the chord's press, and the chord's at the first
        // key let go, after which no release is told.
        { "the agent's chord",
            { { 'A', "talk-control" }, { 'D', "talk-control" }, { 'A', "ask-control" },
                { 'A', "ask-control" }, { 'D', "ask-control" } },
            { flags(Key::rightControl, M::rightControl),
                flags(Key::rightShift, M::rightControl | M::rightShift),
                flags(Key::rightShift, M::rightControl), flags(Key::rightControl, 0) } },
        // A shortcut of another session (the application's own, say) ends the talk key's.
        { "another shortcut over a held talk key",
            { { 'A', "talk-control" }, { 'D', "talk-control" }, { 'A', "~quickDraft" } },
            { flags(Key::rightControl, M::rightControl), otherKey(M::rightControl),
                flags(Key::rightControl, 0) } },
        // Escape pressed while Ctrl is held: KDE ends the talk key's shortcut at its press, and
        // Escape's at the first key let go.
        { "Escape over a held talk key",
            { { 'A', "talk-control" }, { 'D', "talk-control" }, { 'A', "cancel-control" },
                { 'D', "cancel-control" } },
            { flags(Key::rightControl, M::rightControl), otherKey(M::rightControl, Key::escape),
                flags(Key::rightControl, 0) } },
        // Ctrl+C on KDE: the talk key's shortcut ends as C goes up, as at a release.
        { "a shortcut's letter", { { 'A', "talk-control" }, { 'D', "talk-control" } },
            { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) } },
        { "a chord whose talk key was not heard", { { 'A', "ask-alt" }, { 'D', "ask-alt" } },
            { flags(Key::rightAlt, M::rightAlt),
                flags(Key::rightControl, M::rightAlt | M::rightControl),
                flags(Key::rightControl, M::rightAlt), flags(Key::rightAlt, 0) } },
    };
    for (const SignalCase& signalCase : cases) {
        SCOPED_TRACE(signalCase.name);
        PortalKeyEvents events;
        test::TapInbox<KeyEvents::Event> inbox;
        ASSERT_EQ(start(events, inbox), KeyEvents::Status::running);
        for (const auto& [kind, id] : signalCase.sent) {
            const bool elsewhere = id[0] == '~';
            send(kind == 'A' ? "Activated" : "Deactivated",
                QString::fromLatin1(elsewhere ? id + 1 : id),
                elsewhere ? QStringLiteral("/org/freedesktop/portal/desktop/session/x/other")
                          : QString());
        }
        // A last press marks the end: what came before it is all the signals gave.
        send("Activated", QStringLiteral("talk-alt"));
        std::vector<KeyEvents::Event> expected = signalCase.expected;
        expected.push_back(flags(Key::rightAlt, M::rightAlt));
        EXPECT_EQ(inbox.waitFor(expected.size()), expected);
        events.stop();
    }
}

// KDE fires a modifier's shortcut for a synthetic press as for the user's: the Ctrl of a paste
// this process posted (recorded as sent, as the portal's key synthesizer does) would otherwise
// be a tap of the talk key.
TEST_F(PortalKeyEventsTest, AControlThisProcessSentIsNotTheTalkKey)
{
    PortalKeyEvents events;
    test::TapInbox<KeyEvents::Event> inbox;
    ASSERT_EQ(start(events, inbox), KeyEvents::Status::running);
    const int controlL = 0xffe3;
    XTestSentKeys::shared().record(controlL);
    send("Activated", QStringLiteral("talk-control"));
    send("Activated", QStringLiteral("talk-control"));
    send("Deactivated", QStringLiteral("talk-control"));
    // The user's own hold afterwards is the talk key, and comes first.
    send("Activated", QStringLiteral("talk-control"));
    send("Deactivated", QStringLiteral("talk-control"));
    using M = KeyEvents::Modifier;
    EXPECT_EQ(inbox.waitFor(2),
        (std::vector { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) }));
    EXPECT_FALSE(XTestSentKeys::shared().take(controlL));
    events.stop();
}

// The portal tells no key that ends a press, so a press begins a dictation only once it has
// outlasted a shortcut's: moves the clock on until the intents arrive.
std::vector<HotkeyIntent> holdUntil(
    FakeClock& clock, test::TapInbox<HotkeyIntent>& intents, size_t count)
{
    for (int step = 0; step < 1000 && intents.size() < count; ++step) {
        std::this_thread::sleep_for(20ms);
        clock.advance(10ms);
    }
    return intents.waitFor(count);
}

TEST_F(PortalKeyEventsTest, EngineSeesAHoldOfEitherControl)
{
    FakeClock clock;
    PortalKeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(engine.isKeyAvailable(HotkeyKey::rightOption));
    EXPECT_FALSE(engine.isKeyAvailable(HotkeyKey::rightCommand));

    send("Activated", QStringLiteral("talk-control"));
    EXPECT_EQ(holdUntil(clock, intents, 1), std::vector { HotkeyIntent::begin });
    clock.advance(1s);
    send("Activated", QStringLiteral("talk-control"));
    send("Deactivated", QStringLiteral("talk-control"));
    EXPECT_EQ(intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::finalize }));
    engine.stop();
}

// Ctrl+Alt+N pressed from a held talk key's Ctrl: as on a keyboard, the dictation it began is an
// accident, and its release is no tap.
TEST_F(PortalKeyEventsTest, EngineDropsADictationThatAnotherShortcutInterrupts)
{
    FakeClock clock;
    PortalKeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());

    send("Activated", QStringLiteral("talk-control"));
    EXPECT_EQ(holdUntil(clock, intents, 1), std::vector { HotkeyIntent::begin });
    send("Deactivated", QStringLiteral("talk-control"));
    send("Activated", QStringLiteral("quickDraft"),
        QStringLiteral("/org/freedesktop/portal/desktop/session/x/lumavert_shortcuts"));
    EXPECT_EQ(
        intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::abortAccidental }));
    // The next hold is a dictation again.
    clock.advance(1s);
    send("Activated", QStringLiteral("talk-control"));
    EXPECT_EQ(holdUntil(clock, intents, 3),
        (std::vector { HotkeyIntent::begin, HotkeyIntent::abortAccidental, HotkeyIntent::begin }));
    engine.stop();
}

// Holding Ctrl and then Shift asks the agent through the portal as on a keyboard: the release
// KDE sends at the chord's press must not end the dictation, and the mark waits for the
// dictation the hold-back begins.
TEST_F(PortalKeyEventsTest, EngineHearsTheAgentsChord)
{
    FakeClock clock;
    PortalKeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());

    send("Activated", QStringLiteral("talk-control"));
    send("Deactivated", QStringLiteral("talk-control"));
    send("Activated", QStringLiteral("ask-control"));
    EXPECT_EQ(holdUntil(clock, intents, 2),
        (std::vector { HotkeyIntent::begin, HotkeyIntent::markAgent }));
    clock.advance(900ms);
    send("Deactivated", QStringLiteral("ask-control"));
    EXPECT_EQ(intents.waitFor(3),
        (std::vector { HotkeyIntent::begin, HotkeyIntent::markAgent, HotkeyIntent::finalize }));
    engine.stop();
}

// Escape pressed during a held dictation reaches the engine as Escape, and cancels it.
TEST_F(PortalKeyEventsTest, EngineCancelsAtEscapeOverTheTalkKey)
{
    FakeClock clock;
    PortalKeyEvents events;
    EventTapEngine engine(HotkeyKey::rightControl, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());

    send("Activated", QStringLiteral("talk-control"));
    EXPECT_EQ(holdUntil(clock, intents, 1), std::vector { HotkeyIntent::begin });
    clock.advance(1s);
    send("Deactivated", QStringLiteral("talk-control"));
    send("Activated", QStringLiteral("cancel-control"));
    send("Deactivated", QStringLiteral("cancel-control"));
    EXPECT_EQ(intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::cancel }));
    // Its release was Escape's: the next thing heard is the next hold.
    clock.advance(1s);
    send("Activated", QStringLiteral("talk-control"));
    EXPECT_EQ(holdUntil(clock, intents, 3),
        (std::vector { HotkeyIntent::begin, HotkeyIntent::cancel, HotkeyIntent::begin }));
    engine.stop();
}

} // namespace
} // namespace lumavert
