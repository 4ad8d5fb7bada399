#include "app/context/ScreenTextReader.h"

#include "platform/fake/FakeAccessibilityReader.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeWorkspace.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Node = FakeAccessibilityReader::Node;
using Role = Accessibility::Role;
using ConversationScope::aboveMarker;
using ConversationScope::belowMarker;
using ConversationScope::visibleMarker;

constexpr qint32 pid = 777;

class ScreenTextReaderTest : public ::testing::Test
{
protected:
    ScreenTextReaderTest()
    {
        workspace->add({ pid, QStringLiteral("org.gnome.Fractal"), QStringLiteral("Fractal") });
        Node app;
        app.pid = pid;
        app.children = QStringList { QStringLiteral("window") };
        app.focusedWindow = QStringLiteral("window");
        app.focusedElement = QStringLiteral("input");
        reader->add(QStringLiteral("app"), app);
        add(QStringLiteral("window"), {}, Role::window, QRectF(0, 0, 1000, 800));
    }

    // Adds a node under `parent` (appended to its children).
    void add(const QString& key, const QString& parent, Role role, std::optional<QRectF> frame,
        std::optional<QString> text = std::nullopt, std::optional<QString> name = std::nullopt)
    {
        Node node;
        node.role = role;
        node.frame = frame;
        node.text = text;
        node.name = name;
        node.children = QStringList {};
        if (!parent.isEmpty()) {
            node.parent = parent;
            reader->update(
                parent, [&](Node& p) { p.children = p.children.value_or(QStringList {}) << key; });
        }
        reader->add(key, node);
    }

    // A chat: a contact list beside the conversation, the message field inside it.
    void addChat()
    {
        add(QStringLiteral("contacts"), QStringLiteral("window"), Role::list,
            QRectF(0, 0, 200, 800));
        add(QStringLiteral("contact"), QStringLiteral("contacts"), Role::staticText,
            QRectF(10, 10, 180, 20), QStringLiteral("Contacts"));
        add(QStringLiteral("pane"), QStringLiteral("window"), Role::scrollArea,
            QRectF(200, 0, 800, 800));
        add(QStringLiteral("old"), QStringLiteral("pane"), Role::staticText,
            QRectF(220, -300, 300, 40), QStringLiteral("Old news"));
        add(QStringLiteral("hi"), QStringLiteral("pane"), Role::staticText,
            QRectF(220, 100, 300, 40), QStringLiteral("Hi there"));
        add(QStringLiteral("back"), QStringLiteral("pane"), Role::staticText,
            QRectF(650, 160, 300, 40), QStringLiteral("Hello back\uE001"));
        add(QStringLiteral("again"), QStringLiteral("pane"), Role::staticText,
            QRectF(650, 210, 300, 40), QStringLiteral("Hello back"));
        add(QStringLiteral("sent"), QStringLiteral("pane"), Role::staticText,
            QRectF(400, 260, 300, 40), std::nullopt,
            QStringLiteral("Ana\nhello there\nSent at 10:02"));
        add(QStringLiteral("secret"), QStringLiteral("pane"), Role::passwordText,
            QRectF(220, 320, 300, 30), QStringLiteral("hunter2"));
        add(QStringLiteral("input"), QStringLiteral("pane"), Role::textField,
            QRectF(220, 700, 700, 40), QStringLiteral("draft I am typing"));
        add(QStringLiteral("later"), QStringLiteral("pane"), Role::staticText,
            QRectF(220, 1200, 300, 40), QStringLiteral("Later"));
    }

    ScreenTextReader makeReader()
    {
        return ScreenTextReader(ScreenTextReader::Dependencies { reader, workspace, &clock });
    }

    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    FakeClock clock;
};

