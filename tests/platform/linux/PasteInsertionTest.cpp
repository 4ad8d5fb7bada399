#include "core/input/InsertionCoordinator.h"
#include "core/input/PasteInserter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QAbstractNativeEventFilter>

#include <qcoro/qcorotask.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <optional>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

// Stands in for a window manager, which changes root-window properties whenever the focus
// moves; this process's GUI connection sees those changes with their server times.
class RootWindowNotes final : public QAbstractNativeEventFilter
{
public:
    RootWindowNotes()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_root = DefaultRootWindow(m_display);
        m_atom = XInternAtom(m_display, "_LUMAVERT_TEST_FOCUS_NOTE", False);
        XSelectInput(m_display, m_root, PropertyChangeMask);
        qGuiApp->installNativeEventFilter(this);
    }

    ~RootWindowNotes() override
    {
        if (!m_display)
            return;
        qGuiApp->removeNativeEventFilter(this);
        XDeleteProperty(m_display, m_root, m_atom);
        XCloseDisplay(m_display);
    }

    // Changes the root window, waits until this process has handled the change, then until the
    // server's time has moved past it, so that whatever happens next is newer.
    bool noteFocusChange()
    {
        if (!m_display)
            return false;
        m_seenByUs.reset();
        const unsigned long noted = change();
        QDeadlineTimer deadline(10000);
        while (m_seenByUs != noted && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_seenByUs != noted)
            return false;
        while (change() <= noted && !deadline.hasExpired()) { }
        return !deadline.hasExpired();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t"
            && (event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            if (notify->window == m_root && notify->atom == m_atom)
                m_seenByUs = notify->time;
        }
        return false;
    }

private:
    // The server time of a new change, from this connection's own notification.
    unsigned long change()
    {
        XChangeProperty(m_display, m_root, m_atom, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
        XEvent event;
        do
            XWindowEvent(m_display, m_root, PropertyChangeMask, &event);
        while (event.xproperty.atom != m_atom);
        return event.xproperty.time;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Atom m_atom = 0;
    std::optional<unsigned long> m_seenByUs;
};

// Real clipboard, real keys, a GTK entry in another process; only the restore's delay runs on a
// fake clock, so the test decides when the restore is due instead of sleeping through it.
class PasteInsertionTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        if (!hasDesktopSession())
            GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
        PasteInserter::resetState();
        pasteboard = std::make_shared<QClipboardPasteboard>();
        keys = std::make_shared<XTestKeySynthesizer>();
        field = std::make_unique<DesktopField>(DesktopField::Kind::gtk);
        ASSERT_TRUE(field->isReady());
        ASSERT_TRUE(field->focus());
    }

    void TearDown() override { PasteInserter::resetState(); }

    // Processes events until `done` holds; false when it never did.
    template<typename Condition> static bool serveUntil(Condition done, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static bool weOwnTheClipboard() { return QGuiApplication::clipboard()->ownsClipboard(); }

    std::optional<QString> plainTextSeenHere()
    {
        const auto items = pasteboard->items();
        if (items.empty())
            return std::nullopt;
        for (const auto& [type, data] : items.front()) {
            if (type == QLatin1String("text/plain") || type == Pasteboard::plainTextType)
                return QString::fromUtf8(data);
        }
        return std::nullopt;
    }

    // The user's clipboard as the field's process copies it, or an empty one.
    void userCopies(const std::optional<QString>& text)
    {
        if (text) {
            // The user moves to the application they copy in.
            ASSERT_TRUE(rootNotes.noteFocusChange());
            ASSERT_EQ(field->ask(QStringLiteral("copy ") + *text), QStringLiteral("ok"));
            ASSERT_TRUE(serveUntil([&] { return !weOwnTheClipboard(); }));
            ASSERT_TRUE(serveUntil([&] { return plainTextSeenHere() == text; }))
                << "the copy never reached this process";
        } else {
            pasteboard->clearContents();
            ASSERT_EQ(field->askServingEvents(QStringLiteral("clip")), QStringLiteral("<none>"));
        }
    }

    // Pastes `text` with Ctrl+V and waits until the field shows `expected`.
    void pasteAndSee(PasteInserter& inserter, const QString& text, const QString& expected)
    {
        auto task = inserter.paste(text);
        // The key-up waits for the fake clock.
        clock.advance(PasteInserter::keyGap);
        ASSERT_TRUE(QCoro::waitFor(std::move(task)));
        auto read = PasteInserter::waitForPasteRead(10s);
        EXPECT_TRUE(QCoro::waitFor(std::move(read))) << "the field never asked for the text";
        EXPECT_EQ(PasteInserter::pasteRead(), true);
        QString shown;
        EXPECT_TRUE(serveUntil([&] {
            shown = field->ask(QStringLiteral("text"));
            return shown == expected;
        })) << shown.toStdString();
    }

    FakeClock clock;
    RootWindowNotes rootNotes;
    std::shared_ptr<QClipboardPasteboard> pasteboard;
    std::shared_ptr<XTestKeySynthesizer> keys;
    std::unique_ptr<DesktopField> field;
};

