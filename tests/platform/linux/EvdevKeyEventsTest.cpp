#include "platform/linux/EvdevKeyEvents.h"

#include "core/input/EventTapEngine.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TapInbox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <linux/input.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace std::chrono_literals;

namespace lumavert {
namespace {

using Key = KeyEvents::Key;
using M = KeyEvents::Modifier;

// A recorded stream as the kernel writes it: each key change followed by its report.
class Recording
{
public:
    Recording& key(unsigned code, int value)
    {
        add(EV_MSC, MSC_SCAN, int(code));
        add(EV_KEY, code, value);
        return report();
    }
    Recording& press(unsigned code) { return key(code, 1).key(code, 0); }
    Recording& report() { return add(EV_SYN, SYN_REPORT, 0); }
    Recording& dropped() { return add(EV_SYN, SYN_DROPPED, 0); }
    Recording& add(unsigned type, unsigned code, int value)
    {
        input_event event {};
        event.type = quint16(type);
        event.code = quint16(code);
        event.value = value;
        m_bytes.append(reinterpret_cast<const char*>(&event), sizeof event);
        return *this;
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

KeyEvents::Event flags(Key key, KeyEvents::Modifiers modifiers)
{
    return { KeyEvents::Type::flagsChanged, key, modifiers, false, 0 };
}

KeyEvents::Event down(Key key, KeyEvents::Modifiers modifiers = 0, bool repeat = false)
{
    return { KeyEvents::Type::keyDown, key, modifiers, repeat, 0 };
}

// A device in a folder: a FIFO the test writes recordings into, plugged in when made.
class Device
{
public:
    Device(const QString& folder, const QString& name, mode_t mode = 0600)
        : m_path(QFile::encodeName(folder + QLatin1Char('/') + name))
        , m_made(mkfifo(m_path.constData(), mode) == 0)
    {
    }
    ~Device() { close(); }
    bool made() const { return m_made; }
    bool open()
    {
        m_writer = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
        return m_writer >= 0;
    }
    bool write(const Recording& recording)
    {
        const QByteArray& bytes = recording.bytes();
        return ::write(m_writer, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    }
    // The stream ends, as a read fails on a device that went.
    void close()
    {
        if (m_writer >= 0)
            ::close(m_writer);
        m_writer = -1;
    }
    // The node goes, as the kernel removes an unplugged device's.
    bool unplug() { return ::unlink(m_path.constData()) == 0; }
    bool allowReading() { return ::chmod(m_path.constData(), 0600) == 0; }
    QString path() const { return QFile::decodeName(m_path); }

private:
    QByteArray m_path;
    bool m_made = false;
    int m_writer = -1;
};

// What a started reader handed over.
struct Heard
{
    test::TapInbox<KeyEvents::Event> events;
    test::TapInbox<KeyEvents::Status> statuses;

    void start(EvdevKeyEvents& reader)
    {
        reader.start(
            [this](const KeyEvents::Event& event) {
                events.push(event);
                return KeyEvents::Disposition::pass;
            },
            [this](KeyEvents::Status status, const QString&) { statuses.push(status); });
    }
};

using Statuses = std::vector<KeyEvents::Status>;
constexpr KeyEvents::Status running = KeyEvents::Status::running;
constexpr KeyEvents::Status noKeyboard = KeyEvents::Status::noKeyboard;

class EvdevKeyEventsTest : public ::testing::Test
{
protected:
    struct Run
    {
        std::vector<KeyEvents::Event> events;
        std::vector<KeyEvents::Status> statuses;
    };

    // Feeds the recording through a pipe, `chunk` bytes a write, and reads until it ends.
    Run replay(const Recording& recording, qsizetype chunk = 0)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        EvdevKeyEvents events({ QStringLiteral("/proc/self/fd/%1").arg(ends[0]) });
        test::TapInbox<KeyEvents::Event> inbox;
        test::TapInbox<KeyEvents::Status> statuses;
        Run run;
        events.start(
            [&](const KeyEvents::Event& event) {
                inbox.push(event);
                return KeyEvents::Disposition::pass;
            },
            [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
        ::close(ends[0]);
        statuses.waitFor(1);
        const QByteArray& bytes = recording.bytes();
        const qsizetype step = chunk > 0 ? chunk : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step) {
            const auto size = size_t(std::min(step, bytes.size() - at));
            EXPECT_EQ(::write(ends[1], bytes.constData() + at, size), ssize_t(size));
            // Lets the reader take each piece on its own.
            if (chunk > 0)
                std::this_thread::sleep_for(1ms);
        }
        ::close(ends[1]);
        run.statuses = statuses.waitFor(2);
        run.events = inbox.waitFor(0);
        // The reader may still be inside its last hand-over to the inboxes, which go first.
        events.stop();
        return run;
    }
};

struct StreamCase
{
    const char* name;
    Recording recording;
    std::vector<KeyEvents::Event> expected;
};

TEST_F(EvdevKeyEventsTest, RecordedStreamsBecomeTheKeysAndModifiersTheWatcherKnows)
{
    const std::vector<StreamCase> cases {
        { "a held right Ctrl repeats",
            Recording()
                .key(KEY_RIGHTCTRL, 1)
                .key(KEY_RIGHTCTRL, 2)
                .key(KEY_RIGHTCTRL, 2)
                .key(KEY_RIGHTCTRL, 0),
            { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0) } },
        { "a capital letter",
            Recording()
                .key(KEY_LEFTSHIFT, 1)
                .key(KEY_A, 1)
                .key(KEY_A, 2)
                .key(KEY_A, 0)
                .key(KEY_LEFTSHIFT, 0),
            { flags(Key::leftShift, M::leftShift), down(Key::other, M::leftShift),
                down(Key::other, M::leftShift, true), flags(Key::leftShift, 0) } },
        { "the keys that steer a dictation",
            Recording()
                .press(KEY_ESC)
                .press(KEY_SPACE)
                .press(KEY_ENTER)
                .press(KEY_KPENTER)
                .press(KEY_BACKSPACE),
            { down(Key::escape), down(Key::space), down(Key::returnKey), down(Key::keypadEnter),
                down(Key::backspace) } },
        { "each side of each modifier",
            Recording()
                .key(KEY_RIGHTALT, 1)
                .key(KEY_LEFTMETA, 1)
                .key(KEY_RIGHTMETA, 1)
                .key(KEY_LEFTCTRL, 1)
                .key(KEY_LEFTALT, 1)
                .key(KEY_RIGHTSHIFT, 1),
            { flags(Key::rightAlt, M::rightAlt), flags(Key::leftSuper, M::rightAlt | M::leftSuper),
                flags(Key::rightSuper, M::rightAlt | M::leftSuper | M::rightSuper),
                flags(
                    Key::leftControl, M::rightAlt | M::leftSuper | M::rightSuper | M::leftControl),
                flags(Key::leftAlt,
                    M::rightAlt | M::leftSuper | M::rightSuper | M::leftControl | M::leftAlt),
                flags(Key::rightShift,
                    M::rightAlt | M::leftSuper | M::rightSuper | M::leftControl | M::leftAlt
                        | M::rightShift),
                // The stream's end lets go of each.
                flags(Key::leftControl,
                    M::rightAlt | M::leftSuper | M::rightSuper | M::leftAlt | M::rightShift),
                flags(Key::rightShift, M::rightAlt | M::leftSuper | M::rightSuper | M::leftAlt),
                flags(Key::leftAlt, M::rightAlt | M::leftSuper | M::rightSuper),
                flags(Key::rightAlt, M::leftSuper | M::rightSuper),
                flags(Key::leftSuper, M::rightSuper), flags(Key::rightSuper, 0) } },
        { "mouse buttons are no keys", Recording().press(BTN_LEFT).press(BTN_RIGHT), {} },
        // Without the release the talk key would stay down until pressed again.
        { "a queue overflow lets go of what it may have lost",
            Recording().key(KEY_RIGHTCTRL, 1).dropped().add(EV_KEY, KEY_B, 1).report().press(KEY_C),
            { flags(Key::rightControl, M::rightControl), flags(Key::rightControl, 0),
                down(Key::other) } },
    };
    for (const StreamCase& streamCase : cases) {
        SCOPED_TRACE(streamCase.name);
        const Run run = replay(streamCase.recording);
        EXPECT_EQ(run.events, streamCase.expected);
        EXPECT_EQ(
            run.statuses, (std::vector { KeyEvents::Status::running, KeyEvents::Status::ended }));
    }
}

TEST_F(EvdevKeyEventsTest, EventsSplitAcrossReadsArriveWhole)
{
    const Recording recording = Recording().key(KEY_RIGHTALT, 1).press(KEY_X).key(KEY_RIGHTALT, 0);
    const std::vector expected { flags(Key::rightAlt, M::rightAlt), down(Key::other, M::rightAlt),
        flags(Key::rightAlt, 0) };
    EXPECT_EQ(replay(recording, 7).events, expected);
}

TEST_F(EvdevKeyEventsTest, PressesAndClicksAreCountedWhileTheReaderRuns)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keys"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EvdevKeyEvents events({ path });
    EXPECT_EQ(events.keyPresses(), std::nullopt);
    test::TapInbox<KeyEvents::Status> statuses;
    test::TapInbox<KeyEvents::Event> inbox;
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    events.start(
        [&](const KeyEvents::Event& event) {
            inbox.push(event);
            return KeyEvents::Disposition::pass;
        },
        [&](KeyEvents::Status status, const QString&) { statuses.push(status); });
    ASSERT_EQ(statuses.waitFor(1).front(), KeyEvents::Status::running);
    // Two keys, one held long enough to repeat, a modifier, and two clicks of the left button.
    const QByteArray bytes = Recording()
                                 .press(KEY_A)
                                 .key(KEY_B, 1)
                                 .key(KEY_B, 2)
                                 .key(KEY_B, 0)
                                 .press(KEY_LEFTCTRL)
                                 .press(BTN_LEFT)
                                 .press(BTN_RIGHT)
                                 .press(BTN_LEFT)
                                 .press(KEY_Z)
                                 .bytes();
    ASSERT_EQ(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    // The last key's press marks the end of the stream.
    inbox.waitUntil([](const std::vector<KeyEvents::Event>& seen) {
        return seen.size() == 6 && seen.back().type == KeyEvents::Type::keyDown;
    });
    EXPECT_EQ(events.keyPresses(), 3u);
    EXPECT_EQ(events.leftButtonPresses(), 2u);
    ::close(writer);
    events.stop();
    EXPECT_EQ(events.keyPresses(), std::nullopt);
    EXPECT_EQ(events.leftButtonPresses(), std::nullopt);
}

TEST_F(EvdevKeyEventsTest, DevicesThatCannotBeOpenedFailTheTapWithTheReason)
{
    EvdevKeyEvents events({ QStringLiteral("/nonexistent/input/event0") });
    QString detail;
    KeyEvents::Status seen = KeyEvents::Status::running;
    events.start([](const KeyEvents::Event&) { return KeyEvents::Disposition::pass; },
        [&](KeyEvents::Status status, const QString& why) {
            seen = status;
            detail = why;
        });
    EXPECT_EQ(seen, KeyEvents::Status::failed);
    EXPECT_TRUE(detail.contains(QStringLiteral("input group"))) << detail.toStdString();
    EXPECT_FALSE(events.canObserve(Key::function));
    EXPECT_TRUE(events.canObserve(Key::rightSuper));
}

// Two keyboards at once, one of them going while it holds keys: a modifier is up only once no
// keyboard holds it.
TEST_F(EvdevKeyEventsTest, AKeyboardThatGoesLetsGoOfWhatOnlyItHeld)
{
    QTemporaryDir folder;
    Device laptop(folder.path(), QStringLiteral("laptop"));
    Device external(folder.path(), QStringLiteral("external"));
    ASSERT_TRUE(laptop.made() && external.made() && laptop.open() && external.open());
    EvdevKeyEvents reader({ laptop.path(), external.path() });
    Heard heard;
    heard.start(reader);
    ASSERT_EQ(heard.statuses.waitFor(1), Statuses { running });

    const struct
    {
        Device& device;
        Recording recording;
        std::vector<KeyEvents::Event> expected;
    } steps[] {
        { laptop, Recording().key(KEY_RIGHTCTRL, 1),
            { flags(Key::rightControl, M::rightControl) } },
        { external, Recording().key(KEY_RIGHTCTRL, 1).key(KEY_RIGHTCTRL, 0), {} },
        { external, Recording().key(KEY_RIGHTALT, 1),
            { flags(Key::rightAlt, M::rightControl | M::rightAlt) } },
        { laptop, Recording().key(KEY_LEFTSHIFT, 1),
            { flags(Key::leftShift, M::rightControl | M::rightAlt | M::leftShift) } },
    };
    std::vector<KeyEvents::Event> expected;
    for (const auto& step : steps) {
        ASSERT_TRUE(step.device.write(step.recording));
        expected.insert(expected.end(), step.expected.begin(), step.expected.end());
        // The next step's events must not overtake this one's.
        if (!step.expected.empty()) {
            EXPECT_EQ(heard.events.waitFor(expected.size()), expected);
        }
    }
    laptop.close();
    expected.push_back(flags(Key::rightControl, M::rightAlt | M::leftShift));
    expected.push_back(flags(Key::leftShift, M::rightAlt));
    EXPECT_EQ(heard.events.waitFor(expected.size()), expected);
    // The other keyboard still counts for the reader.
    ASSERT_TRUE(external.write(Recording().press(KEY_A)));
    expected.push_back(down(Key::other, M::rightAlt));
    EXPECT_EQ(heard.events.waitFor(expected.size()), expected);
    EXPECT_EQ(heard.statuses.waitFor(1), Statuses { running });
    EXPECT_EQ(reader.keyPresses(), 1u);
    reader.stop();
}

// Keyboards plugged in after the start, re-plugged, or switched away by a KVM: each new
// device in the folder is read, and while none is there the reader says so and counts nothing.
TEST_F(EvdevKeyEventsTest, TheReaderFollowsKeyboardsPluggedInAndOut)
{
    QTemporaryDir folder;
    EvdevKeyEvents reader({}, folder.path());
    Heard heard;
    heard.start(reader);
    ASSERT_EQ(heard.statuses.waitFor(1), Statuses { noKeyboard });
    EXPECT_EQ(reader.keyPresses(), std::nullopt);

    // The old mouse interface speaks no input events: a node of another name is never read.
    Device mice(folder.path(), QStringLiteral("mice"));
    ASSERT_TRUE(mice.made() && mice.open());
    ASSERT_TRUE(mice.write(Recording().press(KEY_X)));
    Device first(folder.path(), QStringLiteral("event3"));
    ASSERT_TRUE(first.made());
    ASSERT_EQ(heard.statuses.waitFor(2), (Statuses { noKeyboard, running }));
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write(Recording().press(KEY_A).key(KEY_RIGHTCTRL, 1)));
    std::vector expected { down(Key::other), flags(Key::rightControl, M::rightControl) };
    EXPECT_EQ(heard.events.waitFor(2), expected);
    EXPECT_EQ(reader.keyPresses(), 1u);

    // Unplugged with Right Ctrl held.
    ASSERT_TRUE(first.unplug());
    expected.push_back(flags(Key::rightControl, 0));
    EXPECT_EQ(heard.events.waitFor(3), expected);
    EXPECT_EQ(heard.statuses.waitFor(3), (Statuses { noKeyboard, running, noKeyboard }));
    EXPECT_EQ(reader.keyPresses(), std::nullopt);

    // Plugged in again under another name; its stream then ends, as a read of a device that
    // went fails.
    Device again(folder.path(), QStringLiteral("event4"));
    ASSERT_TRUE(again.made());
    ASSERT_EQ(heard.statuses.waitFor(4).size(), 4u);
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.write(Recording().press(KEY_B)));
    expected.push_back(down(Key::other));
    EXPECT_EQ(heard.events.waitFor(4), expected);
    EXPECT_EQ(reader.keyPresses(), 2u);
    again.close();
    EXPECT_EQ(heard.statuses.waitFor(5),
        (Statuses { noKeyboard, running, noKeyboard, running, noKeyboard }));
    reader.stop();
    EXPECT_EQ(heard.statuses.waitFor(6).back(), KeyEvents::Status::ended);
    EXPECT_EQ(heard.events.waitFor(0), expected);
}

// A new device node is made before the desktop's rules give it its group and permissions.
TEST_F(EvdevKeyEventsTest, ADeviceIsReadOnceItsPermissionsAllowIt)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not keep root out";
    QTemporaryDir folder;
    {
        // Devices there from the start that none may read: the user is not in the input group.
        Device locked(folder.path(), QStringLiteral("event0"), 0);
        ASSERT_TRUE(locked.made());
        EvdevKeyEvents reader({}, folder.path());
        QString detail;
        KeyEvents::Status status = KeyEvents::Status::running;
        reader.start([](const KeyEvents::Event&) { return KeyEvents::Disposition::pass; },
            [&](KeyEvents::Status what, const QString& why) {
                status = what;
                detail = why;
            });
        EXPECT_EQ(status, KeyEvents::Status::failed);
        EXPECT_TRUE(detail.contains(QStringLiteral("input group"))) << detail.toStdString();
        ASSERT_TRUE(locked.unplug());
    }
    EvdevKeyEvents reader({}, folder.path());
    Heard heard;
    heard.start(reader);
    ASSERT_EQ(heard.statuses.waitFor(1), Statuses { noKeyboard });
    Device late(folder.path(), QStringLiteral("event1"), 0);
    // Made after, so heard after: once it is read, the first has been tried.
    Device marker(folder.path(), QStringLiteral("event2"));
    ASSERT_TRUE(late.made() && marker.made());
    ASSERT_EQ(heard.statuses.waitFor(2), (Statuses { noKeyboard, running }));
    ASSERT_TRUE(late.allowReading());
    ASSERT_TRUE(late.open());
    ASSERT_TRUE(late.write(Recording().press(KEY_SPACE)));
    EXPECT_EQ(heard.events.waitFor(1), std::vector { down(Key::space) });
    reader.stop();
}

TEST_F(EvdevKeyEventsTest, EngineSeesAHoldOfRightSuper)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keys"));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    FakeClock clock;
    EvdevKeyEvents events({ path });
    EventTapEngine engine(HotkeyKey::rightCommand, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(engine.isKeyAvailable(HotkeyKey::rightCommand));
    EXPECT_FALSE(engine.isKeyAvailable(HotkeyKey::fn));

    const QByteArray press = Recording().key(KEY_RIGHTMETA, 1).key(KEY_RIGHTMETA, 2).bytes();
    ASSERT_EQ(::write(writer, press.constData(), size_t(press.size())), ssize_t(press.size()));
    EXPECT_EQ(intents.waitFor(1), std::vector { HotkeyIntent::begin });
    clock.advance(600ms);
    const QByteArray release = Recording().key(KEY_RIGHTMETA, 0).bytes();
    ASSERT_EQ(
        ::write(writer, release.constData(), size_t(release.size())), ssize_t(release.size()));
    EXPECT_EQ(intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::finalize }));
    engine.stop();
    ::close(writer);
}

