#include "app/context/PointerText.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeTextSelection.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Role = Accessibility::Role;
using Range = Accessibility::Range;
using Element = Accessibility::Element;

constexpr qint32 appPID = 4242;
constexpr qint32 ownPID = 1111;

const QString twoParagraphs = QStringLiteral("First paragraph here.\n\nSecond one is here.");
// Where the second paragraph starts in `twoParagraphs`, and how long it is.
constexpr Range second { 23, 19 };

// One element of the fake tree: what the reader, the accessibility backend and the selection
// backend each know of it.
struct Item
{
    Role role = Role::other;
    std::optional<QString> value;
    std::optional<QRectF> frame;
    QString parent;
    QStringList children;
    std::optional<QString> name;
    std::optional<bool> editable;
    std::optional<FakeTextSelection::Grid> grid;
    qint32 pid = appPID;
};

Item placed(Role role, std::optional<QString> value, QRectF frame, QString parent,
    QStringList children = {})
{
    Item item;
    item.role = role;
    item.value = std::move(value);
    item.frame = frame;
    item.parent = std::move(parent);
    item.children = std::move(children);
    return item;
}

using test::Gate;

class PointerTextTest : public ::testing::Test
{
protected:
    PointerTextTest()
    {
        workspace->add({ appPID, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text") });
        FakeAccessibilityReader::Node app;
        app.pid = appPID;
        app.children = QStringList { QStringLiteral("window") };
        app.focusedWindow = QStringLiteral("window");
        reader->add(QStringLiteral("app"), app);
        add(QStringLiteral("window"),
            placed(Role::window, {}, QRectF(0, 0, 1200, 800), QStringLiteral("app"), {}));
    }

    Element add(const QString& key, const Item& item)
    {
        FakeAccessibilityReader::Node node;
        node.frame = item.frame;
        if (!item.parent.isEmpty())
            node.parent = item.parent;
        node.children = item.children;
        node.name = item.name;
        const Element element = reader->add(key, node);
        FakeAccessibility::Node fields;
        fields.pid = item.pid;
        fields.role = item.role;
        fields.value = item.value;
        fields.editable = item.editable;
        accessibility->add(element.path, fields);
        if (item.grid)
            selection->setGrid(element, *item.grid);
        return element;
    }

    // A text laid out from (100, 100) in boxes 10 wide and lines 20 apart, in the window.
    Element addText(
        Role role, const QString& value, std::optional<bool> editable = true, double advance = 10)
    {
        Item item;
        item.role = role;
        item.value = value;
        item.frame = QRectF(100, 100, 600, 100);
        item.parent = QStringLiteral("window");
        item.editable = editable;
        item.grid = FakeTextSelection::Grid { QPointF(100, 100), advance, 20 };
        const Element element = add(QStringLiteral("text"), item);
        reader->update(QStringLiteral("window"),
            [](auto& node) { node.children = QStringList { QStringLiteral("text") }; });
        return element;
    }

    void pointAt(const Element& element)
    {
        selection->onElementAt = [element](QPointF) { return std::optional(element); };
    }

    PointerText::Dependencies dependencies()
    {
        return { accessibility, reader, selection, workspace, &clock, ownPID,
            [this] { return screens; },
            [this](const QString& appID, qint32 pid) { wakes.emplace_back(appID, pid); } };
    }

    std::optional<PointerTarget> targetAt(QPointF point)
    {
        PointerText text(dependencies());
        return text.target(point, screens);
    }

    QString collected(const QString& key, int budget = PointerText::collectBudget)
    {
        PointerText text(dependencies());
        return text.collectText(FakeAccessibilityReader::element(key), budget);
    }

    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>(
        FakeAccessibilityReader::element(QStringLiteral("any")).service);
    std::shared_ptr<FakeTextSelection> selection
        = std::make_shared<FakeTextSelection>(accessibility);
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    FakeClock clock;
    QList<QRectF> screens { QRectF(0, 0, 1920, 1080) };
    std::vector<std::pair<QString, qint32>> wakes;
};

struct ParagraphCase
{
    const char* name;
    Role role;
    std::optional<bool> editable;
    QPointF point;
    // Nothing: no target.
    std::optional<QString> text;
    std::optional<Range> range;
};

// Line 0 holds "First paragraph here." from x 100 to 310, line 2 "Second one is here." from
// 100 to 290 at y 140 to 160.
const ParagraphCase paragraphCases[] = {
    { "editable text gives the paragraph and its range", Role::textArea, true, { 105, 145 },
        QStringLiteral("Second one is here."), second },
    { "read-only text gives no range", Role::textArea, false, { 105, 145 },
        QStringLiteral("Second one is here."), std::nullopt },
    { "a field that does not say is read-only", Role::textField, std::nullopt, { 105, 145 },
        QStringLiteral("Second one is here."), std::nullopt },
    { "a label's paragraph is never replaced", Role::staticText, true, { 105, 145 },
        QStringLiteral("Second one is here."), std::nullopt },
    { "past the last character reads the paragraph at the end", Role::textArea, true, { 295, 145 },
        QStringLiteral("Second one is here."), second },
    { "blank space right of a line gives nothing in a text area", Role::textArea, true,
        { 500, 105 }, std::nullopt, std::nullopt },
    { "blank space right of the last line gives nothing", Role::textArea, true, { 500, 145 },
        std::nullopt, std::nullopt },
    { "blank space right of a line falls back to a label's value", Role::staticText, true,
        { 500, 105 }, twoParagraphs, std::nullopt },
    { "the blank line between paragraphs gives nothing", Role::textArea, true, { 105, 125 },
        std::nullopt, std::nullopt },
    { "a password field gives nothing on its characters", Role::passwordText, true, { 105, 145 },
        std::nullopt, std::nullopt },
    { "a button is not text", Role::button, true, { 105, 145 }, std::nullopt, std::nullopt },
};

TEST_F(PointerTextTest, theParagraphUnderThePointer)
{
    for (const ParagraphCase& c : paragraphCases) {
        SCOPED_TRACE(c.name);
        pointAt(addText(c.role, twoParagraphs, c.editable));
        const auto target = targetAt(c.point);
        EXPECT_EQ(target ? std::optional(target->text) : std::nullopt, c.text);
        if (target) {
            EXPECT_EQ(target->range, c.range);
        }
    }
}

TEST_F(PointerTextTest, aTargetNamesItsApplicationAndIsAnchoredAtItsParagraph)
{
    const Element text = addText(Role::textArea, twoParagraphs);
    pointAt(text);
    const auto target = targetAt({ 105, 145 });
    ASSERT_TRUE(target);
    EXPECT_EQ(target->element, text);
    EXPECT_EQ(target->pid, appPID);
    EXPECT_EQ(target->bundleID, QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(target->appName, QStringLiteral("Text"));
    EXPECT_EQ(target->anchor, QRectF(100, 140, 190, 20));
    EXPECT_EQ(wakes,
        (std::vector<std::pair<QString, qint32>> {
            { QStringLiteral("org.gnome.TextEditor"), appPID } }));
    // Every message carries the pointer's short time-out.
    for (const auto timeout : accessibility->timeouts())
        EXPECT_EQ(timeout, PointerText::timeout);
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, PointerText::timeout);
}

TEST_F(PointerTextTest, aCharacterBoxTwoHundredWideIsNoBox)
{
    for (const double advance : { 199.0, 200.0 }) {
        pointAt(addText(Role::textArea, QStringLiteral("Wide"), true, advance));
        const auto target = targetAt({ 150, 105 });
        EXPECT_EQ(target.has_value(), advance < 200) << advance;
    }
}

TEST_F(PointerTextTest, nothingFromThisProcessNorFromAPrivateApplication)
{
    Item own;
    own.role = Role::textArea;
    own.value = twoParagraphs;
    own.parent = QStringLiteral("window");
    own.editable = true;
    own.grid = FakeTextSelection::Grid { QPointF(100, 100), 10, 20 };
    own.pid = ownPID;
    pointAt(add(QStringLiteral("own"), own));
    EXPECT_FALSE(targetAt({ 105, 145 }));

    pointAt(addText(Role::textArea, twoParagraphs));
    ASSERT_TRUE(targetAt({ 105, 145 }));
    workspace->add({ appPID, QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("Keys") });
    wakes.clear();
    EXPECT_FALSE(targetAt({ 105, 145 }));
    // Not even woken.
    EXPECT_TRUE(wakes.empty());
}

struct LabelCase
{
    const char* name;
    QString value;
    std::optional<QString> title;
    std::optional<QString> text;
};

const LabelCase labelCases[] = {
    { "a value of 2000 units is taken", QString(2000, QLatin1Char('a')), std::nullopt,
        QString(2000, QLatin1Char('a')) },
    { "a value of 2001 units is not, nor a plain title", QString(2001, QLatin1Char('a')),
        QStringLiteral("Settings"), std::nullopt },
    { "a chat bubble's title gives its message", QString(2001, QLatin1Char('a')),
        QStringLiteral("Marguerite\nSee you at noon\nReceived at 12:03"),
        QStringLiteral("Marguerite: See you at noon") },
    { "an empty value falls to the bubble's title", QStringLiteral("   "),
        QStringLiteral("Marguerite\nSee you at noon\nReceived at 12:03"),
        QStringLiteral("Marguerite: See you at noon") },
    { "the value is trimmed", QStringLiteral("  Due on Friday\n"), std::nullopt,
        QStringLiteral("Due on Friday") },
};

TEST_F(PointerTextTest, aLabelOutsideItsCharactersGivesItsValueOrItsBubble)
{
    for (const LabelCase& c : labelCases) {
        SCOPED_TRACE(c.name);
        Item label;
        label.role = Role::staticText;
        label.value = c.value;
        label.name = c.title;
        label.frame = QRectF(40, 60, 300, 30);
        label.parent = QStringLiteral("window");
        pointAt(add(QStringLiteral("label"), label));
        const auto target = targetAt({ 50, 70 });
        EXPECT_EQ(target ? std::optional(target->text) : std::nullopt, c.text);
        if (target) {
            EXPECT_FALSE(target->range);
            EXPECT_EQ(target->anchor, QRectF(40, 60, 300, 30));
        }
    }
}

TEST_F(PointerTextTest, aContainerIsSearchedForTheTextUnderThePoint)
{
    // The pane holds two overlapping texts (the later one is drawn on top), one elsewhere, and
    // a row of no height whose text spills out of it, as chat lists draw theirs.
    add(QStringLiteral("pane"),
        placed(Role::scrollArea, {}, QRectF(0, 0, 800, 600), QStringLiteral("window"),
            { QStringLiteral("below"), QStringLiteral("above"), QStringLiteral("elsewhere"),
                QStringLiteral("spill") }));
    add(QStringLiteral("below"),
        placed(Role::staticText, QStringLiteral("Hidden"), QRectF(10, 10, 300, 40),
            QStringLiteral("pane")));
    add(QStringLiteral("above"),
        placed(Role::staticText, QStringLiteral("On top"), QRectF(10, 10, 300, 40),
            QStringLiteral("pane")));
    add(QStringLiteral("elsewhere"),
        placed(Role::staticText, QStringLiteral("Far away"), QRectF(400, 400, 100, 40),
            QStringLiteral("pane")));
    add(QStringLiteral("spill"),
        placed(Role::group, {}, QRectF(0, 300, 800, 0), QStringLiteral("pane"),
            { QStringLiteral("bubble") }));
    add(QStringLiteral("bubble"),
        placed(Role::staticText, QStringLiteral("Spilled"), QRectF(20, 310, 200, 30),
            QStringLiteral("spill")));
    pointAt(FakeAccessibilityReader::element(QStringLiteral("pane")));

    const auto onTop = targetAt({ 20, 20 });
    ASSERT_TRUE(onTop);
    EXPECT_EQ(onTop->text, QStringLiteral("On top"));
    const auto spilled = targetAt({ 30, 320 });
    ASSERT_TRUE(spilled);
    EXPECT_EQ(spilled->text, QStringLiteral("Spilled"));
    // Over the pane's empty part: the pane itself is no text.
    EXPECT_FALSE(targetAt({ 700, 100 }));
}

TEST_F(PointerTextTest, aWebParagraphGivesItsBlockAndNothingFromAboveThePage)
{
    // window > page > section > paragraph > ("Hello ", link > "world", " again.")
    add(QStringLiteral("page"),
        placed(Role::webArea, QStringLiteral("Site header"), QRectF(0, 0, 1000, 800),
            QStringLiteral("window"), { QStringLiteral("section") }));
    add(QStringLiteral("section"),
        placed(Role::group, {}, QRectF(0, 0, 900, 400), QStringLiteral("page"),
            { QStringLiteral("paragraph"), QStringLiteral("other") }));
    add(QStringLiteral("paragraph"),
        placed(Role::group, {}, QRectF(0, 0, 800, 40), QStringLiteral("section"),
            { QStringLiteral("hello"), QStringLiteral("link"), QStringLiteral("again") }));
    add(QStringLiteral("other"),
        placed(Role::staticText, QStringLiteral("Another paragraph."), QRectF(0, 50, 800, 40),
            QStringLiteral("section")));
    const Element hello = add(QStringLiteral("hello"),
        placed(Role::staticText, QStringLiteral("Hello "), QRectF(0, 0, 60, 20),
            QStringLiteral("paragraph")));
    add(QStringLiteral("link"),
        placed(Role::other, {}, QRectF(60, 0, 50, 20), QStringLiteral("paragraph"),
            { QStringLiteral("world") }));
    add(QStringLiteral("world"),
        placed(Role::staticText, QStringLiteral("world"), QRectF(60, 0, 50, 20),
            QStringLiteral("link")));
    add(QStringLiteral("again"),
        placed(Role::staticText, QStringLiteral(" again."), QRectF(110, 0, 60, 20),
            QStringLiteral("paragraph")));
    pointAt(hello);

    const auto target = targetAt({ 10, 10 });
    ASSERT_TRUE(target);
    EXPECT_EQ(target->text, QStringLiteral("Hello world again."));
    EXPECT_EQ(target->element, FakeAccessibilityReader::element(QStringLiteral("paragraph")));
    EXPECT_FALSE(target->range);
    EXPECT_EQ(target->anchor, QRectF(0, 0, 800, 40));
}

struct CollectCase
{
    const char* name;
    std::vector<std::pair<QString, Item>> items;
    QString expected;
    int budget = PointerText::collectBudget;
};

Item child(Role role, std::optional<QString> value, QString parent, QStringList children = {})
{
    Item item;
    item.role = role;
    item.value = std::move(value);
    item.parent = std::move(parent);
    item.children = std::move(children);
    return item;
}

const QString root = QStringLiteral("root");

std::vector<CollectCase> collectCases()
{
    return {
        { "a table row joins its cells with a middle dot",
            { { root, child(Role::row, {}, {}, { QStringLiteral("c1"), QStringLiteral("c2") }) },
                { QStringLiteral("c1"), child(Role::cell, {}, root, { QStringLiteral("t1") }) },
                { QStringLiteral("t1"),
                    child(Role::staticText, QStringLiteral("Name"), QStringLiteral("c1")) },
                { QStringLiteral("c2"), child(Role::cell, QStringLiteral("Age"), root) } },
            QStringLiteral("Name · Age") },
        { "list items keep their bullets, one space apart",
            { { root, child(Role::other, {}, {}, { QStringLiteral("i1"), QStringLiteral("i2") }) },
                { QStringLiteral("i1"), child(Role::listItem, QStringLiteral("• Apple"), root) },
                { QStringLiteral("i2"), child(Role::listItem, QStringLiteral("• Pear"), root) } },
            QStringLiteral("• Apple • Pear") },
        { "runs of spaces collapse",
            { { root, child(Role::group, {}, {}, { QStringLiteral("a"), QStringLiteral("b") }) },
                { QStringLiteral("a"), child(Role::staticText, QStringLiteral("one   "), root) },
                { QStringLiteral("b"), child(Role::staticText, QStringLiteral("  two"), root) } },
            QStringLiteral("one two") },
        { "a child's text stands where its parent marks it",
            { { root,
                  child(Role::group, QStringLiteral("Go \uFFFC now"), {},
                      { QStringLiteral("link") }) },
                { QStringLiteral("link"), child(Role::other, QStringLiteral("home"), root) } },
            QStringLiteral("Go home now") },
        { "a password field inside reads as nothing",
            { { root, child(Role::group, {}, {}, { QStringLiteral("a"), QStringLiteral("p") }) },
                { QStringLiteral("a"), child(Role::staticText, QStringLiteral("Key:"), root) },
                { QStringLiteral("p"),
                    child(Role::passwordText, QStringLiteral("hunter2"), root) } },
            QStringLiteral("Key:") },
        { "the element budget ends the walk",
            { { root,
                  child(Role::group, {}, {},
                      { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }) },
                { QStringLiteral("a"), child(Role::staticText, QStringLiteral("a"), root) },
                { QStringLiteral("b"), child(Role::staticText, QStringLiteral("b"), root) },
                { QStringLiteral("c"), child(Role::staticText, QStringLiteral("c"), root) } },
            QStringLiteral("ab"), 3 },
    };
}

TEST_F(PointerTextTest, collectingTheTextOfABlock)
{
    for (const CollectCase& c : collectCases()) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, item] : c.items)
            add(key, item);
        EXPECT_EQ(collected(root, c.budget), c.expected);
    }
}

