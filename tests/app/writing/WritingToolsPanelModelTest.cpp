#include "app/writing/WritingToolsPanelModel.h"

#include "base/TranslateLanguages.h"
#include "core/writing/CustomToolStore.h"
#include "core/writing/WritingToolsMemory.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

class WritingToolsPanelModelTest : public ::testing::Test
{
protected:
    void SetUp() override { backend = test::freshDefaults(); }
    void TearDown() override
    {
        panel.reset();
        model.reset();
        QCoreApplication::sendPostedEvents();
    }

    void make(
        const QString& text, bool editable = true, bool fromPointer = false, bool fromLens = false)
    {
        WritingToolsModel::Services services;
        services.engine = engine;
        services.preferredLanguages = [] { return QStringList { QStringLiteral("de-DE") }; };
        CapturedSelection selection;
        selection.text = text;
        selection.appPID = 77;
        selection.editable = editable;
        selection.fromPointer = fromPointer;
        selection.fromLens = fromLens;
        panel.reset();
        model = std::make_unique<WritingToolsModel>(services, selection);
        panel = std::make_unique<WritingToolsPanelModel>(model.get());
    }

    // Runs the tool to its result with the given answer.
    void resultOf(WritingTool tool, const QString& answer)
    {
        engine->answers.push_back(answer);
        model->run(WritingRequest(tool, model->workingText()), false);
        clock.advance(1s);
        ASSERT_EQ(model->phaseName(), QStringLiteral("result"));
    }

