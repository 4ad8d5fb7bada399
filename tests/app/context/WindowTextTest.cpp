#include "app/context/WindowText.h"

#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Node = FakeAccessibilityReader::Node;
using Role = Accessibility::Role;
using namespace std::chrono_literals;

constexpr qint32 pid = 515;
const QRectF windowFrame(100, 50, 1000, 800);

class WindowTextTest : public ::testing::Test
{
protected:
    WindowTextTest() { build(); }

    void build()
    {
        workspace->add({ pid, QStringLiteral("org.gnome.Evolution"), QStringLiteral("Mail") });
        Node app;
        app.pid = pid;
        app.children = QStringList { QStringLiteral("window") };
        app.focusedWindow = QStringLiteral("window");
        reader->add(QStringLiteral("app"), app);
        add(QStringLiteral("window"), {}, Role::window, windowFrame);
    }

    // Appended to the children of `parent`.
    void add(const QString& key, const QString& parent, std::optional<Role> role,
        std::optional<QRectF> frame, std::optional<QString> text = std::nullopt)
    {
        Node node;
        node.role = role;
        node.frame = frame;
        node.text = std::move(text);
        node.children = QStringList {};
        if (!parent.isEmpty()) {
            node.parent = parent;
            reader->update(
                parent, [&](Node& p) { p.children = p.children.value_or(QStringList {}) << key; });
        }
        reader->add(key, node);
    }

    // A full-width label under the window.
    void label(const QString& key, const QString& text, const QString& parent = "window")
    {
        add(key, parent, Role::staticText, QRectF(100, 60, 1000, 20), text);
    }

    QString read(int limit = 4000)
    {
        return WindowText(WindowText::Dependencies { reader, workspace, &clock }).read(pid, limit);
    }

    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    FakeClock clock;
};

TEST(WindowTextSideLabel, marksOnlyNarrowElementsWellToOneSide)
{
    struct Case
    {
        const char* name;
        std::optional<QRectF> element;
        QRectF window;
        QString label;
    };
    const QRectF window(100, 0, 1000, 800);
    const Case cases[] = {
        { "no frame", std::nullopt, window, QString() },
        { "as wide as the window", QRectF(100, 0, 1000, 20), window, QString() },
        { "80 percent wide, far left", QRectF(0, 0, 800, 20), window, QString() },
        { "narrow and centred", QRectF(500, 0, 200, 20), window, QString() },
        { "centre 13 percent left", QRectF(370, 0, 200, 20), window, WindowText::leftLabel },
        { "centre 11 percent left", QRectF(390, 0, 200, 20), window, QString() },
        { "centre 13 percent right", QRectF(630, 0, 200, 20), window, WindowText::rightLabel },
        { "far right", QRectF(900, 0, 150, 20), window, WindowText::rightLabel },
        { "a window without width", QRectF(0, 0, 10, 20), QRectF(), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowText::sideLabel(c.element, c.window), c.label);
    }
}

TEST_F(WindowTextTest, readsTextElementsBreadthFirstWithTheirSides)
{
    add(QStringLiteral("sidebar"), QStringLiteral("window"), Role::group,
        QRectF(100, 50, 250, 800));
    add(QStringLiteral("folder"), QStringLiteral("sidebar"), Role::staticText,
        QRectF(110, 100, 200, 20), QStringLiteral("  Inbox\n"));
    label(QStringLiteral("subject"), QStringLiteral("Lunch on Friday?"));
    add(QStringLiteral("reply"), QStringLiteral("window"), Role::textField,
        QRectF(800, 700, 250, 30), QStringLiteral("Sounds \uFFFCgood"));
    // The children of a text element are never visited.
    add(QStringLiteral("inner"), QStringLiteral("subject"), Role::staticText,
        QRectF(100, 60, 1000, 20), QStringLiteral("inside the subject"));
    EXPECT_EQ(read(), QStringLiteral("Lunch on Friday?\n[right] Sounds good\n[left] Inbox"));
    EXPECT_FALSE(reader->textReads().contains(QStringLiteral("inner")));
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, WindowText::messagingTimeout);
}

TEST_F(WindowTextTest, entriesAreKeptSkippedOrCollapsedByTheirText)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::optional<Role>, std::optional<QString>>> elements;
        QString text;
    };
    const auto label = Role::staticText;
    const Case cases[] = {
        { "neighbouring equal entries give one line",
            { { label, "Hi" }, { label, "Hi" }, { label, "  Hi " }, { label, "Bye" } }, "Hi\nBye" },
        { "the same text apart gives two lines",
            { { label, "Hi" }, { label, "Bye" }, { label, "Hi" } }, "Hi\nBye\nHi" },
        { "blank values are skipped and do not part equal entries",
            { { label, "Hi" }, { label, " \n\t " }, { label, "Hi" } }, "Hi" },
        { "unreadable roles and values pass over the element",
            { { std::nullopt, "no role" }, { label, std::nullopt }, { label, "Kept" } }, "Kept" },
        { "only text roles count",
            { { Role::button, "Send" }, { Role::textArea, "Body" }, { Role::staticText, "Para" } },
            "Body\nPara" },
        { "a password field is never read",
            { { Role::passwordText, "hunter2" }, { label, "Name" } }, "Name" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader->update(QStringLiteral("window"), [](Node& n) { n.children = QStringList {}; });
        int i = 0;
        for (const auto& [role, text] : c.elements)
            add(QStringLiteral("e%1").arg(i++), QStringLiteral("window"), role,
                QRectF(100, 60, 1000, 20), text);
        EXPECT_EQ(read(), c.text);
    }
}

