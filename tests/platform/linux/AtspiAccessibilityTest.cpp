#include "platform/linux/AtspiAccessibility.h"
#include "core/input/AccessibleTextInserter.h"
#include "core/input/InsertionCoordinator.h"
#include "platform/fake/FakeKeySynthesizer.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/AtspiAccessibilityReader.h"
#include "platform/linux/AtspiFocusEvents.h"
#include "platform/linux/X11Workspace.h"
#include "tests/support/DesktopField.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <signal.h>

#include <thread>

namespace lumavert::test {
namespace {

using namespace std::chrono_literals;

class AtspiAccessibilityTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        if (!hasDesktopSession())
            GTEST_SKIP() << "needs DISPLAY and a session bus (scripts/desktop-session)";
        accessibility = std::make_shared<AtspiAccessibility>();
        ASSERT_TRUE(accessibility->isConnected()) << "no AT-SPI bus";
    }

    // Starts a field, focuses it and waits until AT-SPI reports its entry focused.
    std::unique_ptr<DesktopField> focusedField(DesktopField::Kind kind)
    {
        return focusedField(std::make_unique<DesktopField>(kind));
    }
    std::unique_ptr<DesktopField> focusedField(std::unique_ptr<DesktopField> field)
    {
        EXPECT_TRUE(field->isReady());
        if (!field->isReady())
            return nullptr;
        EXPECT_TRUE(field->focus());
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            const auto focused = accessibility->focusedElement(1500ms);
            if (focused && accessibility->processID(*focused, 1500ms) == field->pid()) {
                element = *focused;
                return field;
            }
            QThread::msleep(100);
        }
        ADD_FAILURE() << "the field never showed as focused over AT-SPI";
        return nullptr;
    }

    template<typename T> T run(QCoro::Task<T>&& task) { return QCoro::waitFor(std::move(task)); }

    std::shared_ptr<AtspiAccessibility> accessibility;
    Accessibility::Element element;
};

TEST_F(AtspiAccessibilityTest, insertsIntoAGtkEntryAndAQtLineEdit)
{
    for (const auto kind : { DesktopField::Kind::gtk, DesktopField::Kind::qtWidgets }) {
        SCOPED_TRACE(kind == DesktopField::Kind::gtk ? "GTK entry" : "Qt line edit");
        auto field = focusedField(kind);
        ASSERT_TRUE(field);
        ASSERT_EQ(field->ask(QStringLiteral("set Hello, 6")), QStringLiteral("ok"));
        EXPECT_EQ(accessibility->selectedRange(element, 1500ms), (Accessibility::Range { 6, 0 }));
        const auto role = accessibility->role(element, 1500ms);
        ASSERT_TRUE(role);
        EXPECT_TRUE(AccessibleTextInserter::isEditableRole(*role)) << int(*role);
        EXPECT_TRUE(accessibility->canSetSelectedText(element, 1500ms));

        AccessibleTextInserter inserter(*accessibility);
        EXPECT_TRUE(inserter.hasFocusedTextElement(qint32(field->pid()), 1000ms));
        const QString dictated = QStringLiteral(" wörld 🎉 done");
        EXPECT_EQ(run(inserter.insert(dictated, qint32(field->pid()), std::nullopt, false)),
            AccessibleTextInserter::Result::landed);
        EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("Hello, wörld 🎉 done"));
        ASSERT_TRUE(AccessibleTextInserter::lastReceipt());
        EXPECT_EQ(AccessibleTextInserter::lastReceipt()->before, QStringLiteral("Hello,"));
        EXPECT_EQ(
            AccessibleTextInserter::lastReceipt()->after, QStringLiteral("Hello, wörld 🎉 done"));
        EXPECT_EQ(AccessibleTextInserter::lastReceipt()->pid, field->pid());
    }
}

