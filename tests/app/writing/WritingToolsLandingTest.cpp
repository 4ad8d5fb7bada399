#include "app/writing/WritingToolsLanding.h"

#include "app/dictation/EditUndo.h"
#include "core/input/AccessibleTextInserter.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/FakeInserter.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Range = Accessibility::Range;

constexpr qint32 editorPID = 100;
constexpr qint32 thirdPID = 300;

// Types over the field's selection, as the real road does.
class TypingInserter final : public TextInserting
{
public:
    explicit TypingInserter(std::shared_ptr<FakeAccessibility> tree)
        : m_tree(std::move(tree))
    {
    }

    InsertionOutcome outcome = InsertionOutcome::inserted;
    std::vector<QString> texts;

    QCoro::Task<InsertionOutcome> insert(QString text, DictationContext) override
    {
        texts.push_back(text);
        AccessibleTextInserter::lastReceipt().reset();
        if (outcome == InsertionOutcome::inserted) {
            if (const auto focused = m_tree->focusedElement(Accessibility::Timeout { 300 })) {
                FakeAccessibility::Node& node = m_tree->node(*focused);
                const Range range = node.selection.value_or(Range {});
                const QString before = node.value.value_or(QString());
                node.value = QString(before).replace(range.location, range.length, text);
                node.selection = Range { range.location + int(text.size()), 0 };
                // Typed through accessibility, as the real road's receipt tells.
                AccessibleTextInserter::lastReceipt() = AccessibleTextInserter::Receipt { *focused,
                    node.pid.value_or(0), before, *node.value, QDateTime() };
            }
        }
        co_return outcome;
    }

private:
    std::shared_ptr<FakeAccessibility> m_tree;
};

class WritingToolsLandingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workspace->add({ editorPID, QStringLiteral("org.gnome.gedit"), QStringLiteral("Editor") });
        workspace->add({ thirdPID, QStringLiteral("org.other.App"), QStringLiteral("Other") });
        workspace->setFrontmost(editorPID);
        // Activation works at once unless a test says otherwise.
        selection->onActivate = [this](qint32 pid) {
            workspace->setFrontmost(pid);
            return true;
        };
        FakeAccessibility::Node node;
        node.pid = editorPID;
        node.role = Accessibility::Role::textArea;
        node.value = QStringLiteral("Say 👋 helo to all");
        node.selection = Range { 0, 0 };
        field = tree->add(QStringLiteral("field"), node);
        tree->setFocused(field);
        // A paste that lands: the focused field's selection becomes the text.
        inserter->onInsert = [this] { pasteIntoFocus(inserter->calls.back().text); };
    }

    void pasteIntoFocus(const QString& text)
    {
        if (inserter->outcome != InsertionOutcome::inserted)
            return;
        const auto focused = tree->focusedElement(Accessibility::Timeout { 300 });
        if (!focused)
            return;
        FakeAccessibility::Node& node = tree->node(*focused);
        const Range range = node.selection.value_or(Range {});
        node.value = node.value.value_or(QString()).replace(range.location, range.length, text);
    }

    CapturedSelection captured(Range range = { 7, 4 }, const QString& text = QStringLiteral("helo"))
    {
        CapturedSelection s;
        s.text = text;
        s.appPID = editorPID;
        s.bundleID = QStringLiteral("org.gnome.gedit");
        s.appName = QStringLiteral("Editor");
        s.element = field;
        s.range = range;
        s.editable = true;
        return s;
    }

    std::optional<InsertionOutcome> land(const CapturedSelection& s, const QString& result,
        std::shared_ptr<TextInserting> insertion = nullptr)
    {
        WritingToolsLanding landing({ tree, workspace, selection, pasteboard,
            insertion ? insertion : inserter, &clock, [this] { return &undo; } });
        hearNotices(landing);
        std::optional<std::optional<InsertionOutcome>> answer;
        // Named, so its captures outlive the first suspension.
        auto run = [&]() -> QCoro::Task<void> { answer = co_await landing.land(s, result); };
        auto task = run();
        while (!answer && clock.advanceToNextSleeper()) { }
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(std::nullopt);
    }

    QString clipboardText()
    {
        const auto items = pasteboard->items();
        if (items.size() != 1)
            return {};
        for (const auto& [type, data] : items.front())
            if (type == Pasteboard::plainTextType)
                return QString::fromUtf8(data);
        return {};
    }

    std::shared_ptr<FakeAccessibility> tree = std::make_shared<FakeAccessibility>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakeTextSelection> selection = std::make_shared<FakeTextSelection>(tree);
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<test::FakeInserter> inserter = std::make_shared<test::FakeInserter>();
    FakeClock clock;
    void hearNotices(WritingToolsLanding& landing)
    {
        QObject::connect(&landing, &WritingToolsLanding::noticeRequested,
            [this](const QString& notice) { notices.push_back(notice); });
    }

    Accessibility::Element field;
    std::vector<QString> notices;
    EditUndo undo { tree, workspace, std::make_shared<FakeKeySynthesizer>(), clock };
};

