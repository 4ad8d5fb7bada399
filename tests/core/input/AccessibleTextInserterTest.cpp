#include "InsertionFixture.h"

#include "core/input/AppQuirks.h"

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

// How many reads after the set still show the old value: the immediate read and up to three
// re-checks 40 ms apart.
struct Recheck
{
    int staleReads;
    Result result;
};

class AccessibleTextRecheckTest : public AccessibleTextInserterTest,
                                  public ::testing::WithParamInterface<Recheck>
{
};

TEST_P(AccessibleTextRecheckTest, acceptsAChangeSeenUpToTheThirdRecheck)
{
    target().staleReadsAfterSet = GetParam().staleReads;
    const QDateTime start = clock.now();
    EXPECT_EQ(insert(QStringLiteral("world")), GetParam().result);
    if (GetParam().result == Result::landed) {
        const auto receipt = AccessibleTextInserter::takeReceipt(5s, clock.now());
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->element, field);
        EXPECT_EQ(receipt->pid, targetPID);
        EXPECT_EQ(receipt->before, QStringLiteral("Hello "));
        EXPECT_EQ(receipt->after, QStringLiteral("Hello world"));
        EXPECT_EQ(start.msecsTo(receipt->at), 40 * GetParam().staleReads);
    } else {
        EXPECT_FALSE(AccessibleTextInserter::lastReceipt());
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, AccessibleTextRecheckTest,
    ::testing::Values(Recheck { 0, Result::landed }, Recheck { 2, Result::landed },
        Recheck { 3, Result::landed }, Recheck { 4, Result::notPossible }));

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
