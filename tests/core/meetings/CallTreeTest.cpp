#include "core/meetings/CallTreeSnapshot.h"
#include "tests/core/meetings/CallTreeBuilder.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

using Role = Accessibility::Role;

CallTreeSnapshot node(std::optional<Role> role, std::optional<QString> value = {},
    QList<CallTreeSnapshot> children = {})
{
    CallTreeSnapshot made;
    made.m_role = role;
    made.m_value = std::move(value);
    made.m_children = std::move(children);
    return made;
}

CallTreeSnapshot text(const QString& value)
{
    return node(Role::staticText, value);
}

QStringList values(const std::vector<CallTreeSnapshot>& nodes)
{
    QStringList found;
    for (const auto& each : nodes)
        found.append(each.value().value_or(QStringLiteral("-")));
    return found;
}

bool isText(const CallTreeSnapshot& each)
{
    return each.role() == Role::staticText;
}

// root(text "r") > [group > [text a, text b], text c]
CallTreeSnapshot sample()
{
    auto root = node(Role::staticText, QStringLiteral("r"),
        { node(Role::group, {}, { text("a"), text("b") }), text("c") });
    return root;
}

TEST(CallTreeWalkTest, MatchesInDocumentOrderWithinTheirBudgets)
{
    const auto root = sample();
    EXPECT_EQ(
        values(CallTree::allMatches(root, 100, isText)), (QStringList { "r", "a", "b", "c" }));
    // The root, the group and a: three visits.
    EXPECT_EQ(values(CallTree::allMatches(root, 3, isText)), (QStringList { "r", "a" }));
    EXPECT_EQ(CallTree::firstMatch(root, 100,
                  [](const CallTreeSnapshot& each) { return each.value() == QStringLiteral("b"); })
                  ->value(),
        QStringLiteral("b"));
    EXPECT_FALSE(CallTree::firstMatch(
        root, 3, [](const CallTreeSnapshot& each) { return each.value() == QStringLiteral("b"); }));
    // A passing root is the whole answer of a backward walk.
    EXPECT_EQ(values(CallTree::lastMatches(root, 10, 100, isText)), (QStringList { "r" }));

    const auto siblings = node(Role::group, {}, { text("A"), text("B"), text("C") });
    EXPECT_EQ(values(CallTree::lastMatches(siblings, 2, 100, isText)), (QStringList { "B", "C" }));
    // The group, C, B: the budget ends before A.
    EXPECT_EQ(values(CallTree::lastMatches(siblings, 5, 3, isText)), (QStringList { "B", "C" }));
    EXPECT_EQ(CallTree::lastStaticTexts(siblings, 2, 100), (QStringList { "B", "C" }));
    EXPECT_EQ(CallTree::staticTexts(siblings, 3), (QStringList { "A", "B" }));
}

TEST(CallTreeWalkTest, NoBudgetReadsNoNode)
{
    struct Case
    {
        const char* name;
        std::function<bool(const test::CountingNode&)> walk;
    };
    auto any = [](const test::CountingNode& each) { return each.role().has_value(); };
    const Case cases[] = {
        { "allMatches 0",
            [&](const test::CountingNode& r) { return !CallTree::allMatches(r, 0, any).empty(); } },
        { "allMatches -1",
            [&](const test::CountingNode& r) {
                return !CallTree::allMatches(r, -1, any).empty();
            } },
        { "firstMatch 0",
            [&](const test::CountingNode& r) {
                return CallTree::firstMatch(r, 0, any).has_value();
            } },
        { "lastMatches limit 0",
            [&](const test::CountingNode& r) {
                return !CallTree::lastMatches(r, 0, 9, any).empty();
            } },
        { "lastMatches visits 0",
            [&](const test::CountingNode& r) {
                return !CallTree::lastMatches(r, 9, 0, any).empty();
            } },
    };
    for (const auto& c : cases) {
        auto reads = std::make_shared<int>(0);
        EXPECT_FALSE(c.walk(test::CountingNode(sample(), reads))) << c.name;
        EXPECT_EQ(*reads, 0) << c.name;
    }
    auto reads = std::make_shared<int>(0);
    CallTree::allMatches(test::CountingNode(sample(), reads), 2, any);
    EXPECT_EQ(*reads, 2);
}

TEST(CallTreeWalkTest, TextAndClasses)
{
    CallTreeSnapshot blank;
    blank.m_value = QStringLiteral("  ");
    blank.m_title = QStringLiteral(" word ");
    EXPECT_EQ(CallTree::text(blank), QStringLiteral(" word "));
    blank.m_value = QStringLiteral("value");
    EXPECT_EQ(CallTree::text(blank), QStringLiteral("value"));
    EXPECT_EQ(CallTree::text(CallTreeSnapshot {}), std::nullopt);

    CallTreeSnapshot classed;
    classed.m_classes = { QStringLiteral("Tile"), QStringLiteral("speaking") };
    EXPECT_TRUE(CallTree::hasAnyClass(classed, { QStringLiteral("speaking") }));
    EXPECT_FALSE(CallTree::hasAnyClass(classed, { QStringLiteral("tile") }));
    EXPECT_FALSE(CallTree::hasAnyClass(classed, {}));
}