TEST_F(WritingToolsLandingTest, afterClickingIntoAThirdAppTheRangeIsSelectedAgainAndReplaced)
{
    workspace->setFrontmost(thirdPID);
    EXPECT_EQ(land(captured(), QStringLiteral("hello")), InsertionOutcome::inserted);
    EXPECT_EQ(selection->activations(), std::vector<qint32> { editorPID });
    ASSERT_EQ(selection->selects().size(), 1u);
    EXPECT_EQ(selection->selects()[0].second, (Range { 7, 4 }));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("hello"));
    EXPECT_EQ(inserter->calls[0].context.targetPID, editorPID);
    EXPECT_EQ(inserter->calls[0].context.targetAppBundleID, QStringLiteral("org.gnome.gedit"));
    EXPECT_TRUE(notices.empty());
}

TEST_F(WritingToolsLandingTest, anApplicationThatWontComeBackIsWaitedForThenInsertedAnyway)
{
    workspace->setFrontmost(thirdPID);
    selection->onActivate = [](qint32) { return false; };
    inserter->outcome = InsertionOutcome::frontmostChanged;
    const qint64 start = clock.monotonicMs();
    EXPECT_EQ(land(captured(), QStringLiteral("hello")), InsertionOutcome::frontmostChanged);
    EXPECT_EQ(clock.monotonicMs() - start, 25 * 20 + 150);
    EXPECT_EQ(workspace->frontmostQueries(), 1 + 25);
    EXPECT_EQ(notices, std::vector<QString> { WritingToolsLanding::copied });
}

// A paste goes to whatever window is in front, which may not be the target's (a desktop that
// raised another window instead): the result counts only once its field is seen holding it,
// however late the paste arrives within the wait; else it is said to be on the clipboard.
TEST_F(WritingToolsLandingTest, aPasteCountsOnlyOnceTheFieldHoldsIt)
{
    struct Case
    {
        const char* name;
        // Waits after the keys went before the paste shows in the field; none: it never does.
        std::optional<int> waitsBeforeItShows;
        std::optional<InsertionOutcome> outcome;
    };
    for (const Case& c : { Case { "at once", 0, InsertionOutcome::inserted },
             Case { "late", WritingToolsLanding::focusChecks - 2, InsertionOutcome::inserted },
             Case { "never", std::nullopt, InsertionOutcome::fellBackToClipboard } }) {
        SCOPED_TRACE(c.name);
        tree->node(field).value = QStringLiteral("Say 👋 helo to all");
        notices.clear();
        pasteboard->clearContents();
        bool sent = false;
        inserter->onInsert = [&] {
            sent = true;
            if (c.waitsBeforeItShows == 0)
                pasteIntoFocus(inserter->calls.back().text);
        };
        WritingToolsLanding landing(
            { tree, workspace, selection, pasteboard, inserter, &clock, [this] { return &undo; } });
        hearNotices(landing);
        std::optional<std::optional<InsertionOutcome>> answer;
        auto run = [&]() -> QCoro::Task<void> {
            answer = co_await landing.land(captured(), QStringLiteral("hello"));
        };
        auto task = run();
        int waits = 0;
        while (!answer && clock.advanceToNextSleeper())
            if (sent && c.waitsBeforeItShows && ++waits == *c.waitsBeforeItShows)
                pasteIntoFocus(inserter->calls.back().text);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.outcome);
        const bool landed = c.outcome == InsertionOutcome::inserted;
        EXPECT_EQ(notices,
            landed ? std::vector<QString> {}
                   : std::vector<QString> { WritingToolsLanding::copied });
        EXPECT_EQ(clipboardText(), landed ? QString() : QStringLiteral("hello"));
    }
}

