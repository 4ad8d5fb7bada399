#include "app/dictation/DraftAwareInserter.h"

#include "app/dictation/FocusedContext.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/TestSupport.h"

#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeSpellChecker.h"
#include "tests/support/FakeInserter.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

// A draft editor in memory: its text, its selection, and whether it takes changes.
class FakeTextView final : public LocalTextView
{
public:
    QString value;
    int start = 0;
    int length = 0;
    bool editable = true;
    int replacements = 0;

    QString text() const override { return value; }
    int selectionStart() const override { return start; }
    int selectionLength() const override { return length; }
    bool isEditable() const override { return editable; }
    void commitPreedit() override { }
    bool replace(int at, int count, const QString& text) override
    {
        if (!editable)
            return false;
        value.replace(at, count, text);
        start = at + int(text.size());
        length = 0;
        ++replacements;
        return true;
    }
    void caretAt(const QString& marked)
    {
        // "|" marks the caret, "[" and "]" a selection.
        value = marked;
        if (const qsizetype bar = value.indexOf(u'|'); bar >= 0) {
            value.remove(bar, 1);
            start = int(bar);
            length = 0;
            return;
        }
        const qsizetype open = value.indexOf(u'[');
        value.remove(open, 1);
        const qsizetype close = value.indexOf(u']');
        value.remove(close, 1);
        start = int(open);
        length = int(close - open);
    }
};

class FakeTargets final : public LocalTextTargets
{
public:
    FakeTextView* active = nullptr;
    bool inPanel = false;
    LocalTextView* activeDraftEditor() override { return active; }
    bool activeEditorInPanel() const override { return active && inPanel; }
};

constexpr qint32 ownPID = 4242;

class DraftInsertionTest : public ::testing::Test
{
protected:
    DictationContext context(std::optional<qint32> pid, std::optional<QString> selected = {})
    {
        DictationContext c;
        c.targetPID = pid;
        c.selectedText = std::move(selected);
        return c;
    }
    InsertionOutcome insert(const QString& text, const DictationContext& c)
    {
        return QCoro::waitFor(inserter.insert(text, c));
    }

    std::shared_ptr<test::FakeInserter> fallback = std::make_shared<test::FakeInserter>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    DraftAwareInserter inserter { fallback };
    FakeTargets targets;
    FakeTextView view;

    void SetUp() override { inserter.setLocalTargets(&targets, ownPID, pasteboard); }
};

TEST_F(DraftInsertionTest, TextIsFittedToWhereItLands)
{
    struct Case
    {
        const char* name;
        QString marked, spoken, expected;
    };
    const Case cases[] = {
        { "after a comma", "We met,|", "The meeting went well.", "We met, the meeting went well." },
        { "before a word", "|tomorrow", "See you.", "See you tomorrow" },
        { "ellipsis stays", "|then", "Well...", "Well... then" },
        { "start of the text", "|", "Hello there.", "Hello there." },
        { "after a sentence", "Done.|", "Next one.", "Done. Next one." },
        { "new line", "Line one\n|", "Second line.", "Line one\nSecond line." },
        { "after a bracket", "(|)", "aside", "(aside)" },
        { "capitals stay", "and|", "NASA called", "and NASA called" },
        { "a one-letter word stays", "well,|", "I agree", "well, I agree" },
        { "selection replaced as spoken", "one [two] three", "Deux.", "one Deux. three" },
    };
    targets.active = &view;
    for (const Case& c : cases) {
        view.caretAt(c.marked);
        EXPECT_EQ(insert(c.spoken, context(ownPID)), InsertionOutcome::inserted) << c.name;
        EXPECT_EQ(view.value, c.expected) << c.name;
        EXPECT_TRUE(inserter.lastLandedInDraft()) << c.name;
    }
    EXPECT_TRUE(fallback->calls.empty());
}