TEST_F(PasteInsertionTest, pastesWithCtrlVAndPutsTheUserClipboardBack)
{
    for (const std::optional<QString>& userText :
        { std::optional<QString>(QStringLiteral("the user's own words")),
            std::optional<QString>() }) {
        SCOPED_TRACE(userText ? "a text on the clipboard" : "an empty clipboard");
        ASSERT_NO_FATAL_FAILURE(userCopies(userText));
        ASSERT_EQ(field->ask(QStringLiteral("set Hello,  7")), QStringLiteral("ok"));

        PasteInserter inserter(pasteboard, keys, clock);
        const QString dictated = QStringLiteral("wörld 🎉 done");
        ASSERT_NO_FATAL_FAILURE(
            pasteAndSee(inserter, dictated, QStringLiteral("Hello, wörld 🎉 done")));
        // Until the restore is due the clipboard holds the dictated text.
        EXPECT_EQ(field->askServingEvents(QStringLiteral("clip")), dictated);

        clock.advance(PasteInserter::restoreDelay);
        // Checked while this process, the restored content's owner, is alive.
        EXPECT_EQ(field->askServingEvents(QStringLiteral("clip")),
            userText.value_or(QStringLiteral("<none>")));
        const auto items = pasteboard->items();
        EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const Pasteboard::Item& item) {
            return std::any_of(item.begin(), item.end(),
                [](const auto& entry) { return entry.first == PasteInserter::transientType; });
        })) << "our marked item outlived the restore";
        PasteInserter::resetState();
    }
}

