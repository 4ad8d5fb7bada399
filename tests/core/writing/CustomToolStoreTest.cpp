#include "core/writing/CustomToolStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/writing/WritingToolsKeys.h"
#include "core/writing/WritingToolsMemory.h"
#include "core/writing/WritingToolsTile.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

CustomTool makeTool(const QString& name, const QString& instruction = QStringLiteral("Do it"),
    const QStringList& examples = {})
{
    return { QUuid::createUuid(), name, instruction, examples, QStringLiteral("sparkles") };
}

class CustomToolStoreTest : public ::testing::Test
{
protected:
    CustomToolStoreTest()
        : backend(test::freshDefaults())
    {
        observer = NotificationCenter::defaultCenter().observe(
            lumavertCustomToolsChanged, [this](const QVariant&) { ++posts; });
    }
    ~CustomToolStoreTest() override { NotificationCenter::defaultCenter().remove(observer); }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    NotificationCenter::ObserverId observer = 0;
    int posts = 0;
};

} // namespace

TEST(CustomTool, CleaningAndPromptInstruction)
{
    const CustomTool raw { QUuid::createUuid(), "  Status \n", "\n Summarise ",
        { "   ", "second ", "third", "", "fifth", "sixth" }, "heart" };
    const auto cleaned = raw.cleaned();
    ASSERT_TRUE(cleaned.has_value());
    EXPECT_EQ(cleaned->name, "Status");
    EXPECT_EQ(cleaned->instruction, "Summarise");
    EXPECT_EQ(cleaned->examples, (QStringList { "second", "third", "fifth" }));
    EXPECT_EQ(cleaned->id, raw.id);
    EXPECT_EQ(cleaned->symbol, "heart");

    EXPECT_FALSE(makeTool(" \n ").cleaned());
    EXPECT_FALSE(makeTool("Name", "\t\n").cleaned());

    EXPECT_EQ(makeTool("N", "Just this").promptInstruction(), "Just this");
    EXPECT_EQ(makeTool("N", "Do", { "A", "B" }).promptInstruction(),
        "Do\n\nMake the result look like these examples (format, length, tone), with the facts "
        "from the text:\n---\nA\n---\nB\n---");
    EXPECT_EQ(CustomTool::symbols().size(), 10);
    EXPECT_EQ(CustomTool::symbols().first(), "sparkles");
}

