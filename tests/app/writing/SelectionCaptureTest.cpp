#include "app/writing/SelectionCapture.h"

#include "core/input/PasteInserter.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cctype>

namespace lumavert {
namespace {

using Role = Accessibility::Role;
using Primary = TextSelection::Primary;

constexpr qint32 editorPID = 100;
constexpr qint32 otherPID = 200;

struct Case
{
    const char* name;
    QString bundle;
    Role role;
    std::optional<QString> value;
    std::optional<Accessibility::Range> selected;
    std::optional<Primary> primary;
    // Expected.
    QString text;
    bool editable;
    bool copied;
    bool hasRange;
    // The field: whether accessibility may write its selection, and whether it takes typing.
    bool settable = true;
    std::optional<bool> takesTyping = std::nullopt;
};

const QString emoji = QStringLiteral("Hi 👋 there");

class SelectionCaptureTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(SelectionCaptureTest, readsWhatMayBeRead)
{
    const Case& c = GetParam();
    auto tree = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    auto selection = std::make_shared<FakeTextSelection>(tree);
    workspace->add({ editorPID, c.bundle, QStringLiteral("Editor") });
    workspace->add({ otherPID, QStringLiteral("org.other.App"), QStringLiteral("Other") });
    workspace->setFrontmost(editorPID);
    FakeAccessibility::Node node;
    node.pid = editorPID;
    node.role = c.role;
    node.value = c.value;
    node.selection = c.selected;
    node.settable = c.settable;
    node.editable = c.takesTyping;
    const auto field = tree->add(QStringLiteral("field"), node);
    tree->setFocused(field);
    selection->setBounds(field, QRectF(10, 20, 30, 16));
    selection->setPrimary(c.primary);