TEST_F(WindowTextTest, nothingFromAnUnreadableWindowOrAPrivateApplication)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QString text;
    };
    const Case cases[] = {
        { "no focused window",
            [&] {
                reader->update(QStringLiteral("app"), [](Node& n) { n.focusedWindow.reset(); });
            },
            QString() },
        { "not on the accessibility bus",
            [&] { reader->update(QStringLiteral("app"), [](Node& n) { n.pid = 1; }); }, QString() },
        { "a password manager",
            [&] {
                workspace = std::make_shared<FakeWorkspace>();
                workspace->add({ pid, QStringLiteral("org.keepassxc.KeePassXC"),
                    QStringLiteral("KeePassXC") });
            },
            QString() },
        { "a window without a frame is read without sides",
            [&] { reader->update(QStringLiteral("window"), [](Node& n) { n.frame.reset(); }); },
            QStringLiteral("Note") },
        { "unreadable children end the walk there",
            [&] { reader->update(QStringLiteral("window"), [](Node& n) { n.children.reset(); }); },
            QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader = std::make_shared<FakeAccessibilityReader>();
        workspace = std::make_shared<FakeWorkspace>();
        build();
        add(QStringLiteral("note"), QStringLiteral("window"), Role::staticText,
            QRectF(120, 60, 100, 20), QStringLiteral("Note"));
        c.change();
        EXPECT_EQ(read(), c.text);
    }
}

TEST_F(WindowTextTest, theWalkStopsAtItsDepthElementAndTimeBounds)
{
    // A chain of panels below the window: a label at depth 25 is read, one at 26 is not.
    QString parent = QStringLiteral("window");
    for (int depth = 1; depth <= 25; ++depth) {
        const QString key = QStringLiteral("panel%1").arg(depth);
        add(key, parent, Role::group, windowFrame);
        parent = key;
    }
    label(QStringLiteral("deep"), QStringLiteral("at 25"), QStringLiteral("panel24"));
    label(QStringLiteral("deeper"), QStringLiteral("at 26"), QStringLiteral("panel25"));
    EXPECT_EQ(read(), QStringLiteral("at 25"));

    // Element budget: the window and the first 3999 labels.
    reader->update(QStringLiteral("window"), [](Node& n) { n.children = QStringList {}; });
    for (int i = 0; i < 4100; ++i)
        label(QStringLiteral("l%1").arg(i), QStringLiteral("line %1").arg(i));
    const QStringList lines = read(1'000'000).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), WindowText::elementLimit - 1);
    EXPECT_EQ(lines.last(), QStringLiteral("line 3998"));

    // Time budget: what was read before the deadline is kept.
    reader->onCall = [this](const AccessibilityReader::Element& element) {
        if (element == FakeAccessibilityReader::element(QStringLiteral("l2")))
            clock.advance(1500ms);
    };
    EXPECT_EQ(read(), QStringLiteral("line 0\nline 1\nline 2"));
    reader->onCall = nullptr;
}

TEST_F(WindowTextTest, onlyTheLastCharactersWithinTheLimitAreKept)
{
    struct Case
    {
        int limit;
        QString text;
    };
    // One character each: a thumb with its skin tone, a family joined by zero-width joiners.
    label(QStringLiteral("a"), QStringLiteral("ab👍🏽"));
    label(QStringLiteral("b"), QStringLiteral("👨‍👩‍👧c"));
    const Case cases[] = {
        { 4000, QStringLiteral("ab👍🏽\n👨‍👩‍👧c") },
        { 6, QStringLiteral("ab👍🏽\n👨‍👩‍👧c") },
        { 4, QStringLiteral("👍🏽\n👨‍👩‍👧c") },
        { 1, QStringLiteral("c") },
        { 0, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(read(c.limit), c.text);
    }

    reader->update(QStringLiteral("window"), [](Node& n) { n.children = QStringList {}; });
    const QString line(99, QLatin1Char('x'));
    for (int i = 0; i < 100; ++i)
        label(QStringLiteral("n%1").arg(i), QStringLiteral("%1").arg(i % 10) + line);
    const QString text = read(4000);
    EXPECT_EQ(text.size(), 4000);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n9") + line));
}

} // namespace
} // namespace lumavert