// Dictations one after another into one field, as the dictation's coordinator delivers them.
TEST_F(AtspiAccessibilityTest, backToBackDictationsAreSpacedInAGtkEntryAndTextViews)
{
    struct Target
    {
        const char* name;
        std::function<std::unique_ptr<DesktopField>()> start;
        QString clear;
        std::function<QString(DesktopField&)> text;
    };
    // One JSON string in an array.
    const auto jsonText = [](DesktopField& field) {
        const QString json = field.ask(QStringLiteral("text"));
        return json.mid(2, json.size() - 4);
    };
    const Target targets[] = {
        { "GTK entry", [] { return std::make_unique<DesktopField>(DesktopField::Kind::gtk); },
            QStringLiteral("set  0"),
            [](DesktopField& field) { return field.ask(QStringLiteral("text")); } },
        { "GTK text view",
            [] {
                return std::make_unique<DesktopField>(
                    QStringLiteral(
                        LUMAVERT_SOURCE_DIR "/tests/app/writing/desktop/gtk_text_view.py"),
                    QStringList {});
            },
            QStringLiteral("set \"\""), jsonText },
        // GTK 4 marks only the window showing, its widgets only visible.
        { "GTK 4 entry",
            [] { return std::make_unique<DesktopField>(DesktopField::Kind::gtk4Entry); },
            QStringLiteral("set \"\""), jsonText },
        { "GTK 4 text view",
            [] {
                return std::make_unique<DesktopField>(
                    QStringLiteral(
                        LUMAVERT_SOURCE_DIR "/tests/platform/linux/helpers/gtk4_text_view.py"),
                    QStringList {});
            },
            QStringLiteral("set \"\""), jsonText },
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        auto field = focusedField(target.start());
        ASSERT_TRUE(field);
        ASSERT_EQ(field->ask(target.clear), QStringLiteral("ok"));
        DictationContext context;
        context.targetPID = qint32(field->pid());
        InsertionCoordinator::Services services { accessibility, std::make_shared<X11Workspace>(),
            std::make_shared<FakePasteboard>(), std::make_shared<FakeKeySynthesizer>() };
        services.fitToSurroundings = [](const QString&) { return true; };
        InsertionCoordinator coordinator(services);
        for (const QString& dictated :
            { QStringLiteral("See you tonight."), QStringLiteral("Testing the pill.") })
            EXPECT_EQ(run(coordinator.insert(dictated, context)), InsertionOutcome::inserted);
        EXPECT_EQ(target.text(*field).toStdString(), "See you tonight. Testing the pill.");
    }
}

// AT-SPI counts code points, Qt UTF-16 units; an emoji is two UTF-16 units, one code point.
TEST_F(AtspiAccessibilityTest, offsetsAreUtf16AroundAnEmoji)
{
    struct Case
    {
        const char* name;
        DesktopField::Kind kind;
        // The caret after the emoji, in the toolkit's own count.
        QString setUp;
    };
    const Case cases[] = {
        { "GTK entry", DesktopField::Kind::gtk, QStringLiteral("set a🎉b 2") },
        { "Qt line edit", DesktopField::Kind::qtWidgets, QStringLiteral("set a🎉b 3") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = focusedField(c.kind);
        ASSERT_TRUE(field);
        ASSERT_EQ(field->ask(c.setUp), QStringLiteral("ok"));
        EXPECT_EQ(accessibility->value(element, 1500ms), QStringLiteral("a🎉b"));
        EXPECT_EQ(accessibility->selectedRange(element, 1500ms), (Accessibility::Range { 3, 0 }));
        const auto read = accessibility->focusedText(1500ms);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->selection, (Accessibility::Range { 3, 0 }));
        ASSERT_TRUE(accessibility->setSelectedText(element, QStringLiteral("X"), 1500ms));
        EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("a🎉Xb"));
        ASSERT_TRUE(accessibility->replaceText(element, { 3, 1 }, QStringLiteral("🎉"), 1500ms));
        EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("a🎉🎉b"));
        ASSERT_TRUE(accessibility->insertAt(element, 5, QStringLiteral("é"), 1500ms));
        EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("a🎉🎉éb"));
    }

    const QString text = QStringLiteral("a🎉b🎉");
    EXPECT_EQ(AtspiAccessibility::codePointsToUtf16(text, 2), 3);
    EXPECT_EQ(AtspiAccessibility::codePointsToUtf16(text, 4), 6);
    EXPECT_EQ(AtspiAccessibility::utf16ToCodePoints(text, 3), 2);
    EXPECT_EQ(AtspiAccessibility::utf16ToCodePoints(text, 6), 4);
}

