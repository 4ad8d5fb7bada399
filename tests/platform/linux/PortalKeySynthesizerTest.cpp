#include "platform/linux/PortalKeySynthesizer.h"

#include "platform/UserDefaults.h"
#include "platform/linux/XTestSentKeys.h"
#include "tests/support/FakePortal.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;

namespace lumavert {
namespace {

using Key = KeySynthesizer::Key;

// The session object, which the synthesizer closes when it goes.
class FakeRemoteSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    using QObject::QObject;
    std::atomic<int> closes { 0 };

public slots:
    void Close() { ++closes; }
};

// The portal's RemoteDesktop as KDE's answers it: every request granted at once unless a step
// is told to refuse.
class FakeRemoteDesktop : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.RemoteDesktop")
public:
    test::FakePortal* portal = nullptr;
    // The step that answers 1 (the user said no): "CreateSession", "SelectDevices" or "Start".
    // These three are read on the portal's thread: set under `mutex`.
    QString refuse;
    uint devicesGranted = 1;
    QString restoreTokenGiven;

    std::mutex mutex;
    // Each call as "Method", and each key as "keysym:state" (hex keysym).
    QStringList calls;
    QStringList keys;
    QStringList sessions;
    QVariantMap lastSelectOptions;
    FakeRemoteSession* session = new FakeRemoteSession(this);

    QStringList takeKeys()
    {
        std::lock_guard lock(mutex);
        return std::exchange(keys, {});
    }
    int count(const QString& method)
    {
        std::lock_guard lock(mutex);
        return int(calls.count(method));
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call)
    {
        const QString handle = test::FakePortal::handleFor(call, QStringLiteral("session"),
            options.value(QStringLiteral("session_handle_token")).toString());
        {
            std::lock_guard lock(mutex);
            sessions << handle;
        }
        portal->bus().unregisterObject(handle);
        portal->bus().registerObject(handle, session, QDBusConnection::ExportAllSlots);
        return answer(QStringLiteral("CreateSession"), call, options,
            { { QStringLiteral("session_handle"), handle } });
    }

    QDBusObjectPath SelectDevices(
        const QDBusObjectPath&, const QVariantMap& options, const QDBusMessage& call)
    {
        {
            std::lock_guard lock(mutex);
            lastSelectOptions = options;
        }
        return answer(QStringLiteral("SelectDevices"), call, options, {});
    }

    QDBusObjectPath Start(const QDBusObjectPath&, const QString&, const QVariantMap& options,
        const QDBusMessage& call)
    {
        QVariantMap results;
        {
            std::lock_guard lock(mutex);
            results.insert(QStringLiteral("devices"), devicesGranted);
            if (!restoreTokenGiven.isEmpty())
                results.insert(QStringLiteral("restore_token"), restoreTokenGiven);
        }
        return answer(QStringLiteral("Start"), call, options, results);
    }

    void NotifyKeyboardKeysym(
        const QDBusObjectPath& session, const QVariantMap&, int keysym, uint state)
    {
        std::lock_guard lock(mutex);
        if (sessions.isEmpty() || session.path() != sessions.last())
            keys << QStringLiteral("stale session");
        keys << QString::number(keysym, 16) + QLatin1Char(':') + QString::number(state);
    }

private:
    QDBusObjectPath answer(const QString& method, const QDBusMessage& call,
        const QVariantMap& options, const QVariantMap& results)
    {
        const QString request = test::FakePortal::handleFor(call, QStringLiteral("request"),
            options.value(QStringLiteral("handle_token")).toString());
        uint code = 0;
        {
            std::lock_guard lock(mutex);
            calls << method;
            code = method == refuse ? 1 : 0;
        }
        QTimer::singleShot(0, this, [this, request, code, results] {
            portal->respond(request, code, code == 0 ? results : QVariantMap {});
        });
        return QDBusObjectPath(request);
    }
};

class PortalKeySynthesizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus";
        UserDefaults::standard()->remove(QStringLiteral("RemoteDesktopRestoreToken"));
        portal = std::make_unique<test::FakePortal>();
        ASSERT_TRUE(portal->registered());
        remote.portal = portal.get();
        ASSERT_TRUE(portal->serve(remote));
    }
    void TearDown() override
    {
        if (!portal)
            return;
        test::FakePortal::reclaim(remote);
        portal.reset();
    }

    // Down and up, as a paste posts them.
    static bool tap(PortalKeySynthesizer& keys, const Key& key, KeySynthesizer::Modifiers modifiers)
    {
        return keys.keyDown(key, modifiers) && keys.keyUp(key, modifiers);
    }

    FakeRemoteDesktop remote;
    std::unique_ptr<test::FakePortal> portal;
};

struct KeyCase
{
    const char* name;
    Key key;
    KeySynthesizer::Modifiers modifiers;
    QStringList expected;
};

TEST_F(PortalKeySynthesizerTest, ShortcutsGoAsKeysymsModifiersFirstAndReleasedLast)
{
    using K = KeySynthesizer;
    const std::vector<KeyCase> cases {
        { "Ctrl+V", Key::ofLetter(QLatin1Char('V')), K::control,
            { "ffe3:1", "76:1", "76:0", "ffe3:0" } },
        { "Ctrl+Shift+V", Key::ofLetter(QLatin1Char('v')), K::control | K::shift,
            { "ffe3:1", "ffe1:1", "76:1", "76:0", "ffe1:0", "ffe3:0" } },
        { "Shift+Insert", Key::insert(), K::shift, { "ffe1:1", "ff63:1", "ff63:0", "ffe1:0" } },
        { "Backspace", Key::backspace(), K::noModifier, { "ff08:1", "ff08:0" } },
        { "Shift+Return", Key::returnKey(), K::shift, { "ffe1:1", "ff0d:1", "ff0d:0", "ffe1:0" } },
    };
    PortalKeySynthesizer keys(1);
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(keyCase.name);
        EXPECT_TRUE(tap(keys, keyCase.key, keyCase.modifiers));
        EXPECT_EQ(remote.takeKeys(), keyCase.expected);
    }
    // One session, with the keyboard only, serves them all.
    std::lock_guard lock(remote.mutex);
    EXPECT_EQ(remote.calls,
        (QStringList { QStringLiteral("CreateSession"), QStringLiteral("SelectDevices"),
            QStringLiteral("Start") }));
    EXPECT_EQ(remote.lastSelectOptions.value(QStringLiteral("types")).toUInt(), 1u);
    // A version 1 portal keeps no grant: it is not asked to.
    EXPECT_FALSE(remote.lastSelectOptions.contains(QStringLiteral("persist_mode")));
}

// The portal's talk-key shortcuts fire for these modifiers too: the key watcher finds them here.
TEST_F(PortalKeySynthesizerTest, TheModifiersItPressesAreRecordedAsSentByThisProcess)
{
    constexpr int controlL = 0xffe3;
    constexpr int shiftL = 0xffe1;
    // Earlier tests' keys, still kept.
    for (int keysym : { controlL, shiftL })
        while (XTestSentKeys::shared().take(keysym)) { }
    PortalKeySynthesizer keys(1);
    ASSERT_TRUE(tap(keys, Key::backspace(), KeySynthesizer::noModifier));
    EXPECT_FALSE(XTestSentKeys::shared().take(int(0xff08)));
    ASSERT_TRUE(tap(
        keys, Key::ofLetter(QLatin1Char('v')), KeySynthesizer::control | KeySynthesizer::shift));
    EXPECT_TRUE(XTestSentKeys::shared().take(controlL));
    EXPECT_TRUE(XTestSentKeys::shared().take(shiftL));
    EXPECT_FALSE(XTestSentKeys::shared().take(controlL));
}

TEST_F(PortalKeySynthesizerTest, TextIsNeverTypedAsKeysyms)
{
    PortalKeySynthesizer keys(1);
    for (QChar c : { QChar(u'é'), QChar(u'1'), QChar(u' ') })
        EXPECT_FALSE(keys.keyDown(Key::ofLetter(c), KeySynthesizer::noModifier))
            << int(c.unicode());
    EXPECT_TRUE(remote.takeKeys().isEmpty());
    EXPECT_EQ(remote.count(QStringLiteral("CreateSession")), 0);
}