TEST_F(DraftInsertionTest, WhereADictationGoes)
{
    struct Case
    {
        const char* name;
        bool editor;
        bool inPanel;
        std::optional<qint32> pid;
        InsertionOutcome outcome;
        bool toFallback;
        bool intoDraft;
        bool copied;
    };
    const Case cases[] = {
        { "quick draft while another app is in front", true, true, 77, InsertionOutcome::inserted,
            false, true, false },
        { "drafts page while another app is in front", true, false, 77, InsertionOutcome::inserted,
            true, false, false },
        { "drafts page with us in front", true, false, ownPID, InsertionOutcome::inserted, false,
            true, false },
        { "us in front with no field", false, false, ownPID, InsertionOutcome::fellBackToClipboard,
            false, false, true },
        { "another app, no editor", false, false, 77, InsertionOutcome::inserted, true, false,
            false },
    };
    for (const Case& c : cases) {
        fallback->calls.clear();
        pasteboard->clearContents();
        view.caretAt("Start|");
        targets.active = c.editor ? &view : nullptr;
        targets.inPanel = c.inPanel;
        EXPECT_EQ(insert("words", context(c.pid)), c.outcome) << c.name;
        EXPECT_EQ(fallback->calls.size(), c.toFallback ? 1u : 0u) << c.name;
        EXPECT_EQ(view.value, c.intoDraft ? "Start words" : "Start") << c.name;
        EXPECT_EQ(inserter.lastLandedInDraft(), c.intoDraft) << c.name;
        EXPECT_EQ(
            pasteboard->readPlainText(), c.copied ? std::optional<QString>("words") : std::nullopt)
            << c.name;
    }
}

TEST_F(DraftInsertionTest, ASpokenEditReplacesItsTargetOrNothing)
{
    targets.active = &view;
    targets.inPanel = true;
    struct Case
    {
        const char* name;
        QString text;
        DraftAwareInserter::Range range;
        QString expected;
        bool changed;
    };
    const Case cases[] = {
        { "in place", "Buy milk and eggs", { 4, 4 }, "Buy bread and eggs", true },
        { "moved once", "Now: Buy milk and eggs", { 4, 4 }, "Now: Buy bread and eggs", true },
        { "moved and now twice", "milk, milk", { 4, 4 }, "milk, milk", false },
        { "gone", "Buy eggs", { 4, 4 }, "Buy eggs", false },
    };
    for (const Case& c : cases) {
        pasteboard->clearContents();
        view.value = c.text;
        view.start = 0;
        view.length = 0;
        inserter.setEditTarget(DraftAwareInserter::EditTarget { c.range, "milk" });
        const InsertionOutcome outcome = insert("bread", context(77, QStringLiteral("milk")));
        EXPECT_EQ(view.value, c.expected) << c.name;
        EXPECT_FALSE(inserter.editTarget()) << c.name;
        if (c.changed) {
            EXPECT_EQ(outcome, InsertionOutcome::inserted) << c.name;
        } else {
            // Not in the draft: another application was in front, so the fallback has it.
            EXPECT_EQ(fallback->calls.size(), 1u) << c.name;
            fallback->calls.clear();
        }
    }
}

TEST_F(DraftInsertionTest, TheDictionarySaysWhichCapitalsGo)
{
    auto spelling = std::make_shared<FakeSpellChecker>();
    // "paris" is only known capitalised, as a name is; "the" both ways.
    spelling->addLanguage(QStringLiteral("en_US"), { "the", "meeting", "went" });
    inserter.setSpelling(spelling);
    targets.active = &view;
    struct Case
    {
        const char* spoken;
        const char* expected;
    };
    const Case cases[] = {
        { "The meeting went well.", "We met, the meeting went well." },
        { "Paris was lovely.", "We met, Paris was lovely." },
        { "Zorbly things.", "We met, Zorbly things." },
    };
    for (const Case& c : cases) {
        view.caretAt(QStringLiteral("We met,|"));
        insert(QString::fromUtf8(c.spoken), context(ownPID));
        EXPECT_EQ(view.value, QString::fromUtf8(c.expected)) << c.spoken;
    }
    EXPECT_TRUE(inserter.shouldLowercase(QStringLiteral("the")));
    const QStringList installed { "de", "en_GB", "en_US" };
    EXPECT_EQ(DraftAwareInserter::spellingLanguage(installed, "en_GB"), "en_GB");
    EXPECT_EQ(DraftAwareInserter::spellingLanguage(installed, "de_AT"), "de");
    EXPECT_EQ(DraftAwareInserter::spellingLanguage(installed, "fr_FR"), "en_US");
    EXPECT_EQ(DraftAwareInserter::spellingLanguage({ "fr" }, "C"), "");
    EXPECT_FALSE(inserter.shouldLowercase(QStringLiteral("paris")));
}

