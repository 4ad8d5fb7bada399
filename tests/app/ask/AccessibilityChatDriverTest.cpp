#include "app/ask/AccessibilityChatDriver.h"

#include "tests/app/ask/FakeChatWindow.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Role = Accessibility::Role;
using Row = test::FakeChatWindow::Row;
using OpenResult = ChatDriver::OpenResult;
using PutResult = ChatDriver::PutResult;

const QRectF compose(400, 740, 580, 40);
const QRectF searchBox(10, 10, 280, 30);

// A row of the chat list on the left, one under another.
Row chatRow(int index, const QString& name)
{
    return { QStringLiteral("row%1").arg(index), QStringLiteral("list"), Role::row, name,
        QRectF(0, 60 + 50 * index, 300, 48), std::nullopt, { QStringLiteral("activate") } };
}

// A chat application's window: a search field and a selectable list of chats on the left, a
// message entry at the bottom right. Selecting or pressing a row shows that chat in the title.
class AccessibilityChatDriverTest : public ::testing::Test
{
protected:
    void build(const QStringList& chats, const QString& title = QStringLiteral("Telegram"),
        std::optional<QString> search = QString())
    {
        std::vector<Row> rows;
        if (search)
            rows.push_back({ QStringLiteral("search"), QStringLiteral("window"), Role::textField,
                QStringLiteral("Search"), searchBox, search });
        rows.push_back({ QStringLiteral("list"), QStringLiteral("window"), Role::list, QString(),
            QRectF(0, 50, 300, 700), std::nullopt, {}, true });
        for (int i = 0; i < chats.size(); ++i)
            rows.push_back(chatRow(i, chats.at(i)));
        rows.push_back({ QStringLiteral("compose"), QStringLiteral("window"), Role::textArea,
            QStringLiteral("Write a message"), compose, QString() });
        window = std::make_unique<test::FakeChatWindow>(title, rows);
        window->accessibility->onSelectChild
            = [this](const Accessibility::Element&, int index) { showRow(index); };
        window->accessibility->onPress = [this](const Accessibility::Element& element) {
            if (element.path.startsWith(QLatin1String("/row")))
                showRow(element.path.mid(4).toInt());
        };
    }

    void showRow(int index)
    {
        const auto name = window->reader->name(
            test::FakeChatWindow::element(QStringLiteral("row%1").arg(index)), {});
        window->setTitle(name.value_or(QString()));
    }

    AccessibilityChatDriver driver()
    {
        return AccessibilityChatDriver({ window->accessibility, window->reader, window->selection,
            window->workspace, &window->clock });
    }

    std::unique_ptr<test::FakeChatWindow> window;
};

TEST_F(AccessibilityChatDriverTest, opensTheFittingChatFromTheListOrFindsItOpenAlready)
{
    build({ QStringLiteral("Anna Berg"), QStringLiteral("Bob Stone") });
    EXPECT_EQ(window->run(driver().open(QStringLiteral("bob"), test::FakeChatWindow::pid)),
        OpenResult::opened(QStringLiteral("Bob Stone")));
    // Selecting the row was enough: nothing was pressed.
    ASSERT_EQ(window->accessibility->childSelections().size(), 1u);
    EXPECT_EQ(window->accessibility->childSelections().front().second, 1);
    EXPECT_TRUE(window->accessibility->presses().empty());

    // The title names the chat now: open again presses and selects nothing.
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Bob Stone"), test::FakeChatWindow::pid)),
        OpenResult::opened(QStringLiteral("Bob Stone")));
    EXPECT_EQ(window->accessibility->childSelections().size(), 1u);
}

TEST_F(AccessibilityChatDriverTest, aListThatCannotSelectHasItsRowPressed)
{
    build({ QStringLiteral("Anna Berg") });
    window->node(QStringLiteral("list")).selectable = false;
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Anna"), test::FakeChatWindow::pid)),
        OpenResult::opened(QStringLiteral("Anna Berg")));
    ASSERT_EQ(window->accessibility->presses().size(), 1u);
    EXPECT_EQ(window->accessibility->presses().front().path, QStringLiteral("/row0"));
}

