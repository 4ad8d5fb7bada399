#include "app/context/LiveCallNode.h"

#include "platform/fake/FakeAccessibilityReader.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Node = FakeAccessibilityReader::Node;
using Role = Accessibility::Role;

class LiveCallNodeTest : public ::testing::Test
{
protected:
    LiveCallNode node(const QString& key) const
    {
        return LiveCallNode(reader, FakeAccessibilityReader::element(key));
    }
    std::shared_ptr<FakeAccessibilityReader> reader = std::make_shared<FakeAccessibilityReader>();
};

TEST_F(LiveCallNodeTest, AnswersEachRequirementFromItsAttribute)
{
    Node tile;
    tile.role = Role::button;
    tile.name = QStringLiteral("Ana Silva");
    tile.description = QStringLiteral("Speaking");
    tile.attributes = QHash<QString, QString> { { QStringLiteral("class"),
                                                    QStringLiteral("participant  speaking") },
        { QStringLiteral("id"), QStringLiteral("tile-3") } };
    tile.accessibleId = QStringLiteral("nativeTile");
    tile.link = QStringLiteral("https://meet.example/abc");
    tile.children = QStringList { QStringLiteral("caption"), QStringLiteral("gone") };
    reader->add(QStringLiteral("tile"), tile);
    Node caption;
    caption.role = Role::staticText;
    caption.text = QStringLiteral("hello everyone");
    reader->add(QStringLiteral("caption"), caption);

    const LiveCallNode live = node(QStringLiteral("tile"));
    EXPECT_EQ(live.role(), Role::button);
    EXPECT_EQ(live.classes(),
        (QStringList { QStringLiteral("participant"), QStringLiteral("speaking") }));
    EXPECT_EQ(live.identifier(), QStringLiteral("tile-3"));
    EXPECT_EQ(live.title(), QStringLiteral("Ana Silva"));
    EXPECT_EQ(live.label(), QStringLiteral("Speaking"));
    EXPECT_EQ(live.url(), QStringLiteral("https://meet.example/abc"));
    const auto children = live.children();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children.at(0).value(), QStringLiteral("hello everyone"));
    EXPECT_EQ(children.at(0).role(), Role::staticText);
    // A child that is gone answers nothing, never an error.
    EXPECT_EQ(children.at(1).role(), std::nullopt);
    EXPECT_TRUE(children.at(1).classes().isEmpty());
    EXPECT_TRUE(children.at(1).children().isEmpty());
}

TEST_F(LiveCallNodeTest, IdentifierAndAddressFallBackInOrder)
{
    struct Case
    {
        const char* what;
        std::optional<QHash<QString, QString>> attributes;
        std::optional<QString> accessibleId;
        std::optional<QString> link;
        std::optional<QString> document;
        std::optional<QString> identifier;
        std::optional<QString> url;
    };
    const QHash<QString, QString> emptyId { { QStringLiteral("id"), QString() } };
    const Case cases[] = {
        { "native element: its own identifier", QHash<QString, QString> {},
            QStringLiteral("muteButton"), std::nullopt, std::nullopt, QStringLiteral("muteButton"),
            std::nullopt },
        { "an empty web id is an answer", emptyId, QStringLiteral("muteButton"), std::nullopt,
            std::nullopt, QString(), std::nullopt },
        { "no attributes at all", std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("https://teams.example/call"), std::nullopt,
            QStringLiteral("https://teams.example/call") },
    };
    for (const Case& item : cases) {
        Node element;
        element.role = Role::group;
        element.attributes = item.attributes;
        element.accessibleId = item.accessibleId;
        element.link = item.link;
        element.document = item.document;
        reader->add(QStringLiteral("e"), element);
        EXPECT_EQ(node(QStringLiteral("e")).identifier(), item.identifier) << item.what;
        EXPECT_EQ(node(QStringLiteral("e")).url(), item.url) << item.what;
    }
}

TEST_F(LiveCallNodeTest, WindowsOfAProcess)
{
    EXPECT_TRUE(LiveCallNode::windows(reader, 31).isEmpty());
    Node app;
    app.pid = 31;
    reader->add(QStringLiteral("app"), app);
    EXPECT_TRUE(LiveCallNode::windows(reader, 31).isEmpty());
    reader->update(QStringLiteral("app"), [](Node& n) {
        n.children = QStringList { QStringLiteral("w1"), QStringLiteral("w2") };
    });
    const auto windows = LiveCallNode::windows(reader, 31);
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows.at(1).element(), FakeAccessibilityReader::element(QStringLiteral("w2")));
}

TEST_F(LiveCallNodeTest, APasswordFieldGivesNoValue)
{
    Node field;
    field.role = Role::passwordText;
    field.text = QStringLiteral("hunter2");
    reader->add(QStringLiteral("pw"), field);
    EXPECT_EQ(node(QStringLiteral("pw")).value(), std::nullopt);
    EXPECT_EQ(node(QStringLiteral("pw")).role(), Role::passwordText);
}

} // namespace
} // namespace lumavert