TEST_F(AtspiAccessibilityTest, setsWholeTextInsertsAfterAnEmojiAndTypesKeys)
{
    auto field = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(field);
    ASSERT_TRUE(accessibility->setText(element, QStringLiteral("hi 🎉 there"), 1500ms));
    EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("hi 🎉 there"));
    // After the emoji: five UTF-16 units, four code points.
    ASSERT_TRUE(accessibility->insertAt(element, 5, QStringLiteral("!"), 1500ms));
    EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("hi 🎉! there"));
    EXPECT_FALSE(accessibility->insertAt(element, 99, QStringLiteral("?"), 1500ms));
    // An entry has no children to select.
    EXPECT_FALSE(accessibility->selectChild(element, 0, 1500ms));

    // Keys go to the focused field, after its text.
    ASSERT_EQ(field->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
    ASSERT_TRUE(accessibility->typeText(QStringLiteral("See you at 5"), 1500ms));
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && field->ask(QStringLiteral("text")) != "See you at 5")
        QThread::msleep(50);
    EXPECT_EQ(field->ask(QStringLiteral("text")), QStringLiteral("See you at 5"));
    EXPECT_FALSE(accessibility->typeText(QStringLiteral("two\nlines"), 1500ms));
}

TEST_F(AtspiAccessibilityTest, passwordEntryIsRefusedAndNothingIsCopied)
{
    auto field = focusedField(DesktopField::Kind::gtkPassword);
    ASSERT_TRUE(field);
    EXPECT_EQ(accessibility->role(element, 1500ms), Accessibility::Role::passwordText);

    auto pasteboard = std::make_shared<FakePasteboard>();
    pasteboard->writeFromOtherApplication({ { { Pasteboard::plainTextType, "user text" } } });
    auto keys = std::make_shared<FakeKeySynthesizer>();
    InsertionCoordinator coordinator(
        { accessibility, std::make_shared<X11Workspace>(), pasteboard, keys, &Clock::system() });
    DictationContext context;
    context.targetPID = qint32(field->pid());
    context.targetAppName = QStringLiteral("field");
    EXPECT_EQ(run(coordinator.insert(QStringLiteral("secret words"), context)),
        InsertionOutcome::blockedSecureField);
    EXPECT_EQ(field->ask(QStringLiteral("text")), QString());
    EXPECT_EQ(pasteboard->readPlainText(), QStringLiteral("user text"));
    EXPECT_TRUE(keys->posted().empty());
}

TEST_F(AtspiAccessibilityTest, workspaceNamesTheFocusedApplication)
{
    auto field = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(field);
    X11Workspace workspace;
    const auto frontmost = workspace.frontmostApplication();
    ASSERT_TRUE(frontmost);
    EXPECT_EQ(frontmost->processIdentifier, field->pid());
    EXPECT_FALSE(frontmost->bundleIdentifier.isEmpty());
    EXPECT_FALSE(frontmost->localizedName.isEmpty());
    const auto running = workspace.runningApplication(qint32(field->pid()));
    ASSERT_TRUE(running);
    EXPECT_EQ(running->bundleIdentifier.toStdString(), frontmost->bundleIdentifier.toStdString());
    EXPECT_EQ(running->localizedName.toStdString(), frontmost->localizedName.toStdString());
}

// A stopped process on the bus answers nothing: every call to it would wait its whole time-out.
class StoppedProcess
{
public:
    explicit StoppedProcess(qint64 pid)
        : m_pid(pid)
    {
        ::kill(pid_t(m_pid), SIGSTOP);
    }
    ~StoppedProcess() { ::kill(pid_t(m_pid), SIGCONT); }

private:
    qint64 m_pid;
};

TEST_F(AtspiAccessibilityTest, aFrozenApplicationIsAskedOnceThenLeftOutForAWhile)
{
    auto frozen = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(frozen);
    auto field = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(field);
    const Accessibility::Element focused = element;
    test::LogLines log;
    StoppedProcess stopped(frozen->pid());
    const auto frozenLines = [&] {
        return log.lines()
            .filter(QStringLiteral("application %1 did not answer").arg(frozen->pid()))
            .size();
    };

    // The active window unknown: every application is asked at once.
    accessibility->setActiveProcess([] { return std::nullopt; });
    EXPECT_EQ(accessibility->focusedElement(1500ms), focused);
    EXPECT_EQ(frozenLines(), 1);
    EXPECT_EQ(accessibility->focusedElement(1500ms), focused);
    EXPECT_EQ(frozenLines(), 1) << "the frozen application was asked again at once";

    // The active window's application is asked first.
    accessibility->setActiveProcess([&] { return qint32(field->pid()); });
    EXPECT_EQ(accessibility->focusedElement(1500ms), focused);
    EXPECT_EQ(frozenLines(), 1);
}

