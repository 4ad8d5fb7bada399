#include "app/dictation/PreviousAppPaste.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/LogLines.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

constexpr qint32 ownPID = 7;
const Workspace::RunningApplication editor { 41, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };

class PreviousAppPasteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        workspace->add({ ownPID, QStringLiteral("ai.lumavert.mac"), QStringLiteral("Lumavert") });
        workspace->add(editor);
        // The user came from the editor, then clicked this application's window.
        workspace->setFrontmost(editor.processIdentifier);
        previous.refresh();
        workspace->setFrontmost(ownPID);
        previous.refresh();

        PreviousAppPaste::Dependencies dependencies;
        dependencies.workspace = workspace;
        dependencies.previous = &previous;
        dependencies.insert
            = [this](QString text, DictationContext context) -> QCoro::Task<InsertionOutcome> {
            inserted.push_back({ text, context });
            co_return outcome;
        };
        dependencies.hasEditableFocus = [this](qint32 pid, Accessibility::Timeout timeout) {
            EXPECT_EQ(timeout, 1000ms);
            focusQuestions.push_back(clock.monotonicMs());
            return pid == editor.processIdentifier && editableAfterMs >= 0
                && clock.monotonicMs() >= editableAfterMs;
        };
        dependencies.clock = &clock;
        paste = std::make_unique<PreviousAppPaste>(std::move(dependencies));
        QObject::connect(paste.get(), &PreviousAppPaste::copyRequested,
            [this](const QString& text) { copied.append(text); });
        QObject::connect(paste.get(), &PreviousAppPaste::noticeRequested,
            [this](const QString& text, double seconds) {
                notices.push_back({ text, seconds });
            });
    }

    // Lets the paste's waits run out on the fake clock.
    void runOut()
    {
        for (int step = 0; step < 200 && paste->inFlight(); ++step) {
            QCoreApplication::processEvents();
            clock.advance(10ms);
        }
        QCoreApplication::processEvents();
    }

    using Notice = std::pair<QString, double>;

    FakeClock clock;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    PreviousApp previous { workspace, ownPID };
    std::unique_ptr<PreviousAppPaste> paste;
    InsertionOutcome outcome = InsertionOutcome::inserted;
    // When, on the fake clock, the editor's field takes the focus; -1 never.
    qint64 editableAfterMs = 0;
    std::vector<std::pair<QString, DictationContext>> inserted;
    std::vector<qint64> focusQuestions;
    QStringList copied;
    std::vector<Notice> notices;
};

TEST_F(PreviousAppPasteTest, goesBackToThePreviousApplicationAndTypesThere)
{
    paste->pasteIntoPreviousApp(QStringLiteral("Hello from the history"));
    EXPECT_TRUE(paste->inFlight());
    runOut();

    EXPECT_EQ(workspace->activations, std::vector<qint32> { editor.processIdentifier });
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].first, QStringLiteral("Hello from the history"));
    EXPECT_EQ(inserted[0].second.targetPID, editor.processIdentifier);
    EXPECT_EQ(inserted[0].second.targetAppBundleID, editor.bundleIdentifier);
    EXPECT_EQ(inserted[0].second.targetAppName, editor.localizedName);
    // It waits for the window to settle before asking for the field.
    ASSERT_FALSE(focusQuestions.empty());
    EXPECT_GE(focusQuestions[0], 150);
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(paste->inFlight());
}

