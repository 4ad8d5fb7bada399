#include "app/ask/FormFillOverlay.h"
#include "app/ask/FormFiller.h"
#include "app/ui/X11Windows.h"

#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/QClipboardPasteboard.h"
#include "platform/linux/X11KeyEvents.h"
#include "platform/linux/X11Workspace.h"
#include "platform/linux/XTestKeySynthesizer.h"
#include "tests/app/ask/FormFillFakes.h"
#include "tests/support/DesktopField.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowManager.h"

#include <QCoreApplication>
#include <QProcess>
#include <QWindow>

#include <gtest/gtest.h>

// After Qt and GoogleTest: Xlib's macros must not meet their headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// Xlib names a type Status; so does the key-events seam.
#undef Status

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// The entries of the form's window as the walk meets them, by label.
std::map<QString, AccessibilityReader::Element> entriesOf(
    AtspiAccessibilityReader& reader, qint32 pid)
{
    std::map<QString, AccessibilityReader::Element> found;
    const auto application = reader.application(pid, 1s);
    const auto window = application ? reader.focusedWindow(*application, 1s) : std::nullopt;
    if (!window)
        return found;
    std::vector<AccessibilityReader::Element> stack { *window };
    while (!stack.empty()) {
        const auto element = stack.back();
        stack.pop_back();
        const auto role = reader.role(element, 1s);
        // GTK's entries are "text", a password entry "password text".
        if (role == Accessibility::Role::textField || role == Accessibility::Role::textArea
            || role == Accessibility::Role::passwordText) {
            const auto labels = reader.labelledBy(element, 1s);
            if (labels && !labels->isEmpty())
                found[reader.name(labels->constFirst(), 1s).value_or(QString())] = element;
            continue;
        }
        for (const auto& child :
            reader.children(element, 1s).value_or(QList<AccessibilityReader::Element> {}))
            stack.push_back(child);
    }
    return found;
}

// A GTK form of a name, an e-mail, a card number and a password, filled over the real AT-SPI
// tree and typing path from a model that answers every field: only the name and the e-mail are
// typed, the prompt names neither the card nor the password, and the undo clears both again.
TEST(FormFillDesktopTest, fillsOnlyTheUsersOwnDetailsAndTheUndoClearsThem)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    test::freshDefaults();
    SettingsStore().setUserName(QStringLiteral("Ada Lovelace"));
    SnippetStore::write(
        { Snippet::make(QStringLiteral("my email"), QStringLiteral("ada@example.com")) });

    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    test::DesktopField form(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/gtk_form.py"), {});
    ASSERT_TRUE(form.isReady());
    ASSERT_TRUE(form.activate());
    const qint32 pid = qint32(form.pid());

    auto workspace = std::make_shared<X11Workspace>();
    auto accessibility = std::make_shared<AtspiAccessibility>();
    auto reader = std::make_shared<AtspiAccessibilityReader>();
    ASSERT_TRUE(reader->isConnected());
    auto keys = std::make_shared<XTestKeySynthesizer>();
    auto pasteboard = std::make_shared<QClipboardPasteboard>();
    InsertionCoordinator inserter(
        InsertionCoordinator::Services { accessibility, workspace, pasteboard, keys });
    auto keyEvents = std::make_shared<X11KeyEvents>();
    std::atomic<bool> tapRunning { false };
    keyEvents->start([](const KeyEvents::Event&) { return KeyEvents::Disposition::pass; },
        [&](KeyEvents::Status status, const QString&) {
            tapRunning = status == KeyEvents::Status::running;
        });
    ASSERT_TRUE(test::spinUntil([&] { return tapRunning.load(); }));
    ASSERT_TRUE(test::spinUntil([&] {
        const auto front = workspace->frontmostApplication();
        return front && front->processIdentifier == pid;
    }));
    std::map<QString, AccessibilityReader::Element> entries;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            entries = entriesOf(*reader, pid);
            return entries.size() == 4;
        },
        10000));

    FormFillOverlay overlay(FormFillOverlay::Options { workspace, nullptr, true });
    FormFiller::Dependencies dependencies;
    dependencies.reader = reader;
    dependencies.workspace = workspace;
    dependencies.keyEvents = keyEvents;
    dependencies.inserter = &inserter;
    dependencies.paster = &inserter.paster();
    dependencies.overlay = &overlay;
    FormFiller filler(dependencies);

    auto model = std::make_shared<test::FormModel>();
    model->answers.push_back(
        QStringLiteral("{\"1\": \"Ada Lovelace\", \"2\": \"ada@example.com\", \"3\": \"4111 "
                       "1111 1111 1111\", \"4\": \"hunter2\"}"));
    std::optional<FormFiller::Outcome> outcome;
    auto run = [&]() -> QCoro::Task<> {
        outcome = co_await filler.fill(pid, QStringLiteral("fill in this form"), model);
    };
    auto task = run();
    ASSERT_TRUE(test::spinUntil([&] { return outcome.has_value(); }, 20000));
    EXPECT_EQ(*outcome,
        FormFiller::Outcome(
            FormFiller::Filled { QStringLiteral("Filled 2 of 4. Nothing's been sent."), false }));

    const auto textOf = [&](const QString& label) {
        return reader->text(entries.at(label), 0, -1, 1s).value_or(QStringLiteral("<none>"));
    };
    EXPECT_EQ(textOf(QStringLiteral("Name")), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(textOf(QStringLiteral("E-mail")), QStringLiteral("ada@example.com"));
    EXPECT_EQ(textOf(QStringLiteral("Card number")), QString());
    // A password field's text is never read over accessibility: the form itself says.
    EXPECT_EQ(form.ask(QStringLiteral("text 4")), QString());
    ASSERT_EQ(model->prompts.size(), 1);
    EXPECT_FALSE(model->prompts.front().contains(QStringLiteral("Card number")));
    EXPECT_FALSE(model->prompts.front().contains(QStringLiteral("Password")));
    EXPECT_TRUE(model->prompts.front().contains(QStringLiteral("1: Name")));
    EXPECT_TRUE(model->prompts.front().contains(QStringLiteral("2: E-mail")));

    std::optional<std::optional<std::pair<int, int>>> undone;
    auto undo = [&]() -> QCoro::Task<> { undone = co_await filler.undoFill(); };
    auto undoing = undo();
    ASSERT_TRUE(test::spinUntil([&] { return undone.has_value(); }, 20000));
    EXPECT_EQ(*undone, std::optional(std::pair(2, 2)));
    EXPECT_EQ(form.ask(QStringLiteral("text 1")), QString());
    EXPECT_EQ(form.ask(QStringLiteral("text 2")), QString());
    keyEvents->stop();
}