TEST_F(PointerTextTest, inTheFocusedWindowOnlyWhenItsApplicationIsInFront)
{
    add(QStringLiteral("other window"),
        placed(Role::window, {}, QRectF(0, 0, 10, 10), QStringLiteral("app")));
    const Element text = addText(Role::textArea, twoParagraphs);
    PointerText pointer(dependencies());
    EXPECT_FALSE(pointer.isInFocusedWindow(text, appPID));
    workspace->setFrontmost(appPID);
    EXPECT_TRUE(pointer.isInFocusedWindow(text, appPID));
    reader->update(QStringLiteral("app"),
        [](auto& node) { node.focusedWindow = QStringLiteral("other window"); });
    EXPECT_FALSE(pointer.isInFocusedWindow(text, appPID));
}

TEST_F(PointerTextTest, currentReadsAtThePointer)
{
    const Element text = addText(Role::textArea, twoParagraphs);
    QPointF asked;
    selection->onElementAt = [&asked, text](QPointF point) {
        asked = point;
        return std::optional(text);
    };
    PointerText pointer(dependencies());
    EXPECT_FALSE(QCoro::waitFor(pointer.current(0.45)));

    selection->setPointer(QPointF(105, 145));
    const auto target = QCoro::waitFor(pointer.current(0.45));
    ASSERT_TRUE(target);
    EXPECT_EQ(asked, QPointF(105, 145));
    EXPECT_EQ(target->text, QStringLiteral("Second one is here."));
}