    static CustomTool custom(const QString& name)
    {
        CustomTool tool;
        tool.id = QUuid::createUuid();
        tool.name = name;
        tool.instruction = QStringLiteral("Make it ") + name;
        tool.symbol = QStringLiteral("no.such.symbol");
        return tool;
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<test::FakeWritingEngine> engine
        = std::make_shared<test::FakeWritingEngine>(clock);
    std::unique_ptr<WritingToolsModel> model;
    std::unique_ptr<WritingToolsPanelModel> panel;
};

TEST_F(WritingToolsPanelModelTest, placeholderFollowsListeningThenText)
{
    struct Case
    {
        QString text;
        bool listening;
        QString placeholder;
    };
    const Case cases[] = {
        { QStringLiteral("Hello"), false,
            QStringLiteral("Type a change, or hold the talk key and say it…") },
        { QStringLiteral(" \n\t"), false, QStringLiteral("Ask Lumavert to write something…") },
        { QString(), true, QStringLiteral("Listening…") },
        { QStringLiteral("Hello"), true, QStringLiteral("Listening…") },
    };
    for (const Case& c : cases) {
        make(c.text);
        model->setListening(c.listening);
        EXPECT_EQ(panel->placeholder(), c.placeholder) << c.text.toStdString();
    }
}

TEST_F(WritingToolsPanelModelTest, contextLineFormAndQuotedText)
{
    struct Case
    {
        QString text;
        bool fromPointer;
        bool fromLens;
        QString form;
    };
    const Case cases[] = {
        { QStringLiteral("read"), false, true, QStringLiteral("lens") },
        { QStringLiteral("para"), true, false, QStringLiteral("pointer") },
        { QStringLiteral("sel"), false, false, QStringLiteral("selection") },
        { QStringLiteral("  "), true, true, QStringLiteral("empty") },
    };
    for (const Case& c : cases) {
        make(c.text, true, c.fromPointer, c.fromLens);
        EXPECT_EQ(panel->contextForm(), c.form);
    }
    make(QStringLiteral("سلام\n\nworld\nagain"));
    EXPECT_EQ(
        panel->quotedLine(), QChar(0x2068) + QStringLiteral("سلام  world again") + QChar(0x2069));
    const QChar open(0x2068);
    const QChar close(0x2069);
    EXPECT_EQ(panel->quotedLensText(),
        open + QStringLiteral("سلام") + close + '\n' + open + QStringLiteral("world") + close + '\n'
            + open + QStringLiteral("again") + close)
        << "each line is laid out in its own direction";
}

TEST_F(WritingToolsPanelModelTest, withoutTextOnlyToolsThatNeedNoneAreEnabled)
{
    CustomToolStore {}.save(custom(QStringLiteral("shout")));
    make(QString());
    for (const QVariantList& group : { panel->primaryTiles(), panel->secondaryTiles() })
        for (const QVariant& tile : group) {
            const QVariantMap map = tile.toMap();
            const auto tool = WritingTool::fromRaw(map.value(QStringLiteral("tool")).toString());
            ASSERT_TRUE(tool);
            EXPECT_EQ(map.value(QStringLiteral("enabled")).toBool(), !tool->requiresText())
                << tool->rawValue().toStdString();
        }
    ASSERT_EQ(panel->customTiles().size(), 1);
    const QVariantMap shout = panel->customTiles().front().toMap();
    EXPECT_TRUE(shout.value(QStringLiteral("enabled")).toBool());
    // A symbol without an icon falls back to the instruction tool's.
    EXPECT_EQ(shout.value(QStringLiteral("symbol")).toString(), QStringLiteral("sparkles"));

    // A disabled tile's shortcut runs nothing.
    panel->runShortcut(1);
    panel->chooseTool(WritingTool(WritingTool::checkGrammar).rawValue());
    EXPECT_EQ(model->phaseName(), QStringLiteral("tools"));
    EXPECT_TRUE(engine->requests.empty());
}

TEST_F(WritingToolsPanelModelTest, threeCustomToolsTakeTheLastThreeNumbers)
{
    for (const char* name : { "one", "two", "three" })
        CustomToolStore {}.save(custom(QString::fromLatin1(name)));
    make(QStringLiteral("Some text"));
    const auto numbers = [](const QVariantList& tiles) {
        QList<int> list;
        for (const QVariant& tile : tiles)
            list.append(tile.toMap().value(QStringLiteral("number")).toInt());
        return list;
    };
    EXPECT_EQ(numbers(panel->primaryTiles()), (QList<int> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(numbers(panel->customTiles()), (QList<int> { 7, 8, 9 }));
    EXPECT_EQ(numbers(panel->secondaryTiles()), (QList<int> { 0, 0, 0 }));

    panel->runShortcut(10);
    EXPECT_TRUE(engine->requests.empty());
    panel->runShortcut(8);
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].option, QStringLiteral("Make it two"));
    // Only in the tool grid.
    panel->runShortcut(2);
    EXPECT_EQ(engine->requests.size(), 1u);
    clock.advance(1s);
}

TEST_F(WritingToolsPanelModelTest, returnRunsTheInstructionOrTheRememberedTileInTheGrid)
{
    struct Case
    {
        const char* name;
        QString text;
        QString instruction;
        std::optional<WritingTool> remembered;
        bool inGrid;
        std::optional<WritingTool> runs;
    };
    const Case cases[] = {
        { "instruction", QStringLiteral("text"), QStringLiteral("make it rhyme"), std::nullopt,
            true, WritingTool::instruct },
        { "remembered tile", QStringLiteral("text"), QStringLiteral("  "), WritingTool::rewrite,
            true, WritingTool::rewrite },
        { "remembered tile needs text", QString(), QString(), WritingTool::rewrite, true,
            std::nullopt },
        { "remembered tile without text", QString(), QString(), WritingTool::reply, true,
            WritingTool::reply },
        { "not in the grid", QStringLiteral("text"), QString(), WritingTool::rewrite, false,
            std::nullopt },
        { "nothing remembered", QStringLiteral("text"), QString(), std::nullopt, true,
            std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend = test::freshDefaults();
        engine->requests.clear();
        // Reply reads the screen: consent given, so it runs at once.
        UserDefaults::standard()->set(WritingToolsModel::screenConsentKey, true);
        if (c.remembered)
            WritingToolsMemory {}.setLastTile(WritingToolsTile::builtIn(*c.remembered));
        make(c.text);
        if (!c.inGrid)
            model->setPhase(WritingToolsModel::PickTone {});
        model->setInstruction(c.instruction);
        panel->returnPressed();
        if (c.runs) {
            ASSERT_EQ(engine->requests.size(), 1u);
            EXPECT_EQ(engine->requests[0].tool, *c.runs);
        } else {
            EXPECT_TRUE(engine->requests.empty());
        }
        clock.advance(1s);
    }
}

TEST_F(WritingToolsPanelModelTest, resultActionsFollowTheToolAndTheSelection)
{
    struct Case
    {
        const char* name;
        WritingTool tool;
        QString text;
        bool editable;
        bool unchanged;
        bool replace;
        QString replaceTitle;
        bool tryAgain;
        bool lengthChips;
        bool toneChips;
        bool otherTools;
    };
    const QString text = QStringLiteral("Hello wrld");
    const Case cases[] = {
        { "rewrite", WritingTool::rewrite, text, true, false, true, "Replace", true, true, false,
            true },
        { "explain", WritingTool::explain, text, true, false, false, "Replace", true, false, false,
            false },
        { "grammar", WritingTool::checkGrammar, text, true, false, true, "Replace", false, false,
            false, true },
        { "grammar unchanged", WritingTool::checkGrammar, text, true, true, false, "Replace", false,
            false, false, false },
        { "tone unchanged", WritingTool::changeTone, text, true, true, false, "Replace", false,
            false, true, false },
        { "tone", WritingTool::changeTone, text, true, false, true, "Replace", true, true, true,
            true },
        { "read-only", WritingTool::rewrite, text, false, false, false, "Replace", true, true,
            false, true },
        { "insertion point", WritingTool::reply, QStringLiteral(" "), false, false, true, "Insert",
            true, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.text, c.editable);
        resultOf(c.tool, c.unchanged ? c.text : QStringLiteral("Something else entirely"));
        EXPECT_EQ(model->outcomeUnchanged(), c.unchanged);
        EXPECT_EQ(panel->showsReplace(), c.replace);
        if (c.replace) {
            EXPECT_EQ(panel->replaceTitle(), c.replaceTitle);
        }
        EXPECT_EQ(panel->showsTryAgain(), c.tryAgain);
        EXPECT_EQ(panel->showsLengthChips(), c.lengthChips);
        EXPECT_EQ(panel->showsToneChips(), c.toneChips);
        EXPECT_EQ(panel->showsOtherTools(), c.otherTools);
    }
    make(text);
    resultOf(WritingTool::checkGrammar, text);
    EXPECT_EQ(panel->unchangedNotice(), QStringLiteral("No mistakes found."));
    resultOf(WritingTool::rewrite, text);
    EXPECT_EQ(panel->unchangedNotice(), QStringLiteral("No changes needed."));
    resultOf(WritingTool::rewrite, QStringLiteral("مرحبا بالعالم"));
    EXPECT_TRUE(panel->resultRightToLeft());
    resultOf(WritingTool::rewrite, QStringLiteral("Hello world"));
    EXPECT_FALSE(panel->resultRightToLeft());
}

TEST_F(WritingToolsPanelModelTest, replaceAndCopyLeaveAsRequests)
{
    make(QStringLiteral("Hello wrld"), false);
    std::vector<QString> replaced;
    std::vector<QString> copied;
    int closes = 0;
    QObject::connect(panel.get(), &WritingToolsPanelModel::replaceRequested,
        [&](const QString& text) { replaced.push_back(text); });
    QObject::connect(panel.get(), &WritingToolsPanelModel::copyRequested,
        [&](const QString& text) { copied.push_back(text); });
    QObject::connect(panel.get(), &WritingToolsPanelModel::closeRequested, [&] { ++closes; });
    resultOf(WritingTool::rewrite, QStringLiteral("Hello world"));
    // A read-only selection is never replaced, whatever the view asks.
    panel->replaceResult();
    EXPECT_TRUE(replaced.empty());
    panel->copyResult();
    EXPECT_EQ(copied, std::vector<QString> { QStringLiteral("Hello world") });
    EXPECT_EQ(closes, 1);

    make(QStringLiteral("line one\n\nline two, and more that the context line does not show"),
        false, false, true);
    QObject::connect(panel.get(), &WritingToolsPanelModel::copyRequested,
        [&](const QString& text) { copied.push_back(text); });
    panel->copyWorkingText();
    EXPECT_EQ(copied.back(), model->workingText());
}

TEST_F(WritingToolsPanelModelTest, consentIsStoredBeforeTheToolRunsAndCancelStoresNothing)
{
    make(QStringLiteral("Hello"));
    model->choose(WritingTool::explain);
    ASSERT_EQ(model->phaseName(), QStringLiteral("consent"));
    EXPECT_EQ(panel->consentTitle(), QStringLiteral("Explain reads your screen"));
    panel->backToTools();
    EXPECT_FALSE(UserDefaults::standard()->lenientBool(WritingToolsModel::screenConsentKey));
    EXPECT_EQ(model->phaseName(), QStringLiteral("tools"));

    model->choose(WritingTool::explain);
    panel->consentContinue();
    EXPECT_TRUE(UserDefaults::standard()->lenientBool(WritingToolsModel::screenConsentKey));
    EXPECT_EQ(model->phaseName(), QStringLiteral("running"));
    clock.advance(1s);
    model->choose(WritingTool::reply);
    EXPECT_EQ(model->phaseName(), QStringLiteral("running"));
    clock.advance(1s);
}

TEST_F(WritingToolsPanelModelTest, languagesListSuggestedFirstAndMatchEitherName)
{
    make(QStringLiteral("Hello"));
    const QStringList all = panel->languageTags(QString());
    const QStringList suggested = model->suggestedLanguages();
    ASSERT_FALSE(suggested.isEmpty());
    EXPECT_EQ(all.mid(0, suggested.size()), suggested);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    for (const QString& tag : TranslateLanguages::all())
        EXPECT_TRUE(all.contains(tag)) << tag.toStdString();

    struct Case
    {
        QString query;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("GERMAN"), QStringLiteral("de-DE") },
        { QStringLiteral("deutsch"), QStringLiteral("de-DE") },
        { QStringLiteral("PERSIAN"), QStringLiteral("fa-IR") },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(panel->languageTags(c.query).contains(c.expected)) << c.query.toStdString();
    // A suggested language that matches stays on top.
    EXPECT_EQ(panel->languageTags(QStringLiteral("e")).front(), suggested.front());
    EXPECT_TRUE(panel->languageTags(QStringLiteral("zzzz")).isEmpty());
}

} // namespace
} // namespace lumavert