// A process paused for a moment answers its questions late, then promptly: a busy machine.
class BriefPause
{
public:
    BriefPause(qint64 pid, std::chrono::milliseconds length)
        : m_pid(pid)
    {
        ::kill(pid_t(m_pid), SIGSTOP);
        m_resume = std::thread([pid, length] {
            std::this_thread::sleep_for(length);
            ::kill(pid_t(pid), SIGCONT);
        });
    }
    ~BriefPause()
    {
        m_resume.join();
        ::kill(pid_t(m_pid), SIGCONT);
    }

private:
    qint64 m_pid;
    std::thread m_resume;
};

// One late answer under load must not send the next dictations to the clipboard: neither one
// into an application that missed a search's deadline, nor one into the field that last held
// the focus while its application is slow. No active window is known, as without a window
// manager, so every search goes through the deadline.
TEST_F(AtspiAccessibilityTest, anApplicationThatAnsweredLateStillTakesTheDictation)
{
    accessibility->setActiveProcess([] { return std::nullopt; });
    auto slow = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(slow);
    const Accessibility::Element slowField = element;
    auto other = focusedField(DesktopField::Kind::gtk);
    ASSERT_TRUE(other);
    const Accessibility::Element otherField = element;
    test::LogLines log;
    {
        BriefPause pause(slow->pid(), 600ms);
        EXPECT_EQ(accessibility->focusedElement(1500ms), otherField);
    }
    EXPECT_EQ(
        log.lines().filter(QStringLiteral("application %1 did not answer").arg(slow->pid())).size(),
        1);

    // It answers again: the focus moved into it is found at once, not half a minute later.
    ASSERT_TRUE(slow->focus());
    EXPECT_TRUE(spinUntil([&] { return accessibility->focusedElement(1500ms) == slowField; }, 5000))
        << "the application that answered late is still left out";

    ASSERT_EQ(slow->ask(QStringLiteral("set  0")), QStringLiteral("ok"));
    DictationContext context;
    context.targetPID = qint32(slow->pid());
    InsertionCoordinator::Services services { accessibility, std::make_shared<X11Workspace>(),
        std::make_shared<FakePasteboard>(), std::make_shared<FakeKeySynthesizer>() };
    services.fitToSurroundings = [](const QString&) { return true; };
    InsertionCoordinator coordinator(services);
    EXPECT_EQ(run(coordinator.insert(QStringLiteral("See you tonight."), context)),
        InsertionOutcome::inserted);
    // Slow again while the dictation reads and writes its field.
    {
        BriefPause pause(slow->pid(), 600ms);
        EXPECT_EQ(run(coordinator.insert(QStringLiteral("Testing the pill."), context)),
            InsertionOutcome::inserted);
    }
    EXPECT_EQ(
        slow->ask(QStringLiteral("text")).toStdString(), "See you tonight. Testing the pill.");
}

// Under Wayland the registry's keys reach no Wayland window: Return goes as a synthetic key.
TEST(AtspiReturnKey, ReturnGoesThroughTheGivenKeys)
{
    using Posted = FakeKeySynthesizer::Posted;
    const auto returnKey = KeySynthesizer::Key::returnKey();
    AtspiAccessibility accessibility;
    auto keys = std::make_shared<FakeKeySynthesizer>();
    accessibility.pressReturnThrough(keys);
    for (const bool shift : { false, true }) {
        SCOPED_TRACE(shift);
        const auto modifiers = shift ? KeySynthesizer::shift : KeySynthesizer::noModifier;
        const auto before = keys->posted().size();
        EXPECT_TRUE(accessibility.pressReturn(shift, 1s));
        const auto posted = keys->posted();
        EXPECT_EQ(std::vector<Posted>(posted.begin() + qsizetype(before), posted.end()),
            (std::vector<Posted> {
                { returnKey, modifiers, true }, { returnKey, modifiers, false } }));
    }
    keys->setFailing(true);
    EXPECT_FALSE(accessibility.pressReturn(false, 1s));
}