    const CapturedSelection captured = SelectionCapture(tree, workspace, selection).capture();
    EXPECT_EQ(captured.text, c.text);
    EXPECT_EQ(captured.editable, c.editable);
    EXPECT_EQ(captured.copied, c.copied);
    EXPECT_EQ(captured.range.has_value(), c.hasRange);
    EXPECT_EQ(captured.appPID, editorPID);
    EXPECT_EQ(captured.bundleID, c.bundle);
    EXPECT_FALSE(captured.fromPointer || captured.fromLens);
    if (c.hasRange) {
        EXPECT_EQ(captured.range, c.selected);
        EXPECT_EQ(captured.element, field);
        EXPECT_EQ(captured.anchor, QRectF(10, 20, 30, 16));
    }
}

const QString gedit = QStringLiteral("org.gnome.gedit");
const QString keepass = QStringLiteral("org.keepassxc.KeePassXC");
const QString terminal = QStringLiteral("org.gnome.Terminal");

INSTANTIATE_TEST_SUITE_P(SelectionCapture, SelectionCaptureTest,
    ::testing::Values(
        // Offsets are UTF-16: the wave is two units.
        Case { "selection", gedit, Role::textField, emoji, Accessibility::Range { 3, 8 },
            std::nullopt, QStringLiteral("👋 there"), true, false, true },
        Case { "selection wins over primary", gedit, Role::textArea, emoji,
            Accessibility::Range { 0, 2 }, Primary { QStringLiteral("old"), editorPID },
            QStringLiteral("Hi"), true, false, true },
        Case { "caret only: primary of the same app", gedit, Role::textField, emoji,
            Accessibility::Range { 4, 0 }, Primary { QStringLiteral("there"), editorPID },
            QStringLiteral("there"), true, true, false },
        // Only blanks selected: nothing read, so the next way is tried.
        Case { "blank selection: primary of the same app", gedit, Role::textArea,
            QStringLiteral("a \n  b"), Accessibility::Range { 1, 4 },
            Primary { QStringLiteral("b"), editorPID }, QStringLiteral("b"), true, true, false },
        // What is read stays as read, spaces and all.
        Case { "selection with spaces around it", gedit, Role::textArea,
            QStringLiteral("x  word  y"), Accessibility::Range { 1, 8 }, std::nullopt,
            QStringLiteral("  word  "), true, false, true },
        Case { "primary of another app", gedit, Role::textField, emoji,
            Accessibility::Range { 4, 0 }, Primary { QStringLiteral("elsewhere"), otherPID },
            QString(), false, false, false },
        Case { "primary of an unknown owner", gedit, Role::textField, emoji, std::nullopt,
            Primary { QStringLiteral("who"), std::nullopt }, QString(), false, false, false },
        Case { "range past the text", gedit, Role::textField, QStringLiteral("abc"),
            Accessibility::Range { 2, 5 }, std::nullopt, QString(), false, false, false },
        Case { "password field", gedit, Role::passwordText, QStringLiteral("hunter2"),
            Accessibility::Range { 0, 7 }, Primary { QStringLiteral("hunter2"), editorPID },
            QString(), false, false, false },
        Case { "password manager", keepass, Role::textField, QStringLiteral("secret"),
            Accessibility::Range { 0, 6 }, Primary { QStringLiteral("secret"), editorPID },
            QString(), false, false, false },
        // A browser's field that takes typing but no write through accessibility: its selection
        // stays selected, so a paste replaces it.
        Case { "field without accessible writes", QStringLiteral("chromium"), Role::textField,
            QStringLiteral("Say helo"), Accessibility::Range { 0, 8 }, std::nullopt,
            QStringLiteral("Say helo"), true, false, true, false, true },
        Case { "read-only text", gedit, Role::textArea, QStringLiteral("Say helo"),
            Accessibility::Range { 0, 8 }, std::nullopt, QStringLiteral("Say helo"), false, false,
            true, false, false },
        // A terminal's selection is read from the primary selection and only copied back.
        Case { "terminal", terminal, Role::terminal, std::nullopt, std::nullopt,
            Primary { QStringLiteral("ls -la"), editorPID }, QStringLiteral("ls -la"), false, true,
            false },
        // Known by its name where it says nothing over accessibility (xterm): a paste there
        // is typed to its program, never over the selection.
        Case { "terminal without accessibility", QStringLiteral("debian-xterm"), Role::other,
            std::nullopt, std::nullopt, Primary { QStringLiteral("ls -la"), editorPID },
            QStringLiteral("ls -la"), false, true, false }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

struct AnchorCase
{
    const char* name;
    // The front window is a native Wayland one, and where the desktop shows its surface.
    bool unplaced;
    std::optional<QRectF> surface;
    std::optional<QRectF> expected;
};

class SelectionAnchorTest : public ::testing::TestWithParam<AnchorCase>
{
};

// A native Wayland window gives its selection's box from its own corner: the box is only where
// the text is once the window's place is added, and is no anchor at all without it.
TEST_P(SelectionAnchorTest, theAnchorIsOnTheDesktopOrNone)
{
    const AnchorCase& c = GetParam();
    auto tree = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    auto selection = std::make_shared<FakeTextSelection>(tree);
    workspace->add({ editorPID, QStringLiteral("org.gnome.gedit"), QStringLiteral("Editor") });
    workspace->setFrontmost(editorPID);
    workspace->frontUnplaced = c.unplaced;
    if (c.surface)
        workspace->surfaces[editorPID] = *c.surface;
    // Another process's window somewhere else must not lend its place.
    workspace->surfaces[otherPID] = QRectF(900, 900, 100, 100);
    FakeAccessibility::Node node;
    node.pid = editorPID;
    node.role = Role::textField;
    node.value = QStringLiteral("Say helo");
    node.selection = Accessibility::Range { 4, 4 };
    const auto field = tree->add(QStringLiteral("field"), node);
    tree->setFocused(field);
    selection->setBounds(field, QRectF(6, 7, 30, 16));

    const CapturedSelection captured = SelectionCapture(tree, workspace, selection).capture();
    EXPECT_EQ(captured.text, QStringLiteral("helo"));
    EXPECT_EQ(captured.anchor, c.expected);
}

INSTANTIATE_TEST_SUITE_P(SelectionCapture, SelectionAnchorTest,
    ::testing::Values(AnchorCase { "x11", false, QRectF(400, 300, 640, 480), QRectF(6, 7, 30, 16) },
        AnchorCase {
            "native with its surface", true, QRectF(400, 300, 640, 480), QRectF(406, 307, 30, 16) },
        AnchorCase { "native alone", true, std::nullopt, std::nullopt }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(SelectionCaptureFocusTest, theFocusedElementsOwnerIsTheApplication)
{
    auto tree = std::make_shared<FakeAccessibility>();
    auto workspace = std::make_shared<FakeWorkspace>();
    auto selection = std::make_shared<FakeTextSelection>(tree);
    workspace->add({ editorPID, gedit, QStringLiteral("Editor") });
    workspace->add({ otherPID, QStringLiteral("org.other.App"), QStringLiteral("Other") });
    workspace->setFrontmost(otherPID);
    FakeAccessibility::Node node;
    node.pid = editorPID;
    node.role = Role::textField;
    node.value = QStringLiteral("word");
    node.selection = Accessibility::Range { 0, 4 };
    tree->setFocused(tree->add(QStringLiteral("field"), node));
    const CapturedSelection captured = SelectionCapture(tree, workspace, selection).capture();
    EXPECT_EQ(captured.text, QStringLiteral("word"));
    EXPECT_EQ(captured.appPID, editorPID);
    EXPECT_EQ(captured.appName, QStringLiteral("Editor"));
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

const QString userClip = QStringLiteral("the user's own clipboard");

Pasteboard::Item plain(const QString& text)
{
    return { { Pasteboard::plainTextType, text.toUtf8() } };
}

// A text area that shows no selected text over accessibility, in an application whose Ctrl+C
// puts `copies` on the clipboard.
class SelectionCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workspace->add({ editorPID, QStringLiteral("org.gnome.gedit"), QStringLiteral("Editor") });
        workspace->add({ otherPID, QStringLiteral("org.other.App"), QStringLiteral("Other") });
        workspace->setFrontmost(editorPID);
        FakeAccessibility::Node node;
        node.pid = editorPID;
        node.role = Role::textArea;
        tree->setFocused(tree->add(QStringLiteral("field"), node));
        pasteboard->writeItems({ plain(userClip) });
        keys->onKeyDown = [this](const KeySynthesizer::Key& key, KeySynthesizer::Modifiers mods) {
            if (key == KeySynthesizer::Key::ofLetter(QLatin1Char('c'))
                && mods == KeySynthesizer::control && copies)
                pasteboard->writeFromOtherApplication({ *copies });
        };
    }

    void setApp(const QString& bundle)
    {
        workspace->add({ editorPID, bundle, QStringLiteral("App") });
    }

    SelectionCapture reader()
    {
        return SelectionCapture(tree, workspace, selection, { pasteboard, keys });
    }

    // Runs a task on the fake clock to its end; nothing when it never ends.
    template<typename T> std::optional<T> run(QCoro::Task<T> task)
    {
        std::optional<T> result;
        bool done = false;
        // A named lambda: the coroutine reads its captures through it.
        const auto driverBody = [&]() -> QCoro::Task<> {
            result = co_await std::move(task);
            done = true;
        };
        auto driver = driverBody();
        for (int i = 0; i < 200 && !done; ++i) {
            QCoreApplication::processEvents();
            if (!done && !clock.advanceToNextSleeper())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return done ? result : std::nullopt;
    }

    // A capture: its read ends on a worker thread, well within a budget the fake clock never
    // reaches, and its copy waits on the fake clock.
    std::optional<std::optional<CapturedSelection>> capture()
    {
        std::optional<std::optional<CapturedSelection>> result;
        // A named lambda: the coroutine reads its captures through it.
        const auto driverBody = [&]() -> QCoro::Task<> {
            result = co_await reader().capture(std::chrono::hours(1), clock);
        };
        auto driver = driverBody();
        for (int i = 0; i < 2000 && !result; ++i) {
            // The read runs on the pool: the fake time moves on only once it is done, however
            // slow the machine.
            QThreadPool::globalInstance()->waitForDone(30000);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            clock.advance(std::chrono::milliseconds(10));
        }
        return result;
    }

    int copyPresses() const
    {
        int presses = 0;
        for (const auto& posted : keys->posted())
            presses += posted.down && posted.key == KeySynthesizer::Key::ofLetter(QLatin1Char('c'));
        return presses;
    }

    std::shared_ptr<FakeAccessibility> tree = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeTextSelection> selection = std::make_shared<FakeTextSelection>(tree);
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    FakeClock clock;
    std::optional<Pasteboard::Item> copies = plain(QStringLiteral(" copied words "));
};

TEST_F(SelectionCopyTest, copiesWhatAccessibilityHidAndRestoresTheClipboard)
{
    const auto captured = capture();
    ASSERT_TRUE(captured && *captured);
    EXPECT_EQ((*captured)->text, QStringLiteral(" copied words "));
    EXPECT_TRUE((*captured)->copied);
    EXPECT_TRUE((*captured)->editable);
    EXPECT_EQ(copyPresses(), 1);
    EXPECT_EQ(pasteboard->readPlainText(), userClip);
}

TEST_F(SelectionCopyTest, neverCopiesWhereCtrlCDoesHarm)
{
    struct Case
    {
        const char* name;
        QString bundle;
        Role role;
    };
    const Case cases[] = {
        { "terminal", QStringLiteral("org.gnome.Terminal"), Role::textArea },
        { "terminal role", QStringLiteral("org.gnome.gedit"), Role::terminal },
        { "password manager", QStringLiteral("org.keepassxc.KeePassXC"), Role::textArea },
        { "keyring prompt", QStringLiteral("gcr-prompter"), Role::textArea },
        { "polkit agent", QStringLiteral("polkit-gnome-authentication-agent-1"), Role::textArea },
        { "password field", QStringLiteral("org.gnome.gedit"), Role::passwordText },
    };
    for (const Case& c : cases) {
        setApp(c.bundle);
        FakeAccessibility::Node node;
        node.pid = editorPID;
        node.role = c.role;
        tree->setFocused(tree->add(QString::fromLatin1(c.name), node));
        const auto captured = capture();
        ASSERT_TRUE(captured && *captured) << c.name;
        EXPECT_TRUE((*captured)->text.isEmpty()) << c.name;
    }
    EXPECT_EQ(copyPresses(), 0);
    EXPECT_EQ(pasteboard->readPlainText(), userClip);
}

TEST_F(SelectionCopyTest, neverCopiesFromThisApplicationsOwnWindows)
{
    // Whatever this program calls itself: Ctrl+C into its own panel copies its own text.
    const auto own = qint32(QCoreApplication::applicationPid());
    workspace->add({ own, QStringLiteral("org.gnome.gedit"), QStringLiteral("Lumavert") });
    workspace->setFrontmost(own);
    FakeAccessibility::Node node;
    node.pid = own;
    node.role = Role::textArea;
    tree->setFocused(tree->add(QStringLiteral("own field"), node));
    const auto captured = capture();
    ASSERT_TRUE(captured && *captured);
    EXPECT_TRUE((*captured)->text.isEmpty());
    EXPECT_EQ(copyPresses(), 0);
    EXPECT_EQ(pasteboard->readPlainText(), userClip);
}

TEST_F(SelectionCopyTest, aCaretWithoutSelectionIsNotCopied)
{
    FakeAccessibility::Node node;
    node.pid = editorPID;
    node.role = Role::textArea;
    node.value = QStringLiteral("text");
    node.selection = Accessibility::Range { 2, 0 };
    tree->setFocused(tree->add(QStringLiteral("caret"), node));
    const auto captured = capture();
    ASSERT_TRUE(captured && *captured);
    EXPECT_TRUE((*captured)->text.isEmpty());
    EXPECT_EQ(copyPresses(), 0);
}

TEST_F(SelectionCopyTest, waitsForTheUsersModifiersToComeUp)
{
    keys->held = { KeySynthesizer::alt, KeySynthesizer::alt, KeySynthesizer::alt,
        KeySynthesizer::noModifier };
    const qint64 start = clock.monotonicMs();
    qint64 pressedAt = -1;
    const auto copy = keys->onKeyDown;
    keys->onKeyDown = [&](const KeySynthesizer::Key& key, KeySynthesizer::Modifiers mods) {
        pressedAt = clock.monotonicMs() - start;
        copy(key, mods);
    };
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(QStringLiteral(" copied words ")));
    EXPECT_EQ(pressedAt, 60);
}

TEST_F(SelectionCopyTest, doesNotCopyOnceAnotherApplicationCameToTheFront)
{
    keys->held = { KeySynthesizer::shift, KeySynthesizer::noModifier };
    // The user switches windows while the copy waits for Shift.
    workspace->setFrontmostAfterQueries(1, otherPID);
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(copyPresses(), 0);
    EXPECT_EQ(pasteboard->readPlainText(), userClip);
}

TEST_F(SelectionCopyTest, aCopyThatNeverComesLeavesTheClipboardAlone)
{
    copies.reset();
    const qint64 changes = pasteboard->changeCount();
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(clock.monotonicMs() - start, 25 * 20 + 150);
    EXPECT_EQ(pasteboard->changeCount(), changes);
    EXPECT_EQ(copyPresses(), 1);
}

TEST_F(SelectionCopyTest, anEditorsCopyOfNoSelectionIsNotASelection)
{
    copies = Pasteboard::Item { { Pasteboard::plainTextType, "whole line\n" },
        { SelectionCapture::editorDataType, R"({"version":1,"isFromEmptySelection" : true})" } };
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(pasteboard->readPlainText(), userClip);
}

// Ctrl+C would take a password manager's copy away for good: nothing of it is read or replaced.
TEST_F(SelectionCopyTest, aPasswordManagersCopyIsNotCopiedOver)
{
    const Pasteboard::Item secret { { Pasteboard::plainTextType, "hunter2" },
        { QStringLiteral("x-kde-passwordManagerHint"), "secret" } };
    pasteboard->writeFromOtherApplication({ secret });
    pasteboard->takeTypesRead();
    const qint64 changes = pasteboard->changeCount();
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(copyPresses(), 0);
    EXPECT_EQ(pasteboard->changeCount(), changes);
    EXPECT_FALSE(pasteboard->takeTypesRead().contains(Pasteboard::plainTextType));
}

TEST_F(SelectionCopyTest, failedKeysLeaveTheClipboardUntouched)
{
    keys->setFailing(true);
    const qint64 changes = pasteboard->changeCount();
    EXPECT_EQ(run(reader().copyThroughPasteboard(editorPID, clock)),
        std::optional<std::optional<QString>>(std::optional<QString>()));
    EXPECT_EQ(pasteboard->changeCount(), changes);
}

} // namespace
} // namespace lumavert
