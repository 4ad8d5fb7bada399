#include "app/dictation/EditUndo.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakeWorkspace.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class EditUndoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workspace->add({ 41, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Editor") });
        workspace->add({ 42, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal") });
        workspace->setFrontmost(41);
    }

    // A field that shows `value` after `inserted` went in at `location` in place of `original`.
    Accessibility::Element field(const QString& value)
    {
        FakeAccessibility::Node node;
        node.pid = 41;
        node.role = Accessibility::Role::textField;
        node.editable = true;
        node.value = value;
        return accessibility->add(QStringLiteral("field"), node);
    }

    // Runs the undo to its end, the fake clock moving on while it waits for the field.
    bool undo()
    {
        auto task = memory.undo();
        for (int step = 0; step < 400 && !task.isReady(); ++step) {
            QCoreApplication::processEvents();
            clock.advance(5ms);
        }
        EXPECT_TRUE(task.isReady());
        return QCoro::waitFor(std::move(task));
    }
    QString valueOf(const Accessibility::Element& element)
    {
        return accessibility->node(element).value.value_or(QString());
    }

    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeKeySynthesizer> keys = std::make_shared<FakeKeySynthesizer>();
    FakeClock clock;
    EditUndo memory { accessibility, workspace, keys, clock };
};

TEST_F(EditUndoTest, putsTheOriginalBackWhileTheFieldStillShowsTheInsertion)
{
    // An emoji before the insertion: offsets are UTF-16 units.
    const auto element = field(QStringLiteral("😀 Dear Sam, we will ship it on Monday."));
    memory.remember(element, 12, QStringLiteral("we will ship it on Monday."),
        QStringLiteral("we ship monday"));
    ASSERT_TRUE(memory.record());
    EXPECT_EQ(memory.record()->valueAfter, valueOf(element));
    EXPECT_TRUE(memory.canUndo());

    EXPECT_TRUE(undo());
    EXPECT_EQ(valueOf(element), QStringLiteral("😀 Dear Sam, we ship monday"));
    // Once is all.
    EXPECT_FALSE(memory.canUndo());
    EXPECT_FALSE(undo());
    EXPECT_EQ(valueOf(element), QStringLiteral("😀 Dear Sam, we ship monday"));
}