TEST_F(DraftInsertionTest, ADraftSelectionBecomesTheSpokenEditsTarget)
{
    targets.active = &view;
    view.caretAt("Dear Sam, [see you soon] and thanks");
    const auto selected = inserter.takeDraftSelection();
    ASSERT_EQ(selected, std::optional<QString>("see you soon"));
    // The selection moves before the result comes: the target is still found.
    view.value.prepend(QStringLiteral("Hi. "));
    view.start = 0;
    view.length = 0;
    EXPECT_EQ(insert("I look forward to seeing you", context(ownPID, *selected)),
        InsertionOutcome::inserted);
    EXPECT_EQ(view.value, "Hi. Dear Sam, I look forward to seeing you and thanks");

    for (const QString& marked : { QString("no [   ] words"), QString("a caret|") }) {
        view.caretAt(marked);
        EXPECT_FALSE(inserter.takeDraftSelection()) << marked.toStdString();
        EXPECT_FALSE(inserter.editTarget()) << marked.toStdString();
    }
    targets.active = nullptr;
    EXPECT_FALSE(inserter.takeDraftSelection());
}

TEST_F(DraftInsertionTest, WithThisAppInFrontTheContextReadsTheDraftsSelection)
{
    test::freshDefaults();
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->add(Workspace::RunningApplication { ownPID, "lumavert", "Lumavert" });
    workspace->setFrontmost(ownPID);
    FocusedContext context(std::make_shared<FakeAccessibility>(), workspace, ownPID);
    EXPECT_FALSE(context.selectedText()); // no target given: nothing of ours is edited

    auto shared = std::make_shared<DraftAwareInserter>(fallback);
    shared->setLocalTargets(&targets, ownPID, pasteboard);
    context.setLocalEditTarget(shared);
    targets.active = &view;
    view.caretAt("one [two] three");
    EXPECT_EQ(context.selectedText(), std::optional<QString>("two"));
    ASSERT_TRUE(shared->editTarget());
    EXPECT_EQ(shared->editTarget()->range, (DraftAwareInserter::Range { 4, 3 }));

    SettingsStore().setVoiceCommands(false);
    EXPECT_FALSE(context.selectedText());
}

TEST_F(DraftInsertionTest, ASelectionMadeWhileSpeakingStays)
{
    targets.active = &view;
    view.caretAt("alpha [beta] gamma");
    inserter.setStartSelection(DraftAwareInserter::Range { 0, 0 });
    insert("delta", context(ownPID));
    EXPECT_EQ(view.value, "alpha beta delta gamma");
    EXPECT_FALSE(inserter.startSelection());

    view.editable = false; // locked while a polish runs
    view.caretAt("locked|");
    EXPECT_EQ(insert("more", context(ownPID)), InsertionOutcome::fellBackToClipboard);
    EXPECT_EQ(view.value, "locked");
    EXPECT_EQ(pasteboard->readPlainText(), std::optional<QString>("more"));
}

// A dictation into a draft as the dictation runs it: its start reads the context, its key-up the
// selection a spoken edit is about, then the text lands. A selection made in between stays,
// with the words after it; one there from the start is the spoken edit's.
TEST_F(DraftInsertionTest, TheDictationsStartTellsASelectionMadeWhileSpeaking)
{
    struct Case
    {
        const char* name;
        QString atStart;
        QString atKeyUp;
        QString landed;
    };
    const Case cases[] = {
        { "selected while speaking", "alpha beta| gamma", "alpha [beta] gamma",
            "alpha beta delta gamma" },
        { "selected from the start", "alpha [beta] gamma", "alpha [beta] gamma",
            "alpha delta gamma" },
        { "a caret throughout", "alpha beta| gamma", "alpha beta| gamma",
            "alpha beta delta gamma" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::freshDefaults();
        auto workspace = std::make_shared<FakeWorkspace>();
        workspace->add(Workspace::RunningApplication { ownPID, "lumavert", "Lumavert" });
        workspace->setFrontmost(ownPID);
        FocusedContext source(std::make_shared<FakeAccessibility>(), workspace, ownPID);
        auto shared = std::make_shared<DraftAwareInserter>(fallback);
        shared->setLocalTargets(&targets, ownPID, pasteboard);
        source.setLocalEditTarget(shared);
        targets.active = &view;

        view.caretAt(c.atStart);
        (void)source.context();
        view.caretAt(c.atKeyUp);
        const std::optional<QString> selected = source.selectedText();
        EXPECT_EQ(
            QCoro::waitFor(shared->insert(QStringLiteral("delta"), context(ownPID, selected))),
            InsertionOutcome::inserted);
        EXPECT_EQ(view.value, c.landed);
        EXPECT_FALSE(shared->startSelection());
    }
}

} // namespace
