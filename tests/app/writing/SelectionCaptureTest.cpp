#include "app/writing/SelectionCapture.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"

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
        // A terminal's selection is read from the primary selection and only copied back.
        Case { "terminal", terminal, Role::terminal, std::nullopt, std::nullopt,
            Primary { QStringLiteral("ls -la"), editorPID }, QStringLiteral("ls -la"), false, true,
            false }),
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