TEST_F(PointerTextTest, aSlowReadGivesNothingOnceTheBudgetIsSpentAndIsThenDropped)
{
    const Element text = addText(Role::textArea, twoParagraphs);
    auto gate = std::make_shared<Gate>();
    std::atomic<int> reads = 0;
    selection->setPointer(QPointF(105, 145));
    selection->onElementAt = [gate, text, &reads](QPointF) {
        if (reads++ == 0)
            gate->wait();
        return std::optional(text);
    };
    workspace->setFrontmost(appPID);
    {
        PointerText pointer(dependencies());
        auto pending = pointer.current(0.45);
        ASSERT_TRUE(gate->hasWaiter());
        QCoreApplication::processEvents();
        clock.advance(449ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(pending.isReady());
        clock.advance(1ms);
        ASSERT_TRUE(test::spinUntil([&] { return pending.isReady(); }));
        // The read would have found the paragraph; too late.
        EXPECT_FALSE(QCoro::waitFor(pending));
        gate->open();
        // A second call waits behind the late one on the same worker and gets its own read.
        const auto next = QCoro::waitFor(pointer.current(0.45));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->text, QStringLiteral("Second one is here."));
        EXPECT_EQ(reads, 2);
    }
    QCoreApplication::processEvents();
}

} // namespace
} // namespace lumavert