TEST(CallTreeSnapshotTest, JsonLeavesOutEmptyFieldsAndReadsTolerantly)
{
    const auto written = node(Role::button, QStringLiteral("Mute"));
    EXPECT_EQ(written.toJson(), (QJsonObject { { "role", "AXButton" }, { "value", "Mute" } }));
    const auto empty = CallTreeSnapshot::fromJson({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, CallTreeSnapshot {});

    const auto document = QJsonDocument::fromJson(R"({"role": "AXGroup", "classes": ["tile"],
        "label": null, "extra": 3, "children": [{"role": "AXStaticText", "value": "Ann"},
        {"role": "AXSomethingNew"}]})");
    const auto read = CallTreeSnapshot::fromJson(document.object());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->classes(), QStringList { "tile" });
    EXPECT_EQ(read->label(), std::nullopt);
    ASSERT_EQ(read->children().size(), 2);
    EXPECT_EQ(read->children().at(0), text("Ann"));
    EXPECT_EQ(read->children().at(1).role(), Role::other);
    EXPECT_EQ(CallTreeSnapshot::fromJson(read->toJson()), read);

    for (const char* bad : { R"({"value": 3})", R"({"classes": "tile"})",
             R"({"children": [{"title": true}]})", R"({"children": [1]})" })
        EXPECT_FALSE(CallTreeSnapshot::fromJson(QJsonDocument::fromJson(bad).object())) << bad;
}

TEST(CallTreeSnapshotTest, CaptureKeepsItsBounds)
{
    CallTreeSnapshot root = node(Role::group, QStringLiteral("0123456789"),
        { node(Role::group, QStringLiteral("abcd"), { text("deep") }), text("b") });
    root.m_title = QString();

    const auto whole = CallTreeSnapshot::capture(root, 100, 100, 4);
    EXPECT_EQ(whole.value(), QStringLiteral("0123…"));
    EXPECT_EQ(whole.title(), std::nullopt);
    EXPECT_EQ(whole.children().at(0).value(), QStringLiteral("abcd"));
    EXPECT_EQ(whole.children().at(0).children().size(), 1);

    EXPECT_TRUE(CallTreeSnapshot::capture(root, 100, 0, 10).children().isEmpty());
    EXPECT_TRUE(CallTreeSnapshot::capture(root, 1, 100, 10).children().isEmpty());
    EXPECT_TRUE(CallTreeSnapshot::capture(root, 0, 100, 10).m_role == Role::group);
    // Root, first child and its child: the second child is dropped.
    const auto three = CallTreeSnapshot::capture(root, 3, 100, 10);
    EXPECT_EQ(three.children().size(), 1);
    EXPECT_EQ(three.children().at(0).children().size(), 1);
    // Depth 1: the children, not theirs.
    const auto shallow = CallTreeSnapshot::capture(root, 100, 1, 10);
    EXPECT_EQ(shallow.children().size(), 2);
    EXPECT_TRUE(shallow.children().at(0).children().isEmpty());
}

CallTreeSnapshot chain(int depth)
{
    CallTreeSnapshot leaf = text("leaf");
    for (int i = 0; i < depth; ++i)
        leaf = node(Role::group, {}, { std::move(leaf) });
    return leaf;
}

TEST(CallTreeSnapshotTest, VeryDeepAndWideTreesAreSafe)
{
    constexpr int depth = 100'000;
    {
        const auto deep = chain(depth);
        EXPECT_EQ(CallTree::staticTexts(deep, depth + 1), QStringList { "leaf" });
        EXPECT_EQ(CallTree::lastStaticTexts(deep, 1, depth + 1), QStringList { "leaf" });
        const auto copied = CallTreeSnapshot::capture(deep, depth + 1, depth + 1, 10);
        EXPECT_EQ(copied, chain(depth));
        EXPECT_FALSE(copied == chain(depth - 1));
    }
    QList<CallTreeSnapshot> tiles;
    for (int i = 0; i < 20'000; ++i)
        tiles.append(text(QString::number(i)));
    const auto wide = node(Role::group, {}, tiles);
    EXPECT_EQ(CallTree::lastStaticTexts(wide, 2, 100), (QStringList { "19998", "19999" }));
    EXPECT_EQ(CallTreeSnapshot::capture(wide, 1000, 5, 10).children().size(), 999);
}

} // namespace
} // namespace lumavert
