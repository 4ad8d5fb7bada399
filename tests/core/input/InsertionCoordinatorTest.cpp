#include "InsertionFixture.h"

#include "core/input/FieldWrite.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/fake/FakeKeyEvents.h"
#include "platform/fake/FakeKeyboardGrab.h"

#include <algorithm>
#include <functional>
#include <string>

namespace lumavert::test {
namespace {

using Outcome = InsertionOutcome;
using Modifiers = KeySynthesizer::Modifiers;
constexpr Modifiers ctrl = KeySynthesizer::control;
constexpr Modifiers ctrlShift = KeySynthesizer::control | KeySynthesizer::shift;
constexpr Modifiers shift = KeySynthesizer::shift;

struct Case
{
    const char* name;
    // Changes the desktop or the context before the delivery.
    std::function<void(InsertionFixture&, DictationContext&)> arrange;
    Outcome outcome;
    // The field's text afterwards.
    QString field;
    // What a paste now gets from the clipboard right after delivery.
    QString clipboard;
    // The paste shortcut posted, if any, and its key.
    std::optional<Modifiers> pasteShortcut;
    QChar pasteKey = u'v';
};

class InsertionOrderTest : public InsertionFixture, public ::testing::WithParamInterface<Case>
{
public:
    void TearDown() override
    {
        KeyboardGrab::install(nullptr);
        InsertionFixture::TearDown();
    }
};

// Another program holds the whole keyboard.
void holdKeyboard()
{
    auto grab = std::make_shared<FakeKeyboardGrab>();
    grab->held = true;
    KeyboardGrab::install(grab);
}

FakeAccessibility::Node& targetField(InsertionFixture& f)
{
    return f.accessibility->node(f.field);
}

void focusOther(InsertionFixture& f)
{
    f.workspace->setFrontmost(InsertionFixture::otherPID);
    f.accessibility->setFocused(f.otherField);
}

std::vector<Pasteboard::Item> secretCopy()
{
    return { { { Pasteboard::plainTextType, "hunter2" },
        { QStringLiteral("x-kde-passwordManagerHint"), "secret" } } };
}

const Case cases[] = {
    { "landsThroughAccessibility", {}, Outcome::inserted, "Hello world", "user text",
        std::nullopt },
    { "passwordFieldRefuses",
        [](auto& f, auto&) { targetField(f).role = Accessibility::Role::passwordText; },
        Outcome::blockedSecureField, "Hello ", "user text", std::nullopt },
    { "secureInputRefuses", [](auto&, auto&) { holdKeyboard(); }, Outcome::blockedSecureField,
        "Hello ", "user text", std::nullopt },
    { "secureInputRefusesBeforeTheTargetIsLookedFor",
        [](auto& f, auto&) {
            holdKeyboard();
            focusOther(f);
        },
        Outcome::blockedSecureField, "Hello ", "user text", std::nullopt },
    { "targetLeftBeforeDelivery", [](auto& f, auto&) { focusOther(f); }, Outcome::frontmostChanged,
        "Hello ", "world", std::nullopt },
    { "panelOfTargetInFrontStillDelivers",
        [](auto& f, auto&) { f.workspace->setFrontmost(InsertionFixture::otherPID); },
        Outcome::inserted, "Hello world", "user text", std::nullopt },
    { "focusedElementOfAnotherProcessIsCopied",
        [](auto& f, auto&) { f.accessibility->setFocused(f.otherField); },
        Outcome::frontmostChanged, "Hello ", "world", std::nullopt },
    { "unreadableValuePastes", [](auto& f, auto&) { targetField(f).value.reset(); },
        Outcome::inserted, "<unreadable>", "world", ctrl },
    { "fieldWithoutEditableTextPastes", [](auto& f, auto&) { targetField(f).settable = false; },
        Outcome::inserted, "Hello world", "world", ctrl },
    { "refusedSetPastes",
        [](auto& f, auto&) { targetField(f).onSet = FakeAccessibility::Node::OnSet::refuse; },
        Outcome::inserted, "Hello world", "world", ctrl },
    { "setWithoutEffectPastes",
        [](auto& f, auto&) { targetField(f).onSet = FakeAccessibility::Node::OnSet::ignore; },
        Outcome::inserted, "Hello world", "world", ctrl },
    { "terminalFlagPastesWithShift", [](auto&, auto& context) { context.terminal = true; },
        Outcome::inserted, "Hello world", "world", ctrlShift },
    { "pasteOnlySkipsAccessibility", [](auto&, auto& context) { context.pasteOnly = true; },
        Outcome::inserted, "Hello world", "world", ctrl },
    { "terminalByIdPastesWithShift",
        [](auto&, auto& context) {
            context.targetAppBundleID = QStringLiteral("org.gnome.Terminal");
        },
        Outcome::inserted, "Hello world", "world", ctrlShift },
    // xterm binds no Ctrl+Shift+V; its Shift+Insert reads the primary selection.
    { "xtermPastesWithShiftInsertFromThePrimarySelection",
        [](auto& f, auto& context) {
            context.targetAppBundleID = QStringLiteral("debian-xterm");
            f.targetBindings = { InsertionFixture::Binding::shiftInsert };
        },
        Outcome::inserted, "Hello world", "world", shift, InsertionFixture::insertKey },
    // Posted is not delivered: a target that never reads the text did not take the paste.
    { "pasteTheTargetNeverReadsIsLeftOnTheClipboard",
        [](auto& f, auto&) {
            targetField(f).settable = false;
            f.targetBindings.clear();
        },
        Outcome::fellBackToClipboard, "Hello ", "world", ctrl },
    { "terminalWithoutItsPasteBindingIsNotInserted",
        [](auto& f, auto& context) {
            context.terminal = true;
            f.targetBindings = { InsertionFixture::Binding::ctrlV };
        },
        Outcome::fellBackToClipboard, "Hello ", "world", ctrlShift },
    { "unpostablePasteLeavesTextOnClipboard",
        [](auto& f, auto&) {
            targetField(f).settable = false;
            f.keys->setFailing(true);
        },
        Outcome::fellBackToClipboard, "Hello ", "world", std::nullopt },
    // A Wayland desktop without data control: Ctrl+V would paste the user's older clipboard.
    { "clipboardTheTargetCannotReadIsNoPaste",
        [](auto& f, auto&) {
            targetField(f).settable = false;
            f.pasteboard->setReachesOtherApplications(false);
        },
        Outcome::fellBackToClipboard, "Hello ", "world", std::nullopt },
    // A password manager's copy is never taken off the clipboard for a paste; accessibility
    // still lands, and otherwise the text is copied over it.
    { "passwordManagersCopyStaysWhenAccessibilityLands",
        [](auto& f, auto&) { f.pasteboard->writeFromOtherApplication(secretCopy()); },
        Outcome::inserted, "Hello world", "hunter2", std::nullopt },
    { "passwordManagersCopyIsNoPaste",
        [](auto& f, auto&) {
            targetField(f).settable = false;
            f.pasteboard->writeFromOtherApplication(secretCopy());
        },
        Outcome::fellBackToClipboard, "Hello ", "world", std::nullopt },
    { "leftDuringAccessibilityAttemptIsCopied",
        [](auto& f, auto&) {
            targetField(f).onSet = FakeAccessibility::Node::OnSet::ignore;
            f.accessibility->afterSet = [&f] { focusOther(f); };
        },
        Outcome::frontmostChanged, "Hello ", "world", std::nullopt },
    { "withoutTargetPidNothingIsChecked",
        [](auto& f, auto& context) {
            context.targetPID.reset();
            f.workspace->setFrontmost(std::nullopt);
            f.accessibility->setFocused(std::nullopt);
        },
        Outcome::inserted, "Hello ", "world", ctrl },
    // Nothing in front and the focus unknown: a keystroke would land wherever the pointer is.
    { "noFrontmostAndNoFocusIsNotTheTarget",
        [](auto& f, auto&) {
            f.workspace->setFrontmost(std::nullopt);
            f.accessibility->setFocused(std::nullopt);
        },
        Outcome::frontmostChanged, "Hello ", "world", std::nullopt },
    { "noFrontmostButFocusOnTargetDelivers",
        [](auto& f, auto&) { f.workspace->setFrontmost(std::nullopt); }, Outcome::inserted,
        "Hello world", "user text", std::nullopt },
};

TEST_P(InsertionOrderTest, deliversByTheOrderOfAttempts)
{
    const Case& c = GetParam();
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.targetAppName = QStringLiteral("Text Editor");
    context.targetPID = targetPID;
    if (c.arrange)
        c.arrange(*this, context);
    const qint64 changesBefore = pasteboard->changeCount();

    InsertionCoordinator coordinator({ accessibility, workspace, pasteboard, keys, &clock });
    const Outcome outcome = drive(coordinator.insert(QStringLiteral("world"), context));

    EXPECT_EQ(outcome, c.outcome);
    const auto fieldText = accessibility->node(field).value;
    EXPECT_EQ(fieldText.value_or(QStringLiteral("<unreadable>")), c.field);
    if (c.outcome == Outcome::blockedSecureField) {
        EXPECT_EQ(pasteboard->changeCount(), changesBefore)
            << "a refusal never touches the clipboard";
    }
    if (c.pasteShortcut) {
        ASSERT_EQ(pressed().size(), 1u);
        EXPECT_EQ(pressed()[0].first, c.pasteKey);
        EXPECT_EQ(pressed()[0].second, *c.pasteShortcut);
        EXPECT_EQ(pastedIntoTarget.has_value(), c.outcome == Outcome::inserted);
    } else {
        EXPECT_TRUE(pressed().empty());
    }
    EXPECT_EQ(clipboardText(), c.clipboard);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionOrderTest, ::testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase
{
    const char* name;
    // The field's text and its selection; nothing puts the caret at the end.
    QString value;
    std::optional<Accessibility::Range> selection;
    QString dictated;
    // What reaches the target: the field's text, or the pasted text when `pastes`.
    QString arrived;
    bool pastes = false;
    std::function<void(InsertionFixture&, DictationContext&)> arrange = {};
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

class InsertionFittingTest : public InsertionFixture, public ::testing::WithParamInterface<FitCase>
{
};

const FitCase fitCases[] = {
    { "aSecondSentenceIsSpacedFromTheFirst", "See you tonight.", std::nullopt, "Testing the pill.",
        "See you tonight. Testing the pill." },
    { "aCommonWordAfterACommaLosesItsCapital", "Call me, ", std::nullopt, "Today is fine.",
        "Call me, today is fine." },
    { "aNameAfterACommaKeepsItsCapital", "I met,", std::nullopt, "John was there.",
        "I met, John was there." },
    { "midSentenceLosesThePeriodAndIsSpacedOnBothSides", "Hello world",
        Accessibility::Range { 5, 0 }, "Today.", "Hello today world" },
    { "beforeAWordGetsATrailingSpace", "Hello world", Accessibility::Range { 6, 0 }, "big",
        "Hello big world" },
    { "anOpeningBracketTakesNoSpace", "Notes (", std::nullopt, "Maybe later.",
        "Notes (Maybe later." },
    { "aReplacedSelectionIsFittedToWhatIsAroundIt", "Say X to all", Accessibility::Range { 4, 1 },
        "Hello.", "Say hello to all" },
    { "anEmptyFieldTakesTheTextAsItIs", "", std::nullopt, "Testing the pill.",
        "Testing the pill." },
    { "aPasteIsSpacedToo", "See you tonight.", std::nullopt, "Testing the pill.",
        " Testing the pill.", true,
        [](auto& f, auto&) { f.accessibility->node(f.field).settable = false; } },
    { "unreadableSurroundingsLeaveTheTextAsItIs", "", std::nullopt, "Testing the pill.",
        "Testing the pill.", true,
        [](auto& f, auto&) { f.accessibility->node(f.field).value.reset(); } },
    // A leading space would keep a shell command out of the history.
    { "aTerminalGetsTheTextAsItIs", "$", std::nullopt, "ls", "ls", true,
        [](auto&, auto& context) { context.terminal = true; } },
};

TEST_P(InsertionFittingTest, dictatedTextFitsWhereItLands)
{
    const FitCase& c = GetParam();
    FakeAccessibility::Node& node = accessibility->node(field);
    node.value = c.value;
    node.selection = c.selection;
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.targetPID = targetPID;
    if (c.arrange)
        c.arrange(*this, context);

    InsertionCoordinator::Services services { accessibility, workspace, pasteboard, keys, &clock };
    services.fitToSurroundings = [](const QString& word) {
        return word == QLatin1String("today") || word == QLatin1String("hello");
    };
    InsertionCoordinator coordinator(services);
    EXPECT_EQ(drive(coordinator.insert(c.dictated, context)), Outcome::inserted);

    if (c.pastes)
        EXPECT_EQ(pastedIntoTarget.value_or(QStringLiteral("<nothing>")), c.arrived);
    else
        EXPECT_EQ(
            accessibility->node(field).value.value_or(QStringLiteral("<unreadable>")), c.arrived);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionFittingTest, ::testing::ValuesIn(fitCases),
    [](const auto& info) { return std::string(info.param.name); });

// The writing tools replace a selection word for word: their coordinator fits nothing.
using InsertionWithoutFittingTest = InsertionFixture;

TEST_F(InsertionWithoutFittingTest, textLandsAsGiven)
{
    accessibility->node(field).value = QStringLiteral("See you tonight.");
    DictationContext context;
    context.targetPID = targetPID;
    InsertionCoordinator coordinator({ accessibility, workspace, pasteboard, keys, &clock });
    EXPECT_EQ(drive(coordinator.insert(QStringLiteral("Testing."), context)), Outcome::inserted);
    EXPECT_EQ(accessibility->node(field).value, QStringLiteral("See you tonight.Testing."));
}

// Fields that can't be read (GTK 4 editors, terminals) get their text by paste; what was
// pasted last is still just before the caret while the user has done nothing since.
struct TrailCase
{
    const char* name;
    // What happens between the two texts.
    std::function<void(InsertionFixture&, FakeKeyEvents&, DictationContext&)> between;
    // What the second text's paste brings.
    QString second;
    bool terminal = false;
    bool exact = false;
};

void PrintTo(const TrailCase& c, std::ostream* out)
{
    *out << c.name;
}

class InsertionTrailTest : public InsertionFixture, public ::testing::WithParamInterface<TrailCase>
{
};

const TrailCase trailCases[] = {
    { "aSecondSentenceIsSpacedAfterTheFirst", {}, " Sentence two follows." },
    { "aTerminalLineGoesOnSpacedAndInLowerCase", {}, " and more words", true },
    { "chosenTextKeepsItsCapitalAndGetsItsSpace", {}, " And more words", false, true },
    { "aKeyOfTheUsersEndsIt",
        [](auto&, FakeKeyEvents& keys, auto&) { keys.typeKey(KeyEvents::Key::other); },
        "Sentence two follows." },
    { "aClickEndsIt", [](auto&, FakeKeyEvents& keys, auto&) { keys.pressLeftButton(); },
        "Sentence two follows." },
    { "aPointerThatCantBeSeenMayHideAClick",
        [](auto&, FakeKeyEvents& keys, auto&) { keys.setPointerUnseen(true); },
        "Sentence two follows." },
    { "anotherWindowOfTheApplicationIsNotTheSamePlace",
        [](InsertionFixture& f, auto&, auto&) { f.workspace->frontWindow = 0x600002; },
        "Sentence two follows." },
    { "anotherApplicationIsNotTheSamePlace",
        [](InsertionFixture& f, auto&, DictationContext& context) {
            f.workspace->setFrontmost(InsertionFixture::otherPID);
            f.accessibility->setFocused(f.otherField);
            f.accessibility->node(f.otherField).value.reset();
            context.targetPID = InsertionFixture::otherPID;
        },
        "Sentence two follows." },
};

TEST_P(InsertionTrailTest, textPastedIntoAFieldThatCantBeReadFollowsTheTextBeforeIt)
{
    const TrailCase& c = GetParam();
    accessibility->node(field).value.reset();
    workspace->frontWindow = 0x600001;
    auto input = std::make_shared<FakeKeyEvents>();
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.targetPID = targetPID;
    context.terminal = c.terminal;
    InsertionCoordinator::Services services { accessibility, workspace, pasteboard, keys, &clock };
    services.fitToSurroundings = [](const QString& word) { return word == QLatin1String("and"); };
    services.activity = std::make_shared<KeyEventsActivity>(input);
    InsertionCoordinator coordinator(services);

    const QString first
        = c.terminal ? QStringLiteral("Words arrive here") : QStringLiteral("Sentence one.");
    ASSERT_EQ(drive(coordinator.insert(first, context)), Outcome::inserted);
    EXPECT_EQ(pastedIntoTarget, first);
    if (c.between)
        c.between(*this, *input, context);
    context.exactText = c.exact;
    const QString second = c.terminal || c.exact ? QStringLiteral("And more words")
                                                 : QStringLiteral("Sentence two follows.");
    ASSERT_EQ(drive(coordinator.insert(second, context)), Outcome::inserted);
    EXPECT_EQ(pastedIntoTarget, c.second);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionTrailTest, ::testing::ValuesIn(trailCases),
    [](const auto& info) { return std::string(info.param.name); });

// An answer, a draft or a past dictation goes in as the user left it: only the word before the
// caret is spaced from it.
struct ExactCase
{
    const char* name;
    QString value;
    std::optional<Accessibility::Range> selection;
    QString text;
    QString arrived;
};

void PrintTo(const ExactCase& c, std::ostream* out)
{
    *out << c.name;
}

class InsertionExactTest : public InsertionFixture, public ::testing::WithParamInterface<ExactCase>
{
};

const ExactCase exactCases[] = {
    { "aSentenceIsSpacedFromTheOneBefore", "Hold the key.", std::nullopt, "Your note says so.",
        "Hold the key. Your note says so." },
    { "aCapitalAfterACommaStays", "Call me, ", std::nullopt, "Today is fine.",
        "Call me, Today is fine." },
    { "beforeAWordTheTextKeepsItsPeriodAndTakesNoSpace", "Subject line",
        Accessibility::Range { 0, 0 }, "See you at noon.", "See you at noon.Subject line" },
    { "afterAWordOnlyALeadingSpaceIsAdded", "See you at noon.", std::nullopt,
        "Hello from the quick draft", "See you at noon. Hello from the quick draft" },
};

TEST_P(InsertionExactTest, chosenTextLandsAsWrittenWithOnlyItsLeadingSpace)
{
    const ExactCase& c = GetParam();
    FakeAccessibility::Node& node = accessibility->node(field);
    node.value = c.value;
    node.selection = c.selection;
    DictationContext context;
    context.targetPID = targetPID;
    context.exactText = true;
    for (const bool dictationFitting : { true, false }) {
        SCOPED_TRACE(dictationFitting ? "dictation's coordinator" : "a plain coordinator");
        node.value = c.value;
        node.selection = c.selection;
        InsertionCoordinator::Services services { accessibility, workspace, pasteboard, keys,
            &clock };
        if (dictationFitting)
            services.fitToSurroundings = [](const QString&) { return true; };
        InsertionCoordinator coordinator(services);
        EXPECT_EQ(drive(coordinator.insert(c.text, context)), Outcome::inserted);
        EXPECT_EQ(node.value, c.arrived);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionExactTest, ::testing::ValuesIn(exactCases),
    [](const auto& info) { return std::string(info.param.name); });

// Real targets, each by the road that lands first: the outcome names the road that really
// landed, and no text goes in twice or leaves the user's text deleted.
struct RoadCase
{
    const char* name;
    std::function<void(InsertionFixture&)> arrange;
    QString text;
    Outcome outcome;
    QString field;
    // Whether a paste was posted; the clipboard right after.
    bool pasted;
    QString clipboard;
};

void PrintTo(const RoadCase& c, std::ostream* out)
{
    *out << c.name;
}

class InsertionRoadTest : public InsertionFixture, public ::testing::WithParamInterface<RoadCase>
{
};

using OnSet = FakeAccessibility::Node::OnSet;

void selectHello(InsertionFixture& f)
{
    targetField(f).value = QStringLiteral("Say hello to all.");
    targetField(f).selection = Accessibility::Range { 4, 5 };
}

const RoadCase roadCases[] = {
    { "aSetThatLandsIsNotPasted", {}, "world", Outcome::inserted, "Hello world", false,
        "user text" },
    { "aSetSeenAFrameLateIsNotPastedAgain", [](auto& f) { targetField(f).staleReadsAfterSet = 2; },
        "world", Outcome::inserted, "Hello world", false, "user text" },
    { "aSetShownWithItsLateEventIsNotPastedAgain",
        [](auto& f) { targetField(f).events = FakeAccessibility::Node::Events::late; }, "world",
        Outcome::inserted, "Hello world", false, "user text" },
    { "anIgnoredSetIsPastedOnce",
        [](auto& f) {
            targetField(f).onSet = OnSet::ignore;
            targetField(f).events = FakeAccessibility::Node::Events::none;
        },
        "world", Outcome::inserted, "Hello world", true, "world" },
    // Scintilla: the replace deleted the word and put nothing in; the paste writes there.
    { "aReplaceThatOnlyDeletedIsPastedWhereTheSelectionWas",
        [](auto& f) {
            selectHello(f);
            targetField(f).onSet = OnSet::deleteOnly;
        },
        "HELLO", Outcome::inserted, "Say HELLO to all.", true, "HELLO" },
    { "aDeleteNoPasteReadIsPutBack",
        [](auto& f) {
            selectHello(f);
            targetField(f).onSet = OnSet::deleteOnly;
            f.targetBindings.clear();
        },
        "HELLO", Outcome::fellBackToClipboard, "Say hello to all.", true, "HELLO" },
    { "aDeleteTheFieldCantUndoIsPutBackByTheApplicationsUndo",
        [](auto& f) {
            selectHello(f);
            targetField(f).onSet = OnSet::deleteOnly;
            f.targetBindings.clear();
            f.accessibility->afterSet = [&f] { targetField(f).onSet = OnSet::refuse; };
            f.onUndoKey = [&f] { targetField(f).value = QStringLiteral("Say hello to all."); };
        },
        "HELLO", Outcome::fellBackToClipboard, "Say hello to all.", true, "HELLO" },
    { "aDeleteWithTheCaretElsewhereIsPutBackAndCopied",
        [](auto& f) {
            selectHello(f);
            targetField(f).onSet = OnSet::deleteOnly;
            f.accessibility->afterSet = [&f] {
                targetField(f).selection = Accessibility::Range { 0, 0 };
            };
        },
        "HELLO", Outcome::fellBackToClipboard, "Say hello to all.", false, "HELLO" },
    // The target read the paste: never offered again, though the field does not show it.
    { "aPasteTheTargetReadIsNeverOfferedAgain",
        [](auto& f) {
            targetField(f).settable = false;
            f.pasteTakenByField = false;
        },
        "world", Outcome::inserted, "Hello ", true, "world" },
    { "aDeleteThePasteDidNotFollowIsPutBack",
        [](auto& f) {
            selectHello(f);
            targetField(f).onSet = OnSet::deleteOnly;
            f.pasteTakenByField = false;
        },
        "HELLO", Outcome::fellBackToClipboard, "Say hello to all.", true, "HELLO" },
};

TEST_P(InsertionRoadTest, reportsTheRoadThatLandedAndWritesOnce)
{
    const RoadCase& c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    DictationContext context;
    context.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    context.targetPID = targetPID;
    InsertionCoordinator coordinator({ accessibility, workspace, pasteboard, keys, &clock });
    EXPECT_EQ(drive(coordinator.insert(c.text, context)), c.outcome);
    EXPECT_EQ(accessibility->node(field).value.value_or(QStringLiteral("<unreadable>")), c.field);
    const auto keysDown = pressed();
    const auto pastes = std::count_if(
        keysDown.begin(), keysDown.end(), [](const auto& key) { return key.first == u'v'; });
    EXPECT_EQ(pastes, c.pasted ? 1 : 0);
    EXPECT_EQ(clipboardText(), c.clipboard);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertionRoadTest, ::testing::ValuesIn(roadCases),
    [](const auto& info) { return std::string(info.param.name); });

// Firefox takes the set and never changes the field: once seen, its text goes by paste at
// once, without the wait for a change that never comes.
TEST_F(InsertionFixture, anApplicationKnownToIgnoreSetsIsPastedAtOnce)
{
    targetField(*this).onSet = OnSet::ignore;
    targetField(*this).events = FakeAccessibility::Node::Events::none;
    DictationContext context;
    context.targetPID = targetPID;
    InsertionCoordinator coordinator({ accessibility, workspace, pasteboard, keys, &clock });

    const QDateTime first = clock.now();
    ASSERT_EQ(drive(coordinator.insert(QStringLiteral("world"), context)), Outcome::inserted);
    EXPECT_GE(first.msecsTo(clock.now()), FieldWrite::settleBound.count());
    EXPECT_EQ(accessibility->setCount(), 1);

    const QDateTime second = clock.now();
    ASSERT_EQ(drive(coordinator.insert(QStringLiteral(" again"), context)), Outcome::inserted);
    EXPECT_LT(second.msecsTo(clock.now()), FieldWrite::settleBound.count());
    EXPECT_EQ(accessibility->setCount(), 1) << "no second set";
    EXPECT_EQ(targetField(*this).value, QStringLiteral("Hello world again"));

    InsertionCoordinator another({ accessibility, workspace, pasteboard, keys, &clock });
    drive(another.insert(QStringLiteral("."), context));
    EXPECT_EQ(accessibility->setCount(), 2) << "the memory is the road's own";
}

} // namespace
} // namespace lumavert::test