TEST_F(AccessibilityChatDriverTest, twoFittingChatsAreAmbiguousAndNothingIsPressed)
{
    build({ QStringLiteral("Anna Berg"), QStringLiteral("Anna Smith"), QStringLiteral("Bob") });
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Anna"), test::FakeChatWindow::pid)),
        OpenResult::ambiguous({ QStringLiteral("Anna Berg"), QStringLiteral("Anna Smith") }));
    EXPECT_TRUE(window->accessibility->childSelections().empty());
    EXPECT_TRUE(window->accessibility->presses().empty());
}

TEST_F(AccessibilityChatDriverTest, aRowOrAncestorNamingAnActionIsNeverSelectedOrPressed)
{
    // "paycheck" holds "pay": the row is the only fit, so nothing is found.
    build({ QStringLiteral("Paycheck") }, QStringLiteral("Telegram"), std::nullopt);
    EXPECT_EQ(window->run(driver().open(QStringLiteral("paycheck"), test::FakeChatWindow::pid)),
        OpenResult::notFound());
    EXPECT_TRUE(window->accessibility->childSelections().empty());
    EXPECT_TRUE(window->accessibility->presses().empty());

    // A row that takes nothing itself: the walk up stops at a list whose title names an action.
    struct Case
    {
        const char* name;
        QString listName;
        int presses;
    };
    const Case cases[] = {
        { "an action word", QStringLiteral("Delete chats"), 0 },
        { "a plain title", QStringLiteral("Chats"), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build({ QStringLiteral("Anna Berg") }, QStringLiteral("Telegram"), std::nullopt);
        window->node(QStringLiteral("row0")).actions.clear();
        window->node(QStringLiteral("list")).selectable = false;
        window->node(QStringLiteral("list")).actions = { QStringLiteral("activate") };
        window->reader->update(QStringLiteral("list"),
            [&](FakeAccessibilityReader::Node& list) { list.name = c.listName; });
        window->run(driver().open(QStringLiteral("Anna"), test::FakeChatWindow::pid));
        EXPECT_EQ(int(window->accessibility->presses().size()), c.presses);
    }
}

TEST_F(AccessibilityChatDriverTest, aNameNotInTheListIsTypedIntoTheSearchFieldAndFoundThere)
{
    build({ QStringLiteral("Anna Berg") });
    // The application lists what fits the search once the name is in its field.
    window->accessibility->afterSet = [this] {
        if (window->node(QStringLiteral("search")).value == QStringLiteral("Carla")) {
            window->accessibility->afterSet = nullptr;
            window->add(chatRow(1, QStringLiteral("Carla Diaz")));
        }
    };
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Carla"), test::FakeChatWindow::pid)),
        OpenResult::opened(QStringLiteral("Carla Diaz")));
}

TEST_F(AccessibilityChatDriverTest, aSearchFieldHoldingTextIsLeftAloneAndNothingIsFound)
{
    build({ QStringLiteral("Anna Berg") }, QStringLiteral("Telegram"), QStringLiteral("old query"));
    window->focus(QStringLiteral("search"));
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Carla"), test::FakeChatWindow::pid)),
        OpenResult::notFound());
    EXPECT_EQ(window->node(QStringLiteral("search")).value, QStringLiteral("old query"));
    EXPECT_EQ(window->accessibility->setCount(), 0);
    EXPECT_TRUE(window->accessibility->keys().isEmpty());
}

TEST_F(AccessibilityChatDriverTest, withoutAFittingRowOrSearchFieldNothingIsFound)
{
    build({ QStringLiteral("Anna Berg") }, QStringLiteral("Telegram"), std::nullopt);
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Carla"), test::FakeChatWindow::pid)),
        OpenResult::notFound());
}