TEST_F(PreviousAppPasteTest, eachInsertionOutcomeHasItsNotice)
{
    struct Case
    {
        InsertionOutcome outcome;
        std::vector<Notice> notices;
    };
    const Case cases[] = {
        { InsertionOutcome::inserted, {} },
        { InsertionOutcome::frontmostChanged, { { PreviousAppPaste::copiedText(), 3 } } },
        { InsertionOutcome::fellBackToClipboard, { { PreviousAppPaste::copiedText(), 3 } } },
        { InsertionOutcome::blockedSecureField,
            { { QStringLiteral("Can't type in this field. Nothing pasted."), 3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.outcome));
        notices.clear();
        outcome = c.outcome;
        workspace->setFrontmost(ownPID);
        paste->pasteIntoPreviousApp(QStringLiteral("text"));
        runOut();
        EXPECT_EQ(notices, c.notices);
    }
}

TEST_F(PreviousAppPasteTest, withNowhereToGoTheTextIsCopied)
{
    // An empty text does nothing at all.
    paste->pasteIntoPreviousApp(QString());
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_TRUE(notices.empty());

    // The editor has quit.
    workspace->remove(editor.processIdentifier);
    paste->pasteIntoPreviousApp(QStringLiteral("kept text"));
    EXPECT_FALSE(paste->inFlight());
    EXPECT_EQ(copied, QStringList { QStringLiteral("kept text") });
    EXPECT_EQ(notices, (std::vector<Notice> { { PreviousAppPaste::copiedText(), 3 } }));
    EXPECT_TRUE(inserted.empty());
}

TEST_F(PreviousAppPasteTest, waitsAboutASecondForTheApplicationToComeToTheFront)
{
    workspace->activationMovesFront = false;
    {
        // It comes to the front on the 30th check.
        workspace->setFrontmostAfterQueries(30, editor.processIdentifier);
        paste->pasteIntoPreviousApp(QStringLiteral("late but there"));
        runOut();
        ASSERT_EQ(inserted.size(), 1u);
        EXPECT_TRUE(copied.isEmpty());
    }
    workspace->setFrontmost(ownPID);
    test::LogLines log;
    const qint64 start = clock.monotonicMs();
    paste->pasteIntoPreviousApp(QStringLiteral("never there"));
    runOut();
    EXPECT_EQ(inserted.size(), 1u);
    EXPECT_EQ(copied, QStringList { QStringLiteral("never there") });
    EXPECT_EQ(notices, (std::vector<Notice> { { PreviousAppPaste::copiedText(), 3 } }));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("paste into previous app: it never came to the front — copied")));
    // 49 waits of 20 ms after the first check.
    EXPECT_GE(clock.monotonicMs() - start, 49 * 20);
    EXPECT_LE(clock.monotonicMs() - start, 49 * 20 + 50);
}