// Hold-to-talk on a keyboard plugged in after the start, which goes mid-hold: the dictation
// ends as the key's release would end it, instead of recording on.
TEST_F(EvdevKeyEventsTest, AKeyboardThatGoesDuringAHoldEndsTheDictation)
{
    QTemporaryDir folder;
    FakeClock clock;
    EvdevKeyEvents events({}, folder.path());
    EventTapEngine engine(HotkeyKey::rightCommand, events, clock);
    test::TapInbox<HotkeyIntent> intents;
    QObject::connect(&engine, &EventTapEngine::intentDetected,
        [&](HotkeyIntent intent) { intents.push(intent); });
    // With no keyboard yet the tap still runs.
    ASSERT_TRUE(engine.start());

    Device keyboard(folder.path(), QStringLiteral("event0"));
    ASSERT_TRUE(keyboard.made() && keyboard.open());
    // Kept in the FIFO until the reader opens it.
    ASSERT_TRUE(keyboard.write(Recording().key(KEY_RIGHTMETA, 1).key(KEY_RIGHTMETA, 2)));
    EXPECT_EQ(intents.waitFor(1), std::vector { HotkeyIntent::begin });
    clock.advance(600ms);
    ASSERT_TRUE(keyboard.unplug());
    EXPECT_EQ(intents.waitFor(2), (std::vector { HotkeyIntent::begin, HotkeyIntent::finalize }));
    engine.stop();
}

} // namespace
} // namespace lumavert