// Once found, the focused field is asked alone instead of the windows being walked again, until
// the active application is another one; also a field that had the focus before the backend
// listened to the bus.
TEST_F(AtspiAccessibilityTest, theFocusedFieldIsAskedAloneUntilTheActiveApplicationChanges)
{
    std::optional<qint32> active;
    // The field a search finds, and whether it walked a tree for it.
    const auto search = [&](AtspiAccessibility& backend) {
        const int walks = backend.treeSearches();
        const auto focused = backend.focusedElement(1500ms);
        const qint64 pid = focused ? backend.processID(*focused, 1500ms).value_or(0) : 0;
        return std::pair { pid, backend.treeSearches() > walks };
    };
    accessibility->setActiveProcess([&] { return active; });
    DesktopField first(DesktopField::Kind::gtk);
    DesktopField second(DesktopField::Kind::gtk);
    ASSERT_TRUE(first.isReady() && second.isReady());
    for (DesktopField* field : { &first, &second }) {
        active = qint32(field->pid());
        ASSERT_TRUE(field->focus());
        ASSERT_TRUE(spinUntil([&] { return search(*accessibility).first == field->pid(); }, 15000));
        EXPECT_EQ(search(*accessibility), std::pair(field->pid(), false));
    }

    // A backend made after the focus moved: one walk, then the field alone.
    AtspiAccessibility late;
    late.setActiveProcess([&] { return active; });
    EXPECT_EQ(search(late), std::pair(second.pid(), true));
    EXPECT_EQ(search(late), std::pair(second.pid(), false));

    // The window manager names the first as active: the second's field is not taken on trust,
    // the walk decides (and finds the only focused field).
    active = qint32(first.pid());
    EXPECT_EQ(search(*accessibility), std::pair(second.pid(), true));
}

// Once the talk key's press found the focused field, the insertion at key-up reads it for the
// fitting and writes into it in a few round trips on the bus, in every toolkit: asked one
// question at a time it took about twenty, and a GTK 4 window, whose widgets never say they
// show, had its tree walked at every reading.
TEST_F(AtspiAccessibilityTest, anInsertionTakesAFewRoundTripsOnceTheFieldIsKnown)
{
    struct Case
    {
        const char* name;
        DesktopField::Kind kind;
        QStringList setUp;
        QString dictated;
        QString landed;
        // A selection is deleted before the insertion goes. The text is read in two, its count
        // then itself up to it, before the insertion and after it.
        int roundTrips;
    };
    const Case cases[] = {
        { "GTK entry", DesktopField::Kind::gtk, { QStringLiteral("set Hello, 6") },
            QStringLiteral("wörld 🎉 done."), QStringLiteral("Hello, wörld 🎉 done."), 5 },
        { "GTK entry, a word selected", DesktopField::Kind::gtk,
            { QStringLiteral("set a🎉 there now 0"), QStringLiteral("select 3 8") },
            QStringLiteral("world"), QStringLiteral("a🎉 world now"), 6 },
        { "Qt line edit", DesktopField::Kind::qtWidgets, { QStringLiteral("set Hello, 6") },
            QStringLiteral("wörld 🎉 done."), QStringLiteral("Hello, wörld 🎉 done."), 5 },
        { "GTK 4 text view", DesktopField::Kind::gtk4TextView, { QStringLiteral("set \"Hello,\"") },
            QStringLiteral("wörld 🎉 done."), QStringLiteral("Hello, wörld 🎉 done."), 5 },
        // GTK 4.8 answers GetText(0, -1) with nothing, and ignores an insertion's length.
        { "GTK 4 entry", DesktopField::Kind::gtk4Entry, { QStringLiteral("set \"Hello,\"") },
            QStringLiteral("wörld 🎉 done."), QStringLiteral("Hello, wörld 🎉 done."), 5 },
    };
    std::optional<qint32> active;
    accessibility->setActiveProcess([&] { return active; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = std::make_unique<DesktopField>(c.kind);
        active = qint32(started->pid());
        auto field = focusedField(std::move(started));
        ASSERT_TRUE(field);
        for (const QString& line : c.setUp)
            ASSERT_EQ(field->ask(line), QStringLiteral("ok"));
        auto workspace = std::make_shared<FakeWorkspace>();
        Workspace::RunningApplication application;
        application.processIdentifier = *active;
        workspace->add(application);
        workspace->setFrontmost(*active);
        InsertionCoordinator::Services services { accessibility, workspace,
            std::make_shared<FakePasteboard>(), std::make_shared<FakeKeySynthesizer>() };
        services.fitToSurroundings = [](const QString&) { return true; };
        InsertionCoordinator coordinator(services);
        DictationContext context;
        context.targetPID = active;

        const int walks = accessibility->treeSearches();
        const int waits = accessibility->busWaits();
        EXPECT_EQ(run(coordinator.insert(c.dictated, context)), InsertionOutcome::inserted);
        EXPECT_LE(accessibility->busWaits() - waits, c.roundTrips);
        EXPECT_EQ(accessibility->treeSearches(), walks);
        EXPECT_EQ(field->text(), c.landed);
        ASSERT_TRUE(AccessibleTextInserter::lastReceipt());
        EXPECT_EQ(AccessibleTextInserter::lastReceipt()->after, c.landed);
        EXPECT_EQ(AccessibleTextInserter::lastReceipt()->pid, *active);
    }
}

// A field that gains the focus is named by the bus's events, with no search at all. A toolkit
// sends events only once it knows that someone listens, from the registry's answer at its start
// or from the registry's word of a listener that came later; a focus it gained before is never
// told (the walk finds that one). So the field's application is running, and has heard of this
// listener, before the field gains the focus.
TEST_F(AtspiAccessibilityTest, aFieldGainingTheFocusIsToldByTheBus)
{
    DesktopField field(DesktopField::Kind::gtk);
    ASSERT_TRUE(field.isReady());
    AtspiBus bus(QStringLiteral("lumavert-focus-test"), AtspiBus::addressFromSession());
    ASSERT_TRUE(bus.isConnected());
    const Accessibility::Element desktop { Atspi::registryService, Atspi::rootPath };
    std::optional<Accessibility::Element> application;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const auto& candidate :
                bus.children(desktop, 1500ms).value_or(QList<Accessibility::Element> {}))
                if (bus.processID(candidate, 1500ms) == field.pid())
                    application = candidate;
            return application.has_value();
        },
        15000));
    AtspiFocusEvents events(bus.connection());
    // The registry tells the applications of the listener before it answers the next call on the
    // same connection, and the application has heard it before it answers a call sent after.
    ASSERT_TRUE(bus.children(desktop, 1500ms));
    ASSERT_TRUE(bus.children(*application, 1500ms));

    ASSERT_TRUE(field.focus());
    EXPECT_TRUE(spinUntil(
        [&] {
            const auto told = events.lastFocused();
            return told && bus.processID(*told, 1500ms) == field.pid();
        },
        15000));
}