TEST_F(PortalKeySynthesizerTest, ARefusalAtAnyStepFailsTheKeysAndIsNotAskedAgain)
{
    struct RefusalCase
    {
        const char* step;
        uint devices;
    };
    for (const RefusalCase& refusal :
        { RefusalCase { "CreateSession", 1 }, RefusalCase { "SelectDevices", 1 },
            RefusalCase { "Start", 1 }, RefusalCase { "", 0 } }) {
        SCOPED_TRACE(refusal.step);
        {
            std::lock_guard lock(remote.mutex);
            remote.refuse = QString::fromLatin1(refusal.step);
            remote.devicesGranted = refusal.devices;
            remote.calls.clear();
        }
        PortalKeySynthesizer keys(1);
        EXPECT_FALSE(tap(keys, Key::ofLetter(QLatin1Char('v')), KeySynthesizer::control));
        EXPECT_FALSE(tap(keys, Key::backspace(), KeySynthesizer::noModifier));
        EXPECT_TRUE(remote.takeKeys().isEmpty());
        // A dialog the user said no to does not come back with every paste.
        EXPECT_EQ(remote.count(QStringLiteral("CreateSession")), 1);
    }
}

TEST_F(PortalKeySynthesizerTest, ASessionThePortalClosedIsMadeAgainForTheNextKey)
{
    PortalKeySynthesizer keys(1);
    ASSERT_TRUE(tap(keys, Key::backspace(), KeySynthesizer::noModifier));
    QString first;
    {
        std::lock_guard lock(remote.mutex);
        first = remote.sessions.last();
    }
    QDBusMessage closed = QDBusMessage::createSignal(
        first, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    closed << QVariantMap {};
    portal->bus().send(closed);
    // The close reaches the synthesizer's thread on its own time; each key until then still
    // goes to the old session.
    EXPECT_TRUE(test::spinUntil([&] {
        tap(keys, Key::backspace(), KeySynthesizer::noModifier);
        return remote.count(QStringLiteral("CreateSession")) == 2;
    }));
    remote.takeKeys();
    ASSERT_TRUE(tap(keys, Key::backspace(), KeySynthesizer::noModifier));
    EXPECT_EQ(
        remote.takeKeys(), (QStringList { QStringLiteral("ff08:1"), QStringLiteral("ff08:0") }));
}

TEST_F(PortalKeySynthesizerTest, HeldKeysAreReleasedAndTheSessionClosedWhenItGoes)
{
    {
        PortalKeySynthesizer keys(1);
        ASSERT_TRUE(keys.keyDown(Key::ofLetter(QLatin1Char('v')), KeySynthesizer::control));
        remote.takeKeys();
    }
    const QStringList released = remote.takeKeys();
    EXPECT_EQ(released.size(), 2);
    EXPECT_TRUE(released.contains(QStringLiteral("76:0")));
    EXPECT_TRUE(released.contains(QStringLiteral("ffe3:0")));
    EXPECT_EQ(remote.session->closes.load(), 1);
}

TEST_F(PortalKeySynthesizerTest, AGrantThePortalKeepsIsHandedBackNextTime)
{
    {
        std::lock_guard lock(remote.mutex);
        remote.restoreTokenGiven = QStringLiteral("grant-1");
    }
    {
        PortalKeySynthesizer keys(2);
        ASSERT_TRUE(tap(keys, Key::backspace(), KeySynthesizer::noModifier));
        std::lock_guard lock(remote.mutex);
        EXPECT_EQ(remote.lastSelectOptions.value(QStringLiteral("persist_mode")).toUInt(), 2u);
        EXPECT_FALSE(remote.lastSelectOptions.contains(QStringLiteral("restore_token")));
    }
    PortalKeySynthesizer again(2);
    ASSERT_TRUE(tap(again, Key::backspace(), KeySynthesizer::noModifier));
    std::lock_guard lock(remote.mutex);
    EXPECT_EQ(remote.lastSelectOptions.value(QStringLiteral("restore_token")).toString(),
        QStringLiteral("grant-1"));
}

} // namespace
} // namespace lumavert

#include "PortalKeySynthesizerTest.moc"