TEST_F(AccessibilityChatDriverTest, aHeaderNamingThePersonCountsOnlyInTheChatsOwnHeaderBand)
{
    struct Case
    {
        const char* name;
        QRectF frame;
        bool counts;
    };
    const Case cases[] = {
        { "in the header band, right of the list", QRectF(400, 20, 200, 30), true },
        { "over the chat list", QRectF(100, 20, 200, 30), false },
        { "below the header band", QRectF(400, 300, 200, 30), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build({}, QStringLiteral("Telegram"), std::nullopt);
        window->add({ QStringLiteral("header"), QStringLiteral("window"), Role::heading,
            QStringLiteral("Dana Ek"), c.frame });
        EXPECT_EQ(window->run(driver().open(QStringLiteral("Dana Ek"), test::FakeChatWindow::pid)),
            c.counts ? OpenResult::opened(QStringLiteral("Dana Ek")) : OpenResult::notFound());
    }
    // A title naming something else: the window shows another view, the header does not count.
    build({}, QStringLiteral("Settings"), std::nullopt);
    window->add({ QStringLiteral("header"), QStringLiteral("window"), Role::heading,
        QStringLiteral("Dana Ek"), cases[0].frame });
    EXPECT_EQ(window->run(driver().open(QStringLiteral("Dana Ek"), test::FakeChatWindow::pid)),
        OpenResult::notFound());
}

TEST_F(AccessibilityChatDriverTest, putWritesOnlyIntoAnEmptyComposeField)
{
    struct Case
    {
        const char* name;
        QString before;
        PutResult result;
        QString after;
    };
    const Case cases[] = {
        { "empty", QString(), PutResult::written, QStringLiteral("See you at 5") },
        { "only white space", QStringLiteral("  \n\t "), PutResult::written,
            QStringLiteral("  \n\t See you at 5") },
        { "a draft", QStringLiteral("half a thought"), PutResult::draftThere,
            QStringLiteral("half a thought") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build({});
        window->node(QStringLiteral("compose")).value = c.before;
        window->focus(QStringLiteral("compose"));
        EXPECT_EQ(
            window->run(driver().put(QStringLiteral("See you at 5"), test::FakeChatWindow::pid)),
            c.result);
        EXPECT_EQ(window->node(QStringLiteral("compose")).value, c.after);
    }
}

TEST_F(AccessibilityChatDriverTest, aFieldThatRefusesTextIsTypedIntoOnlyWhileItsWindowIsActive)
{
    const QString line = QString(40, QLatin1Char('x'));
    for (const bool active : { true, false }) {
        SCOPED_TRACE(active ? "active" : "another window active");
        build({});
        window->node(QStringLiteral("compose")).onSet = FakeAccessibility::Node::OnSet::refuse;
        window->focus(QStringLiteral("compose"));
        if (!active)
            window->workspace->setFrontmost(test::FakeChatWindow::otherPID);
        const auto put
            = window->run(driver().put(QStringLiteral("Hi\n") + line, test::FakeChatWindow::pid));
        if (active) {
            EXPECT_EQ(put, PutResult::written);
            // The line break stays in the message; a line goes in pieces of 16 units at most.
            EXPECT_EQ(window->accessibility->keys(),
                (QStringList { QStringLiteral("Hi"), QStringLiteral("Shift+Return"), line.left(16),
                    line.left(16), line.left(8) }));
            EXPECT_EQ(window->node(QStringLiteral("compose")).value, QStringLiteral("Hi\n") + line);
        } else {
            EXPECT_EQ(put, PutResult::refused);
            EXPECT_TRUE(window->accessibility->keys().isEmpty());
        }
    }
}

TEST(AccessibilityChatDriverChunks, neverSplitACharacter)
{
    const QString emoji = QString::fromUtf8("😀");
    const QString line = QString(15, QLatin1Char('a')) + emoji + QStringLiteral("b");
    EXPECT_EQ(AccessibilityChatDriver::chunks(line),
        (QStringList { QString(15, QLatin1Char('a')), emoji + QStringLiteral("b") }));
}

TEST_F(AccessibilityChatDriverTest, sendPressesReturnOnlyOnTheMessageAndWatchesItLeave)
{
    enum class App { sends, rebuildsField, keepsText };
    struct Case
    {
        const char* name;
        QString inField;
        App app;
        bool active;
        bool sent;
        QStringList keys;
        int presses;
    };
    const QStringList returnKey { QStringLiteral("Return") };
    const Case cases[] = {
        { "sent", QStringLiteral("See you\nat 5"), App::sends, true, true, returnKey, 0 },
        { "other spacing", QStringLiteral(" See  you at\t5 "), App::sends, true, true, returnKey,
            0 },
        { "field rebuilt, unreadable", QStringLiteral("See you at 5"), App::rebuildsField, true,
            true, returnKey, 0 },
        { "Return and its own action keep the text", QStringLiteral("See you at 5"), App::keepsText,
            true, false, returnKey, 1 },
        { "other text in the field", QStringLiteral("Something else"), App::sends, true, false, {},
            0 },
        { "another window active", QStringLiteral("See you at 5"), App::sends, false, false, {},
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build({});
        window->node(QStringLiteral("compose")).value = c.inField;
        window->node(QStringLiteral("compose")).actions = { QStringLiteral("activate") };
        window->focus(QStringLiteral("compose"));
        if (!c.active)
            window->workspace->setFrontmost(test::FakeChatWindow::otherPID);
        window->accessibility->onReturn = [&](const Accessibility::Element& field) {
            if (c.app == App::sends)
                window->accessibility->node(field).value = QString();
            else if (c.app == App::rebuildsField)
                window->accessibility->node(field).value = std::nullopt;
        };
        EXPECT_EQ(
            window->run(driver().send(QStringLiteral("See you at 5"), test::FakeChatWindow::pid)),
            c.sent);
        EXPECT_EQ(window->accessibility->keys(), c.keys);
        EXPECT_EQ(int(window->accessibility->presses().size()), c.presses);
    }
}

TEST_F(AccessibilityChatDriverTest, aComposeFieldNamingAnActionIsNeverPressed)
{
    build({});
    window->reader->update(QStringLiteral("compose"),
        [](FakeAccessibilityReader::Node& node) { node.name = QStringLiteral("Send a message"); });
    window->node(QStringLiteral("compose")).value = QStringLiteral("See you at 5");
    window->node(QStringLiteral("compose")).actions = { QStringLiteral("activate") };
    window->focus(QStringLiteral("compose"));
    // Return does not send here; the field's own action would, but its title holds "send".
    EXPECT_EQ(window->run(driver().send(QStringLiteral("See you at 5"), test::FakeChatWindow::pid)),
        false);
    EXPECT_EQ(window->accessibility->keys(), QStringList { QStringLiteral("Return") });
    EXPECT_TRUE(window->accessibility->presses().empty());
}

TEST_F(AccessibilityChatDriverTest, kindIsShownOnTheFittingRow)
{
    build({ QStringLiteral("group, Family"), QStringLiteral("maybe: Erik Lund"),
        QStringLiteral("Anna Berg") });
    const auto kind = [&](const char* person) {
        const auto found
            = window->run(driver().kind(QString::fromUtf8(person), test::FakeChatWindow::pid));
        EXPECT_TRUE(found) << "the task never ended";
        return found.value_or(std::nullopt);
    };
    EXPECT_EQ(kind("family"), QStringLiteral("Group"));
    EXPECT_EQ(kind("Erik"), QStringLiteral("Not in your contacts"));
    EXPECT_EQ(kind("Anna"), std::nullopt);
    EXPECT_EQ(kind("Zed"), std::nullopt);
}

} // namespace
} // namespace lumavert