TEST_F(WritingToolsLandingTest, aSelectionStillInPlaceIsNotMovedAgain)
{
    tree->node(field).selection = Range { 7, 4 };
    land(captured(), QStringLiteral("hello"));
    EXPECT_TRUE(selection->selects().empty());
    EXPECT_TRUE(selection->activations().empty());
}

struct Failure
{
    const char* name;
    std::function<void(FakeAccessibility&, CapturedSelection&)> change;
    bool fromPointer;
    QString notice;
};

class LandingFailureTest : public WritingToolsLandingTest,
                           public ::testing::WithParamInterface<Failure>
{
};

TEST_P(LandingFailureTest, leavesTheResultOnTheClipboardAndSaysWhy)
{
    const Failure& f = GetParam();
    CapturedSelection s = captured();
    s.fromPointer = f.fromPointer;
    f.change(*tree, s);
    land(s, QStringLiteral("Hello."));
    EXPECT_TRUE(inserter->calls.empty());
    EXPECT_EQ(clipboardText(), QStringLiteral("Hello."));
    EXPECT_EQ(notices, std::vector<QString> { f.notice });
}

INSTANTIATE_TEST_SUITE_P(WritingToolsLanding, LandingFailureTest,
    ::testing::Values(Failure { "paragraph_edited",
                          [](FakeAccessibility& t, CapturedSelection& s) {
                              t.node(*s.element).value = QStringLiteral("Say 👋 hero to all");
                          },
                          true, WritingToolsLanding::paragraphChanged },
        Failure { "paragraph_gone",
            [](FakeAccessibility& t, CapturedSelection& s) { t.node(*s.element).value.reset(); },
            true, WritingToolsLanding::paragraphChanged },
        Failure { "selection_edited",
            [](FakeAccessibility& t, CapturedSelection& s) {
                t.node(*s.element).value = QStringLiteral("Oh, Say 👋 helo to all");
            },
            false, WritingToolsLanding::paragraphChanged },
        Failure { "field_gone",
            [](FakeAccessibility&, CapturedSelection& s) {
                s.element = Accessibility::Element { s.element->service, QStringLiteral("closed") };
            },
            false, WritingToolsLanding::fieldGone },
        Failure { "password_field",
            [](FakeAccessibility& t, CapturedSelection& s) {
                t.node(*s.element).role = Accessibility::Role::passwordText;
            },
            false, WritingToolsLanding::cannotType }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WritingToolsLandingTest, theParagraphUnderThePointerIsFocusedAndSelectedFirst)
{
    CapturedSelection s = captured();
    s.fromPointer = true;
    EXPECT_EQ(land(s, QStringLiteral("hello")), InsertionOutcome::inserted);
    EXPECT_EQ(selection->focuses(), std::vector<Accessibility::Element> { field });
    ASSERT_FALSE(selection->selects().empty());
    EXPECT_EQ(selection->selects().front().second, (Range { 7, 4 }));
}

TEST_F(WritingToolsLandingTest, afterClickingAnotherFieldOfTheAppTheResultGoesBackToItsOwn)
{
    FakeAccessibility::Node second;
    second.pid = editorPID;
    second.role = Accessibility::Role::textField;
    second.value = QStringLiteral("second field");
    second.selection = Range { 6, 0 };
    const Accessibility::Element clicked = tree->add(QStringLiteral("second"), second);
    tree->setFocused(clicked);
    auto typing = std::make_shared<TypingInserter>(tree);
    EXPECT_EQ(land(captured(), QStringLiteral("hello"), typing), InsertionOutcome::inserted);
    EXPECT_EQ(tree->node(field).value, QStringLiteral("Say 👋 hello to all"));
    EXPECT_EQ(tree->node(clicked).value, QStringLiteral("second field"));
    EXPECT_EQ(selection->focuses(), std::vector<Accessibility::Element> { field });
}

// The application takes the focus a few turns of its loop after it was asked: the result still
// goes in; only a focus that never comes sends it to the clipboard.
TEST_F(WritingToolsLandingTest, aFocusThatComesLateIsWaitedForWithABound)
{
    struct Case
    {
        int sleepsBeforeFocus;
        bool inserted;
    };
    for (const Case c : { Case { 0, true }, Case { 3, true },
             Case { WritingToolsLanding::focusChecks + 5, false } }) {
        SCOPED_TRACE(c.sleepsBeforeFocus);
        FakeAccessibility::Node second;
        second.pid = editorPID;
        second.role = Accessibility::Role::textField;
        second.value = QStringLiteral("second field");
        const Accessibility::Element clicked
            = tree->add(QStringLiteral("second") + QString::number(c.sleepsBeforeFocus), second);
        tree->setFocused(clicked);
        tree->node(field).value = QStringLiteral("Say 👋 helo to all");
        notices.clear();
        bool asked = false;
        selection->onFocus = [&](const Accessibility::Element&) {
            asked = true;
            return c.sleepsBeforeFocus == 0;
        };
        auto typing = std::make_shared<TypingInserter>(tree);
        WritingToolsLanding landing(
            { tree, workspace, selection, pasteboard, typing, &clock, [this] { return &undo; } });
        hearNotices(landing);
        std::optional<std::optional<InsertionOutcome>> answer;
        auto run = [&]() -> QCoro::Task<void> {
            answer = co_await landing.land(captured(), QStringLiteral("hello"));
        };
        auto task = run();
        int sleeps = 0;
        while (!answer && clock.advanceToNextSleeper()) {
            if (asked && ++sleeps == c.sleepsBeforeFocus)
                tree->setFocused(field);
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->has_value(), c.inserted);
        EXPECT_EQ(tree->node(field).value,
            c.inserted ? QStringLiteral("Say 👋 hello to all")
                       : QStringLiteral("Say 👋 helo to all"));
        EXPECT_EQ(tree->node(clicked).value, QStringLiteral("second field"));
        EXPECT_EQ(notices,
            c.inserted ? std::vector<QString> {}
                       : std::vector<QString> { WritingToolsLanding::copied });
    }
}

TEST_F(WritingToolsLandingTest, insertionOutcomesBecomeTheirNotices)
{
    struct Case
    {
        InsertionOutcome outcome;
        std::vector<QString> notices;
        QString clipboard;
    };
    const Case cases[] = {
        { InsertionOutcome::inserted, {}, QString() },
        { InsertionOutcome::fellBackToClipboard, { WritingToolsLanding::copied }, QString() },
        { InsertionOutcome::blockedSecureField, { WritingToolsLanding::cannotType },
            QStringLiteral("hello") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.outcome).toStdString());
        // The paste before went in.
        tree->node(field).value = QStringLiteral("Say 👋 helo to all");
        notices.clear();
        pasteboard->clearContents();
        inserter->outcome = c.outcome;
        EXPECT_EQ(land(captured(), QStringLiteral("hello")), c.outcome);
        EXPECT_EQ(notices, c.notices);
        EXPECT_EQ(clipboardText(), c.clipboard);
    }
}