TEST(AtspiRoles, EachRoleNameStandsForItsRole)
{
    using Role = Accessibility::Role;
    const std::pair<const char*, Role> rows[] = {
        { "entry", Role::textField },
        { "spin button", Role::textField },
        { "password text", Role::passwordText },
        { "text", Role::textArea },
        { "paragraph", Role::textArea },
        { "document text", Role::textArea },
        { "terminal", Role::terminal },
        { "combo box", Role::comboBox },
        { "document web", Role::webArea },
        { "document frame", Role::webArea },
        { "frame", Role::window },
        { "dialog", Role::window },
        { "heading", Role::heading },
        { "label", Role::staticText },
        { "push button", Role::button },
        { "popup menu", Role::menu },
        { "check menu item", Role::menuItem },
        { "menu bar", Role::menuBar },
        { "tool bar", Role::toolbar },
        { "page tab list", Role::tabGroup },
        { "section", Role::group },
        { "list item", Role::listItem },
        { "table row", Role::row },
        { "table cell", Role::cell },
        { "scroll pane", Role::scrollArea },
        { "landmark", Role::landmark },
        { "article", Role::article },
        { "scroll bar", Role::other },
        { "Entry", Role::other },
        { "", Role::other },
    };
    for (const auto& [name, role] : rows)
        EXPECT_EQ(AtspiAccessibility::roleOf(QString::fromLatin1(name)), role) << name;
}

// The readers of other applications' windows group the names as their rules match them.
TEST(AtspiRoles, TheReadersRoleNamesStandForTheRolesTheirRulesMatch)
{
    using Role = Accessibility::Role;
    const std::pair<const char*, Role> rows[] = {
        { "label", Role::staticText },
        { "paragraph", Role::staticText },
        { "text", Role::textArea },
        { "terminal", Role::terminal },
        { "entry", Role::textField },
        { "password text", Role::passwordText },
        { "spin button", Role::incrementor },
        { "list", Role::list },
        { "scroll pane", Role::scrollArea },
        { "table", Role::table },
        { "tree table", Role::outline },
        { "document web", Role::webArea },
        { "frame", Role::window },
        { "push button", Role::button },
        { "page tab", Role::tab },
        { "list item", Role::row },
        { "panel", Role::group },
        { "something new", Role::other },
    };
    for (const auto& [name, role] : rows)
        EXPECT_EQ(AtspiAccessibilityReader::roleOf(QString::fromLatin1(name)), role) << name;
}

} // namespace
} // namespace lumavert::test