TEST_F(PasteInsertionTest, clipboardTheUserChangedAfterThePasteIsKept)
{
    ASSERT_NO_FATAL_FAILURE(userCopies(QStringLiteral("older words")));
    ASSERT_EQ(field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
    PasteInserter inserter(pasteboard, keys, clock);
    ASSERT_NO_FATAL_FAILURE(
        pasteAndSee(inserter, QStringLiteral("dictated text"), QStringLiteral("dictated text")));

    ASSERT_EQ(field->ask(QStringLiteral("copy newer words")), QStringLiteral("ok"));
    ASSERT_TRUE(serveUntil([&] { return !weOwnTheClipboard(); }));
    clock.advance(PasteInserter::restoreDelay + PasteInserter::restoreReadGrace);
    QCoreApplication::processEvents();

    EXPECT_FALSE(weOwnTheClipboard()) << "the restore took the clipboard back";
    EXPECT_EQ(field->askServingEvents(QStringLiteral("clip")), QStringLiteral("newer words"));
}

// Once the user copies in another application, the clipboard's last change is newer than any
// event this process saw; the next paste must still take the clipboard, or Ctrl+V pastes the
// user's copy instead of the dictated text.
TEST_F(PasteInsertionTest, pasteAfterTheUserCopiedElsewhereStillPastesTheDictatedText)
{
    ASSERT_NO_FATAL_FAILURE(userCopies(QStringLiteral("first copy")));
    ASSERT_EQ(field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
    PasteInserter inserter(pasteboard, keys, clock);
    ASSERT_NO_FATAL_FAILURE(pasteAndSee(inserter, QStringLiteral("one "), QStringLiteral("one ")));
    clock.advance(PasteInserter::restoreDelay);
    ASSERT_EQ(field->askServingEvents(QStringLiteral("clip")), QStringLiteral("first copy"));

    ASSERT_NO_FATAL_FAILURE(userCopies(QStringLiteral("second copy")));
    ASSERT_NO_FATAL_FAILURE(
        pasteAndSee(inserter, QStringLiteral("two"), QStringLiteral("one two")));
    clock.advance(PasteInserter::restoreDelay);
    EXPECT_EQ(field->askServingEvents(QStringLiteral("clip")), QStringLiteral("second copy"));
}

// A second paste before the first one's restore keeps the user's clipboard, not the first text.
TEST_F(PasteInsertionTest, backToBackPastesRestoreTheUserClipboard)
{
    ASSERT_NO_FATAL_FAILURE(userCopies(QStringLiteral("kept words")));
    ASSERT_EQ(field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
    PasteInserter inserter(pasteboard, keys, clock);
    ASSERT_NO_FATAL_FAILURE(pasteAndSee(inserter, QStringLiteral("one "), QStringLiteral("one ")));
    ASSERT_NO_FATAL_FAILURE(
        pasteAndSee(inserter, QStringLiteral("two"), QStringLiteral("one two")));

    clock.advance(PasteInserter::restoreDelay);
    EXPECT_EQ(field->askServingEvents(QStringLiteral("clip")), QStringLiteral("kept words"));
}

// A real terminal whose shell takes exactly the bytes of one paste into a file, without echo or
// line editing: a bare Ctrl+V would reach it as the byte ^V.
struct Terminal
{
    const char* name;
    const char* program;
    // The arguments before the command it runs.
    QStringList arguments;
    // A name the desktop gives it (desktop-file id, window class or program).
    const char* id;
    // Its first name, under which the paste keys of another application are tried too.
    bool first = true;
};

void PrintTo(const Terminal& terminal, std::ostream* out)
{
    *out << terminal.name;
}

const QStringList xtermArguments { "-title", "lumavert-paste", "-e" };
// GNOME's terminal (VTE): the client asks the server the session bus starts for a window.
const QStringList gnomeTerminalArguments { "--wait", "--" };
const QStringList konsoleArguments { "-p", "LocalTabTitleFormat=lumavert-paste", "-e" };

const Terminal terminals[] = {
    { "XTerm", "xterm", xtermArguments, "debian-xterm" },
    { "XTermByClass", "xterm", xtermArguments, "XTerm", false },
    { "GnomeTerminal", "gnome-terminal", gnomeTerminalArguments, "org.gnome.Terminal" },
    // A Wayland client named by its process: the server's program.
    { "GnomeTerminalByProcess", "gnome-terminal", gnomeTerminalArguments, "gnome-terminal-server",
        false },
    { "Konsole", "konsole", konsoleArguments, "org.kde.konsole" },
    // Konsole's window class on X11, which names no desktop file.
    { "KonsoleByClass", "konsole", konsoleArguments, "konsole", false },
};

class TerminalPasteTest : public ::testing::TestWithParam<Terminal>
{
public:
    void SetUp() override
    {
        if (!hasDesktopSession())
            GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
        if (QStandardPaths::findExecutable(QString::fromLatin1(GetParam().program)).isEmpty())
            GTEST_SKIP() << GetParam().program << " is not installed (scripts/setup installs it)";
        ASSERT_TRUE(dir.isValid());
        PasteInserter::resetState();
    }
    void TearDown() override
    {
        PasteInserter::resetState();
        // The shell's program ends, and the terminal's window with it.
        QFile::remove(dir.filePath("hold"));
        if (terminal.state() != QProcess::NotRunning) {
            if (!terminal.waitForFinished(5000))
                terminal.kill();
            terminal.waitForFinished(3000);
        }
    }

    // Starts the terminal, waits for its shell and gives its window the focus.
    bool open(int bytes)
    {
        QFile hold(dir.filePath("hold"));
        if (!hold.open(QIODevice::WriteOnly))
            return false;
        hold.close();
        const QString script
            = QStringLiteral("printf '\\033]0;lumavert-paste\\007'; : > '%1/ready'; "
                             "stty -icanon -echo; head -c %2 > '%1/out.part' && "
                             "mv '%1/out.part' '%1/out'; while [ -e '%1/hold' ]; do sleep 0.1; "
                             "done")
                  .arg(dir.path())
                  .arg(bytes);
        terminal.start(QString::fromLatin1(GetParam().program),
            GetParam().arguments + QStringList { "sh", "-c", script });
        if (!terminal.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(30000);
        while (!QFile::exists(dir.filePath("ready")) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (!deadline.hasExpired()) {
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                { "search", "--onlyvisible", "--name", "lumavert-paste" });
            search.waitForFinished(5000);
            const QStringList windows = QString::fromUtf8(search.readAllStandardOutput())
                                            .split(u'\n', Qt::SkipEmptyParts);
            if (!windows.isEmpty()
                && QProcess::execute(
                       QStringLiteral("xdotool"), { "windowfocus", "--sync", windows.last() })
                    == 0) {
                // The terminal's own focus handling settles.
                spinUntil([] { return false; }, 300);
                return true;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return false;
    }

    std::optional<QString> typedIntoShell(int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!QFile::exists(dir.filePath("out")) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QFile out(dir.filePath("out"));
        if (!out.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(out.readAll());
    }

    InsertionOutcome insert(const QString& text, const QString& appID)
    {
        InsertionCoordinator coordinator({ std::make_shared<FakeAccessibility>(),
            std::make_shared<FakeWorkspace>(), std::make_shared<QClipboardPasteboard>(),
            std::make_shared<XTestKeySynthesizer>() });
        DictationContext context;
        context.targetAppBundleID = appID;
        context.targetAppName = QString::fromLatin1(GetParam().name);
        return QCoro::waitFor(coordinator.insert(text, context));
    }

    QTemporaryDir dir;
    QProcess terminal;
};

// By each name the desktop gives it, the terminal gets its own paste keys, and only a paste it
// read counts as inserted.
TEST_P(TerminalPasteTest, pastesWithTheTerminalsOwnKeys)
{
    const QString command = QStringLiteral("git status -s");
    ASSERT_TRUE(open(int(command.size())));
    EXPECT_EQ(insert(command, QString::fromLatin1(GetParam().id)), InsertionOutcome::inserted);
    EXPECT_EQ(typedIntoShell(10000), command);
}

TEST_P(TerminalPasteTest, aPasteTheTerminalHasNoBindingForIsNotReportedAsInserted)
{
    if (!GetParam().first)
        GTEST_SKIP() << "tried under the terminal's first name";
    const QString command = QStringLiteral("git status -s");
    ASSERT_TRUE(open(int(command.size())));
    // Taken for an application of another kind: Ctrl+V, which xterm binds to nothing and the
    // others hand to the program as ^V; or, for xterm, another terminal's Ctrl+Shift+V.
    const bool xterm = GetParam().name == std::string("XTerm");
    EXPECT_EQ(
        insert(command,
            xterm ? QStringLiteral("org.gnome.Terminal") : QStringLiteral("org.gnome.TextEditor")),
        InsertionOutcome::fellBackToClipboard);
    const auto typed = typedIntoShell(500);
    EXPECT_TRUE(!typed || !typed->contains(command)) << typed->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalPasteTest, ::testing::ValuesIn(terminals),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert::test