TEST_F(WritingToolsLandingTest, aCopiedSelectionKeepsItsWhiteSpaceExceptBrowserLineBreaks)
{
    CapturedSelection s = captured();
    s.copied = true;
    s.text = QStringLiteral("\n  helo \n");
    s.element.reset();
    s.range.reset();
    land(s, QStringLiteral("  hello  "));
    ASSERT_EQ(inserter->calls.size(), 1u);
    EXPECT_EQ(inserter->calls[0].text, QStringLiteral("\n  hello \n"));
    EXPECT_TRUE(selection->selects().empty());

    s.bundleID = QStringLiteral("firefox");
    land(s, QStringLiteral("hello"));
    ASSERT_EQ(inserter->calls.size(), 2u);
    EXPECT_EQ(inserter->calls[1].text, QStringLiteral("  hello "));
}

} // namespace
} // namespace lumavert

namespace lumavert {
namespace {

struct UndoCase
{
    const char* name;
    bool copied;
    bool withField;
    InsertionOutcome outcome;
    // What the memory held before: a paste, else a record of an earlier replacement.
    bool pastedBefore;
    bool recordAfter;
    bool pastedAfter;
    bool earlierKept;
};

class LandingUndoTest : public WritingToolsLandingTest,
                        public ::testing::WithParamInterface<UndoCase>
{
};

TEST_P(LandingUndoTest, theUndoMemoryFollowsHowTheResultWentIn)
{
    const UndoCase& c = GetParam();
    FakeAccessibility::Node other;
    other.pid = editorPID;
    other.role = Accessibility::Role::textField;
    other.value = QStringLiteral("earlier text");
    const auto earlier = tree->add(QStringLiteral("earlier"), other);
    if (c.pastedBefore)
        undo.notePasted(thirdPID);
    else
        undo.remember(earlier, 0, QStringLiteral("earlier"), QStringLiteral("old"));
    const auto before = undo.record();
    const auto pastedBefore = undo.pasted();

    CapturedSelection s = captured();
    s.copied = c.copied;
    if (!c.withField) {
        s.element.reset();
        s.range.reset();
    }
    tree->node(field).selection = Range { 7, 4 };
    auto typing = std::make_shared<TypingInserter>(tree);
    typing->outcome = c.outcome;
    clock.advance(5s);
    // UTF-16 units: the wave is two of them.
    const QString result = QStringLiteral("hello 👋");
    EXPECT_EQ(land(s, result, typing), c.outcome);
    const QDateTime landed = clock.now();

    if (c.earlierKept) {
        EXPECT_EQ(undo.record(), before);
        EXPECT_EQ(undo.pasted(), pastedBefore);
        return;
    }
    if (c.recordAfter) {
        ASSERT_TRUE(undo.record());
        const EditUndo::Record& record = *undo.record();
        EXPECT_EQ(record.element, field);
        EXPECT_EQ(record.location, 7);
        EXPECT_EQ(record.insertedLength, 8);
        EXPECT_EQ(record.inserted, result);
        EXPECT_EQ(record.original, QStringLiteral("helo"));
        // Read after the insertion, not before it.
        EXPECT_EQ(record.valueAfter, QStringLiteral("Say 👋 hello 👋 to all"));
        EXPECT_EQ(record.expires, landed.addSecs(10));
    } else {
        EXPECT_FALSE(undo.record());
    }
    if (c.pastedAfter) {
        ASSERT_TRUE(undo.pasted());
        EXPECT_EQ(undo.pasted()->pid, editorPID);
        EXPECT_EQ(undo.pasted()->expires, landed.addSecs(10));
    } else {
        EXPECT_FALSE(undo.pasted());
    }
}

INSTANTIATE_TEST_SUITE_P(WritingToolsLanding, LandingUndoTest,
    ::testing::Values(UndoCase { "typed_over_a_selection_replaces_the_earlier_record", false, true,
                          InsertionOutcome::inserted, false, true, false, false },
        UndoCase { "typed_over_a_selection_clears_a_paste", false, true, InsertionOutcome::inserted,
            true, true, false, false },
        UndoCase { "pasted_over_a_copied_selection", true, true, InsertionOutcome::inserted, false,
            false, true, false },
        UndoCase { "typed_without_a_field_forgets_everything", false, false,
            InsertionOutcome::inserted, false, false, false, false },
        UndoCase { "typed_without_a_field_forgets_a_paste", false, false,
            InsertionOutcome::inserted, true, false, false, false },
        UndoCase { "only_copied_leaves_the_memory_alone", false, true,
            InsertionOutcome::fellBackToClipboard, false, false, false, true },
        UndoCase { "a_secure_field_leaves_the_memory_alone", false, true,
            InsertionOutcome::blockedSecureField, true, false, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace lumavert