// The top-level window under a point, as the X server routes a click there.
::Window windowUnder(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    ::Window root = None;
    ::Window child = None;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(
        display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    return child;
}

// Under a compositor the overlay lies over the form's window, transient for it, and a click on
// a field goes to the form. Set LUMAVERT_SHOTS to a folder for a picture of it.
TEST(FormFillDesktopTest, theOverlayFollowsTheFormsWindowAndTakesNoClick)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    if (QProcess::execute(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("command -v xcompmgr >/dev/null") })
        != 0)
        GTEST_SKIP() << "needs xcompmgr";
    test::WindowManager windowManager;
    ASSERT_TRUE(windowManager.isReady());
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(5000));
    ASSERT_TRUE(test::spinUntil([] { return X11Windows::compositorRuns(); }));
    test::DesktopField form(
        QStringLiteral(LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/gtk_form.py"), {});
    ASSERT_TRUE(form.isReady());
    ASSERT_TRUE(form.activate());
    const qint32 pid = qint32(form.pid());
    auto workspace = std::make_shared<X11Workspace>();
    AtspiAccessibilityReader reader;
    std::map<QString, AccessibilityReader::Element> entries;
    ASSERT_TRUE(test::spinUntil(
        [&] {
            entries = entriesOf(reader, pid);
            return entries.size() == 4;
        },
        10000));
    const auto application = reader.application(pid, 1s);
    ASSERT_TRUE(application);
    const auto window = reader.focusedWindow(*application, 1s);
    ASSERT_TRUE(window);
    const auto frame = reader.frame(*window, 1s);
    ASSERT_TRUE(frame);

    FormFillOverlay overlay(FormFillOverlay::Options { workspace, nullptr, true });
    const auto target = overlay.findWindow(pid, *frame);
    ASSERT_TRUE(target) << "the form's window is found by its frame";
    EXPECT_EQ(QString::number(target->window), form.window());
    overlay.show(target, *frame);
    ASSERT_NE(overlay.window(), nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return overlay.window()->isExposed(); }));
    for (const QString& label : { QStringLiteral("Card number"), QStringLiteral("Password") })
        overlay.lock(false, reader.frame(entries.at(label), 1s).value_or(QRectF()));
    const QRectF name = reader.frame(entries.at(QStringLiteral("Name")), 1s).value_or(QRectF());
    overlay.highlight(name, 0);
    overlay.highlight(reader.frame(entries.at(QStringLiteral("E-mail")), 1s).value_or(QRectF()), 1);
    test::spinUntil([] { return false; }, 600);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    ::Window transientFor = None;
    ASSERT_TRUE(XGetTransientForHint(display, ::Window(overlay.window()->winId()), &transientFor));
    EXPECT_EQ(quint64(transientFor), target->window);
    const ::Window under = windowUnder(display, int(name.center().x()), int(name.center().y()));
    EXPECT_NE(under, ::Window(overlay.window()->winId()));
    EXPECT_NE(under, ::Window(None));
    XCloseDisplay(display);
    if (const QString shots = qEnvironmentVariable("LUMAVERT_SHOTS"); !shots.isEmpty())
        QProcess::execute(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"),
                shots + QStringLiteral("/form-overlay.png") });

    overlay.hideSoon();
    EXPECT_TRUE(test::spinUntil([&] { return !overlay.window()->isVisible(); }, 5000));
    compositor.terminate();
    compositor.waitForFinished(3000);
    // The next test sees a screen with no compositor, as it began.
    EXPECT_TRUE(test::spinUntil([] { return !X11Windows::compositorRuns(); }));
}

// The key-events backend counts raw presses of the left button anywhere, and no other button.
TEST(FormFillDesktopTest, theKeyEventsBackendCountsLeftButtonPresses)
{
    if (!test::hasDesktopSession())
        GTEST_SKIP() << "needs the desktop session";
    X11KeyEvents keyEvents;
    EXPECT_EQ(keyEvents.leftButtonPresses(), std::nullopt) << "not started";
    std::atomic<bool> running { false };
    keyEvents.start([](const KeyEvents::Event&) { return KeyEvents::Disposition::pass; },
        [&](KeyEvents::Status status, const QString&) {
            running = status == KeyEvents::Status::running;
        });
    ASSERT_TRUE(test::spinUntil([&] { return running.load(); }));
    const quint64 before = keyEvents.leftButtonPresses().value_or(99);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    for (const unsigned int button : { 1u, 3u, 1u }) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
    XCloseDisplay(display);
    EXPECT_TRUE(test::spinUntil([&] { return keyEvents.leftButtonPresses() == before + 2; }));
    keyEvents.stop();
}

} // namespace
} // namespace lumavert