TEST_F(PreviousAppPasteTest, asksForTheFocusedFieldTwiceBeforeCopying)
{
    struct Case
    {
        const char* name;
        qint64 editableAfterMs;
        bool inserts;
    };
    const Case cases[] = {
        { "a field that shows up within the extra wait", 300, true },
        { "no field at all", -1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace->setFrontmost(ownPID);
        inserted.clear();
        copied.clear();
        notices.clear();
        focusQuestions.clear();
        editableAfterMs = c.editableAfterMs < 0 ? -1 : clock.monotonicMs() + c.editableAfterMs;
        test::LogLines log;
        paste->pasteIntoPreviousApp(QStringLiteral("words"));
        runOut();
        EXPECT_EQ(focusQuestions.size(), 2u);
        EXPECT_EQ(inserted.size(), c.inserts ? 1u : 0u);
        if (!c.inserts) {
            EXPECT_EQ(copied, QStringList { QStringLiteral("words") });
            EXPECT_EQ(notices, (std::vector<Notice> { { PreviousAppPaste::clickFirstText(), 4 } }));
            EXPECT_TRUE(log.lines().contains(
                QStringLiteral("paste into previous app: no focused text field — copied")));
        }
    }
}

// A terminal reads a bare Ctrl+V as a control character: the advice names the keys that paste
// where the text is to go, the terminal's own, or those of the application the user went to.
TEST_F(PreviousAppPasteTest, theAdviceNamesThePasteKeysOfWhereTheTextGoes)
{
    const Workspace::RunningApplication konsole { 43, QStringLiteral("konsole"),
        QStringLiteral("Konsole") };
    const Workspace::RunningApplication xterm { 44, QStringLiteral("XTerm"),
        QStringLiteral("XTerm") };
    workspace->add(konsole);
    workspace->add(xterm);
    workspace->setFrontmost(konsole.processIdentifier);
    previous.refresh();
    workspace->setFrontmost(ownPID);
    previous.refresh();

    struct Case
    {
        const char* name;
        InsertionOutcome outcome;
        // -1: the terminal never shows a focused field.
        qint64 editableAfterMs;
        // Where the user is when the insertion ends; none: still in the terminal.
        std::optional<qint32> frontAfter;
        Notice notice;
    };
    const Case cases[] = {
        { "the paste was not read", InsertionOutcome::fellBackToClipboard, 0, std::nullopt,
            { QStringLiteral("Copied — press Ctrl+Shift+V to paste"), 3 } },
        { "no field to paste in", InsertionOutcome::inserted, -1, std::nullopt,
            { QStringLiteral("Copied — click where it goes, then press Ctrl+Shift+V"), 4 } },
        { "the user went to xterm", InsertionOutcome::frontmostChanged, 0, xterm.processIdentifier,
            { QStringLiteral("Copied — press Shift+Insert to paste"), 3 } },
        { "the user came back here", InsertionOutcome::frontmostChanged, 0, ownPID,
            { QStringLiteral("Copied — press Ctrl+V to paste"), 3 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        outcome = c.outcome;
        editableAfterMs = c.editableAfterMs;
        workspace->setFrontmost(ownPID);
        PreviousAppPaste::Dependencies dependencies;
        dependencies.workspace = workspace;
        dependencies.previous = &previous;
        dependencies.insert
            = [&](QString, DictationContext context) -> QCoro::Task<InsertionOutcome> {
            EXPECT_EQ(context.targetAppBundleID, konsole.bundleIdentifier);
            if (c.frontAfter)
                workspace->setFrontmost(*c.frontAfter);
            co_return outcome;
        };
        dependencies.hasEditableFocus = [&](qint32 pid, Accessibility::Timeout) {
            return pid == konsole.processIdentifier && editableAfterMs >= 0;
        };
        dependencies.clock = &clock;
        paste = std::make_unique<PreviousAppPaste>(std::move(dependencies));
        QObject::connect(paste.get(), &PreviousAppPaste::noticeRequested,
            [this](const QString& text, double seconds) {
                notices.push_back({ text, seconds });
            });
        paste->pasteIntoPreviousApp(QStringLiteral("ls"));
        runOut();
        EXPECT_EQ(notices, std::vector<Notice> { c.notice });
    }
}

TEST_F(PreviousAppPasteTest, aSecondRequestDuringAPasteIsDropped)
{
    paste->pasteIntoPreviousApp(QStringLiteral("first"));
    paste->pasteIntoPreviousApp(QStringLiteral("second"));
    paste->insertIntoFrontApp(QStringLiteral("third"), editor);
    runOut();
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(inserted[0].first, QStringLiteral("first"));
    EXPECT_TRUE(copied.isEmpty());

    // Into the front application straight away, with its context.
    outcome = InsertionOutcome::blockedSecureField;
    paste->insertIntoFrontApp(QStringLiteral("direct"), editor);
    runOut();
    ASSERT_EQ(inserted.size(), 2u);
    EXPECT_EQ(inserted[1].second.targetPID, editor.processIdentifier);
    EXPECT_EQ(notices.back().first, PreviousAppPaste::secureText);
    EXPECT_FALSE(paste->inFlight());
}

TEST(PreviousAppTest, remembersTheLastOtherApplicationUntilItQuits)
{
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->add({ ownPID, QStringLiteral("ai.lumavert.mac"), QStringLiteral("Lumavert") });
    workspace->add(editor);
    workspace->add({ 42, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal") });
    PreviousApp previous(workspace, ownPID);
    EXPECT_FALSE(previous.app());

    workspace->setFrontmost(ownPID);
    previous.refresh();
    EXPECT_FALSE(previous.app());
    workspace->setFrontmost(42);
    previous.refresh();
    workspace->setFrontmost(editor.processIdentifier);
    previous.refresh();
    workspace->setFrontmost(ownPID);
    previous.refresh();
    workspace->setFrontmost(std::nullopt);
    previous.refresh();
    EXPECT_EQ(previous.app(), editor);

    workspace->remove(editor.processIdentifier);
    EXPECT_FALSE(previous.app());
}

} // namespace
} // namespace lumavert
