#include "InsertionFixture.h"

#include "core/input/AppQuirks.h"
#include "core/input/FieldWrite.h"

namespace lumavert::test {
namespace {

using Result = AccessibleTextInserter::Result;
using Role = Accessibility::Role;
using namespace std::chrono_literals;

class AccessibleTextInserterTest : public InsertionFixture
{
public:
    Result insert(const QString& text, std::optional<qint32> pid = targetPID,
        std::optional<QString> bundleID = std::nullopt, bool forcePaste = false)
    {
        AccessibleTextInserter inserter(*accessibility, clock);
        return drive(inserter.insert(text, pid, bundleID, forcePaste));
    }
    FakeAccessibility::Node& target() { return accessibility->node(field); }
};

// How targets take a set, and what the field is seen to hold: the write is done only once the
// field shows it, seen at its event or at a read the bound ends with, never after fixed sleeps.
struct Target
{
    const char* name;
    std::function<void(AccessibleTextInserterTest&)> arrange;
    Result result;
    // The field afterwards.
    QString field;
    // When the insertion had its answer, on the fake clock.
    std::chrono::milliseconds decidedWithin;
    // Whether the application's sets are known to be ignored afterwards.
    bool remembered = false;
    // Whether the set left a deleted selection to put back.
    bool removed = false;
};

void PrintTo(const Target& target, std::ostream* out)
{
    *out << target.name;
}

class AccessibleTextLandingTest : public AccessibleTextInserterTest,
                                  public ::testing::WithParamInterface<Target>
{
};

using Events = FakeAccessibility::Node::Events;
using OnSet = FakeAccessibility::Node::OnSet;

const Target targets[] = {
    { "landsAtOnce", {}, Result::landed, "Hello world", 0ms },
    // A toolkit that tells of the change with its event and shows it a frame later.
    { "showsItAFrameAfterItsEvent", [](auto& t) { t.target().staleReadsAfterSet = 2; },
        Result::landed, "Hello world", FieldWrite::frame },
    // GTK-like: the text shows once the event has come, on the next turn of the loop.
    { "showsItWithItsLateEvent", [](auto& t) { t.target().events = Events::late; }, Result::landed,
        "Hello world", 5ms },
    // Firefox-like: the set is taken, nothing changes, no event ever comes.
    { "ignoresTheSetWithoutAWord",
        [](auto& t) {
            t.target().onSet = OnSet::ignore;
            t.target().events = Events::none;
        },
        Result::notPossible, "Hello ", FieldWrite::settleBound, true },
    // Scintilla-like: the set answers success and the field keeps its text.
    { "answersSuccessAndChangesNothing", [](auto& t) { t.target().onSet = OnSet::ignore; },
        Result::notPossible, "Hello ", FieldWrite::settleBound, true },
    // A set that took the selection away and dropped the text: the next road writes there. Its
    // insertion may still follow the deletion's event, so the bound decides.
    { "deletesTheSelectionAndDropsTheText",
        [](auto& t) {
            t.target().value = QStringLiteral("Hello there");
            t.target().selection = Accessibility::Range { 6, 5 };
            t.target().onSet = OnSet::deleteOnly;
        },
        Result::notPossible, "Hello ", FieldWrite::settleBound, true, true },
    // The field can't be read after the set: counted as in, and never written again.
    { "cantBeReadBack",
        [](auto& t) { t.accessibility->afterSet = [&t] { t.target().value.reset(); }; },
        Result::unseen, "<unreadable>", FieldWrite::settleBound },
    // A backend that hears no events: the read after the set decides at once.
    { "withoutEventsOneReadDecides",
        [](auto& t) {
            t.accessibility->setHearsTextChanges(false);
            t.target().staleReadsAfterSet = 1;
        },
        Result::landed, "Hello world", 0ms },
    { "withoutEventsAnIgnoredSetIsSeenAtOnce",
        [](auto& t) {
            t.accessibility->setHearsTextChanges(false);
            t.target().onSet = OnSet::ignore;
        },
        Result::notPossible, "Hello ", 0ms, true },
};

TEST_P(AccessibleTextLandingTest, theWriteIsDoneOnlyWhenTheFieldHoldsIt)
{
    const Target& t = GetParam();
    if (t.arrange)
        t.arrange(*this);
    auto ignored = std::make_shared<AccessibleTextInserter::IgnoredSets>();
    const QDateTime start = clock.now();
    AccessibleTextInserter inserter(*accessibility, clock, ignored);
    EXPECT_EQ(
        drive(inserter.insert(QStringLiteral("world"), targetPID, std::nullopt, false)), t.result);
    EXPECT_LE(start.msecsTo(clock.now()), t.decidedWithin.count() + 5);
    EXPECT_EQ(target().value.value_or(QStringLiteral("<unreadable>")), t.field);
    const auto receipt = AccessibleTextInserter::lastReceipt();
    EXPECT_EQ(receipt.has_value(), t.result == Result::landed);
    if (receipt) {
        EXPECT_EQ(receipt->element, field);
        EXPECT_EQ(receipt->pid, targetPID);
        EXPECT_EQ(receipt->after, t.field);
    }
    EXPECT_EQ(ignored->contains(targetPID), t.remembered);
    EXPECT_EQ(inserter.removed().has_value(), t.removed);

    // What is known to be ignored goes to the paste at once, without a set.
    const int sets = accessibility->setCount();
    const QDateTime again = clock.now();
    const Result second
        = drive(inserter.insert(QStringLiteral("!"), targetPID, std::nullopt, false));
    if (t.remembered) {
        EXPECT_EQ(second, Result::notPossible);
        EXPECT_EQ(accessibility->setCount(), sets);
        EXPECT_EQ(again.msecsTo(clock.now()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, AccessibleTextLandingTest, ::testing::ValuesIn(targets),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AccessibleTextInserterTest, theRemovedSelectionIsWhatTheSetTook)
{
    target().value = QStringLiteral("Say hello to all.");
    target().selection = Accessibility::Range { 4, 5 };
    target().onSet = FakeAccessibility::Node::OnSet::deleteOnly;
    AccessibleTextInserter inserter(*accessibility, clock);
    EXPECT_EQ(drive(inserter.insert(QStringLiteral("HELLO"), targetPID, std::nullopt, false)),
        Result::notPossible);
    ASSERT_TRUE(inserter.removed());
    EXPECT_EQ(inserter.removed()->element, field);
    EXPECT_EQ(inserter.removed()->before, QStringLiteral("Say hello to all."));
    EXPECT_EQ(inserter.removed()->range, (Accessibility::Range { 4, 5 }));
}

TEST_F(AccessibleTextInserterTest, everyCallUsesTheInsertionTimeout)
{
    insert(QStringLiteral("world"));
    ASSERT_GT(accessibility->callCount(), 0);
    for (const auto timeout : accessibility->timeouts())
        EXPECT_EQ(timeout, 1500ms);
}

TEST_F(AccessibleTextInserterTest, replacesTheSelection)
{
    target().value = QStringLiteral("Hello there, friend");
    target().selection = Accessibility::Range { 6, 5 };
    EXPECT_EQ(insert(QStringLiteral("world")), Result::landed);
    EXPECT_EQ(target().value, QStringLiteral("Hello world, friend"));
}

TEST_F(AccessibleTextInserterTest, refusalsAndSkipsTypeNothing)
{
    struct Skip
    {
        const char* name;
        std::function<void(AccessibleTextInserterTest&)> arrange;
        std::optional<QString> bundleID;
        bool forcePaste;
        Result result;
    };
    const Skip skips[] = {
        { "forcePaste", {}, std::nullopt, true, Result::notPossible },
        { "terminal id", {}, QStringLiteral("com.googlecode.iterm2"), false, Result::notPossible },
        { "linux terminal id", {}, QStringLiteral("org.kde.konsole"), false, Result::notPossible },
        { "browser that ignores sets", {}, QStringLiteral("firefox-esr"), false,
            Result::notPossible },
        { "nothing focused", [](auto& t) { t.accessibility->setFocused(std::nullopt); },
            std::nullopt, false, Result::notPossible },
        { "other process", [](auto& t) { t.accessibility->setFocused(t.otherField); }, std::nullopt,
            false, Result::focusElsewhere },
        { "password field", [](auto& t) { t.target().role = Role::passwordText; }, std::nullopt,
            false, Result::secure },
        { "value not text", [](auto& t) { t.target().value.reset(); }, std::nullopt, false,
            Result::notPossible },
        { "not settable", [](auto& t) { t.target().settable = false; }, std::nullopt, false,
            Result::notPossible },
        { "set refused", [](auto& t) { t.target().onSet = FakeAccessibility::Node::OnSet::refuse; },
            std::nullopt, false, Result::notPossible },
    };
    for (const Skip& skip : skips) {
        SCOPED_TRACE(skip.name);
        SetUp();
        if (skip.arrange)
            skip.arrange(*this);
        const int setsBefore = accessibility->setCount();
        EXPECT_EQ(insert(QStringLiteral("world"), targetPID, skip.bundleID, skip.forcePaste),
            skip.result);
        if (skip.result != Result::notPossible || !std::string(skip.name).starts_with("set")) {
            EXPECT_EQ(accessibility->setCount(), setsBefore);
        }
        EXPECT_EQ(accessibility->node(field).value.value_or(QString()),
            skip.name == std::string("value not text") ? QString() : QStringLiteral("Hello "));
    }
}

TEST_F(AccessibleTextInserterTest, aTerminalScreenIsNeverTypedALineFeed)
{
    target().role = Role::terminal;
    EXPECT_EQ(insert(QStringLiteral("make\nmake install")), Result::notPossible);
    EXPECT_EQ(accessibility->setCount(), 0);
    EXPECT_EQ(target().value, QStringLiteral("Hello "));
    EXPECT_EQ(insert(QStringLiteral("make")), Result::landed) << "one line is typed as before";
}

TEST_F(AccessibleTextInserterTest, unreadableOwnerDoesNotStopTheAttempt)
{
    target().pid.reset();
    EXPECT_EQ(insert(QStringLiteral("world")), Result::landed);
    EXPECT_EQ(AccessibleTextInserter::lastReceipt()->pid, 0);
}

TEST_F(AccessibleTextInserterTest, receiptAgesOutAfterItsLimitAndAnyNewAttemptClearsIt)
{
    ASSERT_EQ(insert(QStringLiteral("world")), Result::landed);
    const QDateTime at = AccessibleTextInserter::lastReceipt()->at;
    EXPECT_TRUE(AccessibleTextInserter::takeReceipt(5s, at.addMSecs(5000)));
    EXPECT_FALSE(AccessibleTextInserter::takeReceipt(5s, at.addMSecs(5001)));
    EXPECT_TRUE(AccessibleTextInserter::lastReceipt()) << "age only filters; the receipt stays";

    insert(QStringLiteral("again"), targetPID, std::nullopt, /*forcePaste*/ true);
    EXPECT_FALSE(AccessibleTextInserter::lastReceipt());
}

TEST_F(AccessibleTextInserterTest, isSecureOnlyForAPasswordField)
{
    EXPECT_TRUE(AccessibleTextInserter::isSecure(Role::passwordText));
    for (const auto role : { std::optional(Role::textField), std::optional(Role::terminal),
             std::optional(Role::other), std::optional<Role>() })
        EXPECT_FALSE(AccessibleTextInserter::isSecure(role));
}

TEST_F(AccessibleTextInserterTest, focusedTextElementByRoleSettabilityOrEditableFlag)
{
    struct Probe
    {
        const char* name;
        std::optional<Role> role;
        bool settable;
        std::optional<bool> editable;
        bool expected;
    };
    const Probe probes[] = {
        { "text field", Role::textField, false, std::nullopt, true },
        { "text area", Role::textArea, false, std::nullopt, true },
        { "combo box", Role::comboBox, false, std::nullopt, true },
        { "search field", Role::searchField, false, std::nullopt, true },
        { "web area", Role::webArea, false, std::nullopt, true },
        { "password field", Role::passwordText, false, std::nullopt, true },
        { "terminal screen", Role::terminal, false, std::nullopt, true },
        { "settable button", Role::other, true, std::nullopt, true },
        { "editable group", Role::other, false, true, true },
        { "plain button", Role::other, false, false, false },
        { "no role, nothing said", std::nullopt, false, std::nullopt, false },
    };
    AccessibleTextInserter inserter(*accessibility, clock);
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        target().role = probe.role;
        target().settable = probe.settable;
        target().editable = probe.editable;
        EXPECT_EQ(inserter.hasFocusedTextElement(targetPID, 250ms), probe.expected);
        EXPECT_FALSE(inserter.hasFocusedTextElement(otherPID, 250ms)) << "another process's focus";
    }
    accessibility->setFocused(std::nullopt);
    EXPECT_FALSE(inserter.hasFocusedTextElement(targetPID, 250ms));
}

TEST(AppQuirksTest, tablesHoldBothPlatformsIdsExactly)
{
    for (const char* id : { "com.apple.Terminal", "com.googlecode.iterm2", "dev.warp.Warp-Stable",
             "io.alacritty", "org.gnome.Terminal", "org.kde.konsole", "xfce4-terminal" })
        EXPECT_TRUE(AppQuirks::forcePaste().contains(QLatin1String(id))) << id;
    EXPECT_FALSE(AppQuirks::forcePaste().contains(QStringLiteral("com.apple.terminal")));
    EXPECT_FALSE(AppQuirks::forcePaste().contains(QStringLiteral("org.gnome.TextEditor")));
    // A terminal pasted into with Shift+Insert is never typed into through accessibility either.
    for (const QString& id : AppQuirks::pastesWithShiftInsert())
        EXPECT_TRUE(AppQuirks::forcePaste().contains(id)) << id.toStdString();
    for (const char* id : { "com.tinyspeck.slackmacgap", "com.google.Chrome", "com.figma.Desktop",
             "google-chrome", "code", "discord" })
        EXPECT_TRUE(AppQuirks::needsManualAccessibility().contains(QLatin1String(id))) << id;
    EXPECT_FALSE(
        AppQuirks::needsManualAccessibility().contains(QStringLiteral("com.google.chrome")));
}

} // namespace
} // namespace lumavert::test