TEST_F(EditUndoTest, leavesTheFieldAloneOnceTheTextChangedOrTheTimeIsUp)
{
    struct Case
    {
        const char* name;
        QString typedOver;
        std::chrono::milliseconds later;
    };
    const Case cases[] = {
        { "the user typed over it", QStringLiteral("Dear Sam, something else entirely"), 1s },
        { "eleven seconds later", {}, 11s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = field(QStringLiteral("Dear Sam, Polished words."));
        memory.remember(
            element, 10, QStringLiteral("Polished words."), QStringLiteral("polished words"));
        if (!c.typedOver.isEmpty())
            accessibility->node(element).value = c.typedOver;
        clock.advance(c.later);
        const QString before = valueOf(element);

        EXPECT_FALSE(memory.canUndo());
        EXPECT_FALSE(undo());
        EXPECT_EQ(valueOf(element), before);
    }
}

TEST_F(EditUndoTest, anEmptyInsertionLeavesNothingToUndo)
{
    const auto element = field(QStringLiteral("Dear Sam, "));
    memory.remember(element, 10, QString(), QStringLiteral("what was said"));
    EXPECT_FALSE(memory.record());
    EXPECT_FALSE(memory.canUndo());
    EXPECT_FALSE(undo());
    EXPECT_EQ(valueOf(element), QStringLiteral("Dear Sam, "));
}

TEST_F(EditUndoTest, aPasteIsUndoneWithCtrlZOnlyWhileItsApplicationIsInFront)
{
    const auto element = field(QStringLiteral("typed before"));
    memory.remember(element, 0, QStringLiteral("typed"), QStringLiteral("said"));
    memory.notePasted(41);
    // The paste replaces the typed record.
    EXPECT_FALSE(memory.record());
    EXPECT_TRUE(memory.canUndo());

    workspace->setFrontmost(42);
    EXPECT_FALSE(memory.canUndo());
    EXPECT_FALSE(undo());
    EXPECT_TRUE(keys->posted().empty());

    workspace->setFrontmost(41);
    EXPECT_TRUE(undo());
    const auto z = KeySynthesizer::Key::ofLetter(QLatin1Char('z'));
    EXPECT_EQ(keys->posted(),
        (std::vector<FakeKeySynthesizer::Posted> {
            { z, KeySynthesizer::control, true }, { z, KeySynthesizer::control, false } }));

    memory.notePasted(41);
    clock.advance(10s);
    EXPECT_FALSE(memory.canUndo());
    memory.notePasted(std::nullopt);
    EXPECT_FALSE(memory.pasted());
}

TEST_F(EditUndoTest, findsWhereTheInsertionBegan)
{
    struct Case
    {
        const char* name;
        QString before;
        QString after;
        QString inserted;
        std::optional<int> location;
    };
    const Case cases[] = {
        { "at the end", "Hello ", "Hello world", "world", 6 },
        { "at the start", "rest", "Intro rest", "Intro ", 0 },
        { "over a selection", "a OLD b", "a new b", "new", 2 },
        { "beginning like what followed", "ab", "abab", "ab", 2 },
        { "not there", "abc", "abcd", "xyz", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditUndo::insertionLocation(c.before, c.after, c.inserted), c.location);
    }
}

// A value that differs from the one read after the insertion only in no-break spaces, CR LF
// line ends or surrounding white space is the insertion still standing.
TEST_F(EditUndoTest, aFieldThatOnlyReformattedTheTextCanStillBeUndone)
{
    struct Case
    {
        const char* name;
        QString shownNow;
    };
    const QString after = QStringLiteral("Dear Sam,\nsee you on Thursday.");
    const Case cases[] = {
        { "no-break spaces", QStringLiteral("Dear\u00a0Sam,\nsee\u00a0you on Thursday.") },
        { "CR LF", QStringLiteral("Dear Sam,\r\nsee you on Thursday.") },
        { "white space around", QStringLiteral("  Dear Sam,\nsee you on Thursday.\n") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto element = field(after);
        memory.remember(
            element, 10, QStringLiteral("see you on Thursday."), QStringLiteral("see u thurs"));
        accessibility->node(element).value = c.shownNow;
        EXPECT_TRUE(memory.canUndo());
    }
}

// A field that refuses the original, or answers yes and changes nothing, gets Ctrl+Z instead.
TEST_F(EditUndoTest, aFieldThatRefusesOrIgnoresTheWriteGetsCtrlZ)
{
    using OnSet = FakeAccessibility::Node::OnSet;
    const auto z = KeySynthesizer::Key::ofLetter(QLatin1Char('z'));
    for (const OnSet onSet : { OnSet::refuse, OnSet::ignore }) {
        SCOPED_TRACE(onSet == OnSet::refuse ? "refuses" : "ignores");
        const size_t start = keys->posted().size();
        const auto element = field(QStringLiteral("Dear Sam, Polished words."));
        accessibility->node(element).onSet = onSet;
        memory.remember(
            element, 10, QStringLiteral("Polished words."), QStringLiteral("polished words"));
        EXPECT_TRUE(undo());
        const auto posted = keys->posted();
        EXPECT_EQ(std::vector(posted.begin() + std::ptrdiff_t(start), posted.end()),
            (std::vector<FakeKeySynthesizer::Posted> {
                { z, KeySynthesizer::control, true }, { z, KeySynthesizer::control, false } }));
        EXPECT_FALSE(memory.canUndo());
    }
}

// A field that takes the insertion away and drops the original (Scintilla) never keeps the
// user's text deleted: the original goes in on its own, else the insertion goes back.
TEST_F(EditUndoTest, anUndoThatOnlyDeletedPutsTextBack)
{
    using OnSet = FakeAccessibility::Node::OnSet;
    struct Case
    {
        const char* name;
        // Run after the first write the field takes.
        std::function<void(FakeAccessibility::Node&)> afterWrite;
        bool undone;
        QString field;
        bool ctrlZ;
    };
    const Case cases[] = {
        { "takes the original on its own", {}, true, QStringLiteral("Say hello to all."), false },
        // Nothing goes in any more: the application's own undo takes the deletion back.
        { "takes no insertion at all",
            [](FakeAccessibility::Node& node) { node.onSet = OnSet::refuse; }, false,
            QStringLiteral("Say  to all."), true },
    };
    const auto z = KeySynthesizer::Key::ofLetter(QLatin1Char('z'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t start = keys->posted().size();
        const auto element = field(QStringLiteral("Say HELLO to all."));
        accessibility->node(element).onSet = OnSet::deleteOnly;
        accessibility->afterSet = [&] {
            if (c.afterWrite)
                c.afterWrite(accessibility->node(element));
        };
        memory.remember(element, 4, QStringLiteral("HELLO"), QStringLiteral("hello"));
        EXPECT_EQ(undo(), c.undone);
        EXPECT_EQ(valueOf(element), c.field);
        const auto posted = keys->posted();
        EXPECT_EQ(std::count_if(posted.begin() + std::ptrdiff_t(start), posted.end(),
                      [&](const auto& key) { return key.key == z && key.down; }),
            c.ctrlZ ? 1 : 0);
        accessibility->afterSet = nullptr;
    }
}

// Ctrl+Z in a terminal stops the program running there: a paste into one is never undone.
// After a paste, the user's own next key or click in the application is what Ctrl+Z would take
// back: the paste is forgotten then, and nothing is sent. This system's own keys and a modifier
// held alone change nothing there.
TEST_F(EditUndoTest, aPasteIsForgottenAtTheUsersNextKeyOrClick)
{
    using Key = KeyEvents::Key;
    struct Case
    {
        const char* name;
        std::function<void(FakeKeyEvents&)> act;
        bool kept;
    };
    const Case cases[] = {
        { "a letter typed", [](FakeKeyEvents& k) { k.typeKey(Key::other); }, false },
        { "Return pressed", [](FakeKeyEvents& k) { k.typeKey(Key::returnKey); }, false },
        { "a click in the application", [](FakeKeyEvents& k) { k.pressLeftButton(); }, false },
        { "this system's own key",
            [](FakeKeyEvents& k) { k.typeKey(Key::other, SyntheticEventTag); }, true },
        { "Shift pressed and released",
            [](FakeKeyEvents& k) {
                k.pressModifier(Key::leftShift);
                k.releaseModifier(Key::leftShift);
            },
            true },
        { "nothing", [](FakeKeyEvents&) {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto input = std::make_shared<FakeKeyEvents>();
        input->typeKey(Key::other);
        input->pressLeftButton();
        auto sent = std::make_shared<FakeKeySynthesizer>();
        EditUndo watching(
            accessibility, workspace, sent, clock, std::make_shared<KeyEventsActivity>(input));
        watching.notePasted(41);
        ASSERT_TRUE(watching.canUndo()) << "what came before the paste counts for nothing";
        c.act(*input);
        EXPECT_EQ(watching.canUndo(), c.kept);
        EXPECT_EQ(QCoro::waitFor(watching.undo()), c.kept);
        EXPECT_EQ(sent->posted().size(), c.kept ? 2u : 0u);
    }
}

TEST_F(EditUndoTest, CtrlZNeverGoesToATerminal)
{
    workspace->setFrontmost(42);
    memory.notePasted(42);
    EXPECT_FALSE(memory.canUndo());
    EXPECT_FALSE(undo());

    // Nor when a field's write fails while a terminal is in front.
    const auto element = field(QStringLiteral("Dear Sam, Polished words."));
    accessibility->node(element).onSet = FakeAccessibility::Node::OnSet::refuse;
    memory.remember(
        element, 10, QStringLiteral("Polished words."), QStringLiteral("polished words"));
    EXPECT_FALSE(undo());
    EXPECT_TRUE(keys->posted().empty());
}
} // namespace
} // namespace lumavert