TEST_F(ScreenTextReaderTest, ReadsAChatPaneWithSidesAndWhatIsScrolledAway)
{
    addChat();
    const QString text = makeReader().read(pid);
    EXPECT_EQ(text.toStdString(),
        QStringList({ aboveMarker, QStringLiteral("[left] Old news"), visibleMarker,
                        QStringLiteral("[left] Hi there"), QStringLiteral("[right] Hello back"),
                        QStringLiteral("[right] Ana: hello there"), belowMarker,
                        QStringLiteral("[left] Later") })
            .join(QLatin1Char('\n'))
            .toStdString());
    const QStringList reads = reader->textReads();
    EXPECT_FALSE(reads.contains(QStringLiteral("secret")));
    EXPECT_FALSE(reads.contains(QStringLiteral("input")));
    EXPECT_FALSE(reads.contains(QStringLiteral("contact")));
}

TEST_F(ScreenTextReaderTest, APaneBesideTheFocusedFieldIsChosenAmongTheWindowsColumns)
{
    addChat();
    // The field hangs straight under the window: the column under it is the pane.
    reader->update(
        QStringLiteral("input"), [](Node& node) { node.parent = QStringLiteral("window"); });
    const QString text = makeReader().read(pid);
    EXPECT_TRUE(text.contains(QLatin1String("Hi there")));
    EXPECT_FALSE(text.contains(QLatin1String("Contacts")));
}

TEST_F(ScreenTextReaderTest, AFocusedWebPageIsReadFromItsDocument)
{
    add(QStringLiteral("page"), QStringLiteral("window"), Role::webArea, QRectF(0, 80, 1000, 720));
    add(QStringLiteral("para"), QStringLiteral("page"), Role::staticText, QRectF(20, 100, 900, 60),
        QStringLiteral("Read the \uFFFCdocs first."));
    reader->update(
        QStringLiteral("app"), [](Node& node) { node.focusedElement = QStringLiteral("page"); });
    EXPECT_EQ(makeReader().read(pid), QStringLiteral("Read the docs first."));
}

TEST_F(ScreenTextReaderTest, NothingWithoutAWindowFrameOrFromAPrivateApplication)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "no focused window",
            [&] {
                reader->update(QStringLiteral("app"), [](Node& n) { n.focusedWindow.reset(); });
            } },
        { "a window without a rectangle",
            [&] { reader->update(QStringLiteral("window"), [](Node& n) { n.frame.reset(); }); } },
        { "a password manager",
            [&] {
                workspace->add({ pid, QStringLiteral("org.keepassxc.KeePassXC"),
                    QStringLiteral("KeePassXC") });
            } },
    };
    for (const Case& item : cases) {
        addChat();
        item.change();
        EXPECT_EQ(makeReader().read(pid), QString()) << item.what;
    }
}

TEST_F(ScreenTextReaderTest, LongTextIsCutAndAFullBudgetReadsNothingAround)
{
    addChat();
    const QString huge(5000, QLatin1Char('x'));
    for (const char* key : { "hi", "back" })
        reader->update(QLatin1String(key), [&](Node& n) { n.text = huge; });
    const QString text = makeReader().read(pid);
    EXPECT_FALSE(reader->textReads().contains(QStringLiteral("old")));
    EXPECT_FALSE(reader->textReads().contains(QStringLiteral("later")));
    EXPECT_FALSE(text.contains(aboveMarker));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[right] ") + QString(4000, QLatin1Char('x'))))
        << text.left(200).toStdString();
    EXPECT_FALSE(text.contains(QString(4001, QLatin1Char('x'))));
}

TEST_F(ScreenTextReaderTest, TheWalkEndsAtItsTimeLimit)
{
    addChat();
    reader->onCall = [&](const AccessibilityReader::Element& element) {
        if (element == FakeAccessibilityReader::element(QStringLiteral("back")))
            clock.advance(std::chrono::milliseconds(ScreenTextReader::timeLimitMs));
    };
    const QString text = makeReader().read(pid);
    EXPECT_TRUE(text.contains(QLatin1String("Hi there")));
    EXPECT_FALSE(text.contains(QLatin1String("hello there")));
    EXPECT_FALSE(text.contains(QLatin1String("Later")));
}

TEST_F(ScreenTextReaderTest, EveryQueryHasTheShortTimeout)
{
    addChat();
    makeReader().read(pid);
    for (const auto timeout : reader->timeouts())
        EXPECT_EQ(timeout, ScreenTextReader::messagingTimeout);
}

} // namespace
} // namespace lumavert