TEST_F(CustomToolStoreTest, StoredFormIsAnArrayWithUpperCaseIds)
{
    CustomToolStore store;
    const CustomTool tool = makeTool("Mail", "Write a mail", { "Dear X" });
    ASSERT_TRUE(store.save(tool));
    const auto data = UserDefaults::standard()->data(WritingToolsKeys::customWritingTools);
    ASSERT_TRUE(data.has_value());
    const QJsonArray array = QJsonDocument::fromJson(*data).array();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array.first().toObject();
    EXPECT_EQ(object.keys(), (QStringList { "examples", "id", "instruction", "name", "symbol" }));
    EXPECT_EQ(object.value("id").toString(), tool.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(store.load(), QList<CustomTool> { tool });
    EXPECT_EQ(store.tool(tool.id), tool);
    EXPECT_FALSE(store.tool(QUuid::createUuid()));
}

TEST_F(CustomToolStoreTest, TwelveToolsAtMostButReplacingAlwaysWorks)
{
    CustomToolStore store;
    QList<CustomTool> tools;
    for (int i = 0; i < CustomToolStore::maxTools; ++i) {
        tools.append(makeTool(QStringLiteral("Tool %1").arg(i)));
        ASSERT_TRUE(store.save(tools.last()));
    }
    const auto before = UserDefaults::standard()->data(WritingToolsKeys::customWritingTools);
    const int postsBefore = posts;
    EXPECT_FALSE(store.save(makeTool("Thirteenth")));
    EXPECT_EQ(UserDefaults::standard()->data(WritingToolsKeys::customWritingTools), before);
    EXPECT_EQ(posts, postsBefore);

    CustomTool changed = tools.at(4);
    changed.name = "Renamed";
    EXPECT_TRUE(store.save(changed));
    const QList<CustomTool> loaded = store.load();
    ASSERT_EQ(loaded.size(), 12);
    EXPECT_EQ(loaded.at(4).name, "Renamed");
    EXPECT_EQ(loaded.at(5), tools.at(5));

    EXPECT_FALSE(store.save(makeTool(" ")));
    store.remove(tools.at(0).id);
    EXPECT_EQ(store.load().size(), 11);
    EXPECT_EQ(store.load().first(), tools.at(1));
}

TEST_F(CustomToolStoreTest, OnlyTheStandardStoreAnnounces)
{
    CustomToolStore standard;
    ASSERT_TRUE(standard.save(makeTool("A")));
    EXPECT_EQ(posts, 1);
    standard.remove(QUuid::createUuid());
    EXPECT_EQ(posts, 2) << "a delete writes the list back even when nothing went";

    CustomToolStore suite { QStringLiteral("ai.lumavert.tests.tools") };
    ASSERT_TRUE(suite.save(makeTool("B")));
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(suite.load().size(), 1);
    EXPECT_EQ(standard.load().size(), 1);
}

TEST_F(CustomToolStoreTest, UndecodableListIsKeptAsideBeforeASave)
{
    const std::vector<QVariant> corrupt {
        QByteArray("not json"),
        QByteArray(
            R"([{"id":"not-a-uuid","name":"a","instruction":"b","examples":[],"symbol":"c"}])"),
        QByteArray(R"([{"name":"a","instruction":"b","examples":[],"symbol":"c"}])"),
        QStringLiteral("a text, not data"),
    };
    for (const QVariant& raw : corrupt) {
        test::freshDefaults();
        auto defaults = UserDefaults::standard();
        defaults->set(WritingToolsKeys::customWritingTools, raw);
        CustomToolStore store;
        EXPECT_TRUE(store.load().isEmpty());
        ASSERT_TRUE(store.save(makeTool("New")));
        EXPECT_EQ(store.load().size(), 1);
        QVariant aside;
        const QVariantMap stored = defaults->storedValues();
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (it.key().startsWith(WritingToolsKeys::customWritingTools + ".corrupt-"))
                aside = it.value();
        EXPECT_EQ(aside, raw) << raw.toString().toStdString();
    }
}

TEST(WritingToolsTile, ShortcutNumbersOfTheFirstNine)
{
    QList<CustomTool> custom;
    for (int i = 0; i < 4; ++i)
        custom.append(makeTool(QString::number(i)));
    const auto tiles
        = WritingToolsTile::all(WritingTool::primary(), custom, WritingTool::secondary());
    ASSERT_EQ(tiles.size(), 13);
    EXPECT_EQ(tiles.at(6), WritingToolsTile::custom(custom.at(0).id));
    EXPECT_EQ(tiles.at(10), WritingToolsTile::builtIn(WritingTool::summarize));

    for (int i = 0; i < tiles.size(); ++i) {
        const auto number = WritingToolsTile::shortcutNumber(tiles.at(i), tiles);
        EXPECT_EQ(number, i < 9 ? std::optional<int>(i + 1) : std::nullopt) << i;
    }
    EXPECT_FALSE(
        WritingToolsTile::shortcutNumber(WritingToolsTile::builtIn(WritingTool::instruct), tiles));
    EXPECT_EQ(WritingToolsTile::forShortcut(7, tiles), tiles.at(6));
    EXPECT_EQ(WritingToolsTile::forShortcut(1, tiles), tiles.at(0));
    for (int number : { 0, 10, -1 })
        EXPECT_FALSE(WritingToolsTile::forShortcut(number, tiles)) << number;
    EXPECT_FALSE(WritingToolsTile::forShortcut(3, tiles.mid(0, 2)));
}

TEST(WritingToolsTile, StoredForms)
{
    const QUuid id = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    const std::vector<std::pair<QString, std::optional<WritingToolsTile>>> cases {
        { "tool:magic_fix", WritingToolsTile::builtIn(WritingTool::magicFix) },
        { "tool:concise_text", WritingToolsTile::builtIn(WritingTool::concise) },
        { "custom:6F9619FF-8B86-D011-B42D-00C04FC964FF", WritingToolsTile::custom(id) },
        { "custom:6f9619ff-8b86-d011-b42d-00c04fc964ff", WritingToolsTile::custom(id) },
        { "tool:polish", std::nullopt },
        { "tool:Magic_fix", std::nullopt },
        { "Tool:magic_fix", std::nullopt },
        { "custom:not-a-uuid", std::nullopt },
        { "custom:{6F9619FF-8B86-D011-B42D-00C04FC964FF}", std::nullopt },
        { "custom:", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [stored, tile] : cases)
        EXPECT_EQ(WritingToolsTile::parse(stored), tile) << stored.toStdString();
    EXPECT_EQ(
        WritingToolsTile::custom(id).storedForm(), "custom:6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(WritingToolsTile::builtIn(WritingTool::magicFix).storedForm(), "tool:magic_fix");
    EXPECT_NE(qHash(WritingToolsTile::builtIn(WritingTool::rewrite)),
        qHash(WritingToolsTile::builtIn(WritingTool::translate)));
}

TEST(WritingToolsMemory, RemembersTheLastTile)
{
    test::freshDefaults();
    const WritingToolsMemory memory;
    EXPECT_FALSE(memory.lastTile());
    memory.setLastTile(WritingToolsTile::builtIn(WritingTool::translate));
    EXPECT_EQ(
        UserDefaults::standard()->string(WritingToolsKeys::writingToolsLastTile), "tool:translate");
    EXPECT_EQ(memory.lastTile(), WritingToolsTile::builtIn(WritingTool::translate));

    UserDefaults::standard()->set(WritingToolsKeys::writingToolsLastTile, qint64(3));
    EXPECT_FALSE(memory.lastTile());

    const WritingToolsMemory suite { QStringLiteral("ai.lumavert.tests.memory") };
    const QUuid id = QUuid::createUuid();
    suite.setLastTile(WritingToolsTile::custom(id));
    EXPECT_EQ(suite.lastTile(), WritingToolsTile::custom(id));
    EXPECT_FALSE(memory.lastTile());
}
