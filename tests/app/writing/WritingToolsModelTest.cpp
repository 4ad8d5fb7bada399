#include "app/writing/WritingToolsModel.h"

#include "core/foundation/InstructionMemory.h"
#include "core/writing/CustomToolStore.h"
#include "core/writing/WritingToolsMemory.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/writing/FakeWritingEngine.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

using FakeEngine = test::FakeWritingEngine;

class WritingToolsModelTest : public ::testing::Test
{
protected:
    void SetUp() override { backend = test::freshDefaults(); }
    // Runs the models cancelled when they went away wake through the event loop; every one
    // must have ended by now, or its frame would outlive the test.
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(clock.pendingSleepers(), 0);
    }

    WritingToolsModel::Services services(bool withEngine = true)
    {
        WritingToolsModel::Services s;
        if (withEngine)
            s.engine = engine;
        s.windowText = [this](qint32 pid, int limit) -> QCoro::Task<QString> {
            windowTextAsked.push_back({ pid, limit });
            co_return QStringLiteral("the window");
        };
        s.skills = [this](std::optional<qint32> pid, std::optional<QString> bundleID,
                       QString option) -> QCoro::Task<QList<Skill>> {
            skillsAsked.push_back({ pid, bundleID, option });
            if (skillsDelay > 0ms)
                co_await clock.sleep(skillsDelay);
            Skill skill;
            skill.name = QStringLiteral("guide");
            co_return QList<Skill> { skill };
        };
        s.readWithGemini = [this](QByteArray,
                               CancelToken cancel) -> QCoro::Task<WritingToolsModel::LensReading> {
            ++geminiReadings;
            if (!co_await clock.sleep(500ms, cancel))
                co_return tl::unexpected(WritingToolsModel::LensFailure::unreachable);
            co_return lensAnswer;
        };
        s.hasGeminiKey = [this] { return hasKey; };
        s.preferredLanguages = [this] { return preferred; };
        s.ownPID = 4242;
        return s;
    }

    static CapturedSelection selection(const QString& text, std::optional<qint32> pid = 77)
    {
        CapturedSelection s;
        s.text = text;
        s.appPID = pid;
        s.bundleID = QStringLiteral("org.gnome.TextEditor");
        s.editable = true;
        return s;
    }

    std::unique_ptr<WritingToolsModel> model(
        const CapturedSelection& s = selection(QStringLiteral("Hello wrld")),
        bool withEngine = true)
    {
        return std::make_unique<WritingToolsModel>(services(withEngine), s);
    }

    void finish() { clock.advance(10s); }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>(clock);
    std::vector<std::pair<qint32, int>> windowTextAsked;
    struct SkillsAsked
    {
        std::optional<qint32> pid;
        std::optional<QString> bundleID;
        QString option;
        bool operator==(const SkillsAsked&) const = default;
    };
    std::vector<SkillsAsked> skillsAsked;
    std::chrono::milliseconds skillsDelay { 0 };
    int geminiReadings = 0;
    WritingToolsModel::LensReading lensAnswer = QStringLiteral("سلام دنیا");
    bool hasKey = true;
    QStringList preferred { QStringLiteral("en-GB") };
};

TEST_F(WritingToolsModelTest, aToolRunsThroughRunningToItsResult)
{
    auto m = model();
    engine->answers.push_back(QStringLiteral("Hello world"));
    m->choose(WritingTool::magicFix);
    EXPECT_EQ(
        m->phase(), WritingToolsModel::Phase(WritingToolsModel::Running { WritingTool::magicFix }));
    EXPECT_TRUE(m->isBusy());
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].text, QStringLiteral("Hello wrld"));
    EXPECT_EQ(engine->requests[0].option, std::nullopt);
    EXPECT_EQ(engine->requests[0].skills.size(), 1);
    EXPECT_EQ(engine->targets[0], QStringLiteral("org.gnome.TextEditor"));
    EXPECT_EQ(m->phase(), WritingToolsModel::Phase(WritingToolsModel::Result {}));
    EXPECT_EQ(m->outcome(),
        (WritingToolsModel::Outcome {
            WritingTool::magicFix, QStringLiteral("Hello world"), false }));
    EXPECT_EQ(m->shown(), QStringList { QStringLiteral("Hello world") });
    EXPECT_EQ(WritingToolsMemory {}.lastTile(), WritingToolsTile::builtIn(WritingTool::magicFix));
    EXPECT_FALSE(m->isBusy());
}

TEST_F(WritingToolsModelTest, failuresAndAMissingEngineBecomeTheFailedPhase)
{
    auto m = model();
    engine->answers.push_back(
        tl::unexpected(WritingToolsError(WritingToolsError::Case::rejectedKey)));
    m->choose(WritingTool::rewrite);
    finish();
    const WritingToolsError rejected(WritingToolsError::Case::rejectedKey);
    EXPECT_EQ(m->phase(),
        WritingToolsModel::Phase(WritingToolsModel::Failed { rejected.message(), true }));
    EXPECT_TRUE(m->keyProblem());

    engine->answers.push_back(tl::unexpected(WritingToolsError(WritingToolsError::Case::offline)));
    m->choose(WritingTool::rewrite);
    finish();
    EXPECT_FALSE(m->keyProblem());

    auto without = model(selection(QStringLiteral("text")), false);
    without->choose(WritingTool::rewrite);
    EXPECT_EQ(without->phase(),
        WritingToolsModel::Phase(
            WritingToolsModel::Failed { QStringLiteral("Writing tools couldn't start."), false }));
}

TEST_F(WritingToolsModelTest, anUnchangedAnswerIsMarkedExceptForExplain)
{
    auto m = model(selection(QStringLiteral("Same  text")));
    engine->answers.push_back(QStringLiteral("Same text"));
    m->choose(WritingTool::checkGrammar);
    finish();
    EXPECT_TRUE(m->outcome()->unchanged);

    UserDefaults::standard()->set(WritingToolsModel::screenConsentKey, true);
    engine->answers.push_back(QStringLiteral("Same text"));
    m->showOtherTools();
    m->choose(WritingTool::explain);
    finish();
    EXPECT_FALSE(m->outcome()->unchanged);
}

TEST_F(WritingToolsModelTest, translateAndToneWaitForTheirChoiceAndRememberIt)
{
    auto m = model();
    m->choose(WritingTool::translate);
    EXPECT_EQ(m->phase(), WritingToolsModel::Phase(WritingToolsModel::PickLanguage {}));
    m->choose(WritingTool::changeTone);
    EXPECT_EQ(m->phase(), WritingToolsModel::Phase(WritingToolsModel::PickTone {}));
    EXPECT_TRUE(engine->requests.empty());

    m->chooseLanguage(QStringLiteral("de-DE"));
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].tool, WritingTool::translate);
    EXPECT_EQ(engine->requests[0].option, QStringLiteral("de-DE"));
    m->chooseTone(QStringLiteral("friendly"));
    finish();
    EXPECT_EQ(engine->requests[1].tool, WritingTool::changeTone);
    const auto defaults = UserDefaults::standard();
    EXPECT_EQ(defaults->stringArray(WritingToolsModel::recentLanguagesKey),
        QStringList { QStringLiteral("de-DE") });
    EXPECT_EQ(defaults->stringArray(WritingToolsModel::recentTonesKey),
        QStringList { QStringLiteral("friendly") });
}

TEST_F(WritingToolsModelTest, recentListsKeepFourMostRecentFirstWithoutRepeats)
{
    auto m = model();
    for (const char* tag : { "a", "b", "c", "d", "e" })
        m->rememberLanguage(QString::fromLatin1(tag));
    const auto defaults = UserDefaults::standard();
    EXPECT_EQ(defaults->stringArray(WritingToolsModel::recentLanguagesKey),
        (QStringList { "e", "d", "c", "b" }));
    m->rememberLanguage(QStringLiteral("c"));
    EXPECT_EQ(defaults->stringArray(WritingToolsModel::recentLanguagesKey),
        (QStringList { "c", "e", "d", "b" }));
    m->rememberTone(QStringLiteral("x"));
    m->rememberTone(QStringLiteral("y"));
    m->rememberTone(QStringLiteral("x"));
    EXPECT_EQ(defaults->stringArray(WritingToolsModel::recentTonesKey), (QStringList { "x", "y" }));
}

TEST_F(WritingToolsModelTest, suggestedLanguagesPutRecentThenPreferredThenEnglishAndPersian)
{
    auto m = model();
    EXPECT_EQ(m->explainLanguage(), QStringLiteral("en-US"));
    EXPECT_EQ(m->suggestedLanguages().mid(m->suggestedLanguages().size() - 2),
        (QStringList { "en-US", "fa-IR" }));
    preferred = { QStringLiteral("fr-CA"), QStringLiteral("en-GB"), QStringLiteral("xx-YY") };
    UserDefaults::standard()->set(WritingToolsModel::recentLanguagesKey, QStringList { "de-DE" });
    const QStringList suggested = m->suggestedLanguages();
    ASSERT_GE(suggested.size(), 4);
    EXPECT_EQ(suggested.first(), QStringLiteral("de-DE"));
    EXPECT_EQ(suggested[1], *WritingToolsModel::supportedLanguage(QStringLiteral("fr-CA")));
    EXPECT_TRUE(suggested[1].startsWith(QLatin1String("fr-")));
    EXPECT_EQ(suggested[2], *WritingToolsModel::supportedLanguage(QStringLiteral("en-GB")));
    EXPECT_EQ(suggested.count(QStringLiteral("en-US")), 1);
    EXPECT_EQ(suggested.count(QStringLiteral("fa-IR")), 1);
    EXPECT_EQ(suggested.indexOf(QStringLiteral("en-US")), suggested.size() - 2);
    EXPECT_EQ(suggested.last(), QStringLiteral("fa-IR"));
    EXPECT_EQ(m->explainLanguage(), QStringLiteral("de-DE"));
    EXPECT_EQ(WritingToolsModel::supportedLanguage(QStringLiteral("xx-YY")), std::nullopt);
    EXPECT_EQ(
        WritingToolsModel::supportedLanguage(QStringLiteral("de-DE")), QStringLiteral("de-DE"));
}

TEST_F(WritingToolsModelTest, screenToolsAskForConsentUnlessTheTextCameFromTheLens)
{
    auto m = model();
    m->choose(WritingTool::reply);
    EXPECT_EQ(
        m->phase(), WritingToolsModel::Phase(WritingToolsModel::Consent { WritingTool::reply }));
    EXPECT_TRUE(engine->requests.empty());

    UserDefaults::standard()->set(WritingToolsModel::screenConsentKey, true);
    m->choose(WritingTool::reply);
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].screen, QStringLiteral("the window"));
    ASSERT_EQ(windowTextAsked.size(), 1u);
    EXPECT_EQ(windowTextAsked[0], (std::pair<qint32, int> { 77, 4000 }));

    // A lens reading has no process: no consent, no screen text.
    UserDefaults::standard()->remove(WritingToolsModel::screenConsentKey);
    auto lens = std::make_unique<WritingToolsModel>(
        services(), CapturedSelection::lens(QStringLiteral("read"), QRectF(0, 0, 10, 10)));
    lens->choose(WritingTool::explain);
    finish();
    ASSERT_EQ(engine->requests.size(), 2u);
    EXPECT_EQ(engine->requests[1].screen, std::nullopt);
    EXPECT_EQ(engine->requests[1].option, QStringLiteral("en-US"));
    EXPECT_EQ(windowTextAsked.size(), 1u);
}

TEST_F(WritingToolsModelTest, aSelectionInsideThisApplicationGetsNoGuides)
{
    auto m = model(selection(QStringLiteral("practice"), 4242));
    m->choose(WritingTool::rewrite);
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_TRUE(engine->requests[0].skills.isEmpty());
}

TEST_F(WritingToolsModelTest, guidesAreLookedUpForTheSelectionsApplicationAndOption)
{
    auto m = model();
    m->chooseTone(QStringLiteral("formal"));
    finish();
    m->choose(WritingTool::rewrite);
    finish();
    EXPECT_EQ(skillsAsked,
        (std::vector<SkillsAsked> {
            { 77, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("formal") },
            { 77, QStringLiteral("org.gnome.TextEditor"), QString() } }));
    ASSERT_EQ(engine->requests.size(), 2u);
    EXPECT_EQ(engine->requests[1].skills.size(), 1);
}

TEST_F(WritingToolsModelTest, aRunEndedDuringTheGuideLookupSendsNothing)
{
    skillsDelay = 200ms;
    // Replaced by a second run: only the second reaches the engine.
    auto m = model();
    engine->answers = { QStringLiteral("second") };
    m->choose(WritingTool::rewrite);
    m->choose(WritingTool::magicFix);
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].tool, WritingTool::magicFix);
    EXPECT_EQ(m->outcomeText(), QStringLiteral("second"));

    // Cancelled, then the model goes while the lookup still runs.
    m->choose(WritingTool::rewrite);
    m->cancelTask();
    finish();
    EXPECT_EQ(engine->requests.size(), 1u);
    m->choose(WritingTool::rewrite);
    m.reset();
    finish();
    EXPECT_EQ(engine->requests.size(), 1u);
}

TEST_F(WritingToolsModelTest, refinementsWorkOnTheResultAndOnlyTryAgainKeepsShownVersions)
{
    auto m = model();
    engine->answers
        = { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") };
    m->chooseTone(QStringLiteral("formal"));
    finish();
    m->tryAgain();
    finish();
    ASSERT_EQ(engine->requests.size(), 2u);
    EXPECT_EQ(engine->requests[1].shown, QStringList { QStringLiteral("first") });
    EXPECT_EQ(m->shown(), (QStringList { QStringLiteral("first"), QStringLiteral("second") }));

    m->refine(WritingToolsModel::Refinement::evenMore);
    finish();
    const WritingRequest& more = engine->requests[2];
    EXPECT_EQ(more.tool, WritingTool::changeTone);
    EXPECT_EQ(more.option, QStringLiteral("formal"));
    EXPECT_EQ(more.text, QStringLiteral("second"));
    EXPECT_EQ(more.strength, WritingTone::Strength::more);
    EXPECT_TRUE(more.shown.isEmpty());
    EXPECT_EQ(m->shown(), QStringList { QStringLiteral("third") });

    m->refine(WritingToolsModel::Refinement::shorter);
    finish();
    EXPECT_EQ(engine->requests[3].tool, WritingTool::concise);
    EXPECT_EQ(engine->requests[3].text, QStringLiteral("third"));
    m->refine(1);
    finish();
    EXPECT_EQ(engine->requests[4].tool, WritingTool::expand);
}

TEST_F(WritingToolsModelTest, aRefinementWithoutAnOutcomeDoesNothing)
{
    auto m = model();
    m->refine(WritingToolsModel::Refinement::softer);
    m->refine(WritingToolsModel::Refinement::shorter);
    m->tryAgain();
    EXPECT_TRUE(engine->requests.empty());
    EXPECT_EQ(m->phase(), WritingToolsModel::Phase(WritingToolsModel::Tools {}));
}

TEST_F(WritingToolsModelTest, showOtherToolsMakesTheResultTheWorkingText)
{
    auto m = model();
    engine->answers.push_back(QStringLiteral("Hello world"));
    m->choose(WritingTool::magicFix);
    finish();
    m->showOtherTools();
    EXPECT_EQ(m->workingText(), QStringLiteral("Hello world"));
    EXPECT_EQ(m->phase(), WritingToolsModel::Phase(WritingToolsModel::Tools {}));
    m->choose(WritingTool::rewrite);
    finish();
    EXPECT_EQ(engine->requests.back().text, QStringLiteral("Hello world"));
}

TEST_F(WritingToolsModelTest, notThisParagraphGoesBackToTheCapturedSelectionOnlyAfterAFallback)
{
    CapturedSelection pointer = selection(QStringLiteral("A paragraph"));
    pointer.fromPointer = true;
    const CapturedSelection before = selection(QString());
    WritingToolsModel m(services(), pointer, before);
    m.setPhase(WritingToolsModel::PickTone {});
    m.dropPointerParagraph();
    EXPECT_EQ(m.selection(), before);
    EXPECT_EQ(m.workingText(), QString());
    EXPECT_EQ(m.phase(), WritingToolsModel::Phase(WritingToolsModel::Tools {}));

    WritingToolsModel noFallback(services(), pointer);
    noFallback.dropPointerParagraph();
    EXPECT_EQ(noFallback.selection(), pointer);
    WritingToolsModel notPointer(services(), selection(QStringLiteral("x")), before);
    notPointer.dropPointerParagraph();
    EXPECT_EQ(notPointer.workingText(), QStringLiteral("x"));
}

TEST_F(WritingToolsModelTest, aSecondChoiceDropsTheFirstAnswer)
{
    auto m = model();
    engine->answers = { QStringLiteral("late"), QStringLiteral("fresh") };
    engine->delay = 300ms;
    m->choose(WritingTool::magicFix);
    clock.advance(100ms);
    engine->delay = 100ms;
    m->choose(WritingTool::rewrite);
    clock.advance(150ms);
    EXPECT_EQ(m->outcome()->text, QStringLiteral("fresh"));
    clock.advance(1s);
    EXPECT_EQ(m->outcome()->text, QStringLiteral("fresh"));
    EXPECT_EQ(m->outcome()->tool, WritingTool::rewrite);
    EXPECT_EQ(m->shown(), QStringList { QStringLiteral("fresh") });
}

TEST_F(WritingToolsModelTest, aModelClosedMidRunIsLeftAlone)
{
    auto m = model();
    m->choose(WritingTool::magicFix);
    m.reset();
    finish(); // must not touch the gone model
    SUCCEED();
}

TEST_F(WritingToolsModelTest, rememberedTileNeedsTextOrAnExistingCustomTool)
{
    auto empty = model(selection(QStringLiteral("   ")));
    EXPECT_EQ(empty->rememberedTile(), std::nullopt);
    WritingToolsMemory {}.setLastTile(WritingToolsTile::builtIn(WritingTool::checkGrammar));
    EXPECT_EQ(empty->rememberedTile(), std::nullopt);
    auto full = model();
    ASSERT_TRUE(full->rememberedTile());
    EXPECT_EQ(full->rememberedTile()->second, WritingTool(WritingTool::checkGrammar).title());

    CustomTool tool { QUuid::createUuid(), QStringLiteral("Pirate"),
        QStringLiteral("Talk like a pirate"), {}, QStringLiteral("sparkles") };
    ASSERT_TRUE(CustomToolStore {}.save(tool));
    WritingToolsMemory {}.setLastTile(WritingToolsTile::custom(tool.id));
    auto withTool = model();
    ASSERT_TRUE(withTool->rememberedTile());
    EXPECT_EQ(withTool->rememberedTile()->second, QStringLiteral("Pirate"));
    CustomToolStore {}.remove(tool.id);
    EXPECT_EQ(model()->rememberedTile(), std::nullopt);
}

TEST_F(WritingToolsModelTest, aCustomTileRunsAsAnInstructionWithItsTool)
{
    CustomTool tool { QUuid::createUuid(), QStringLiteral("Pirate"),
        QStringLiteral("Talk like a pirate"), {}, QStringLiteral("sparkles") };
    ASSERT_TRUE(CustomToolStore {}.save(tool));
    auto m = model();
    m->runTile(WritingToolsTile::custom(QUuid::createUuid()));
    EXPECT_TRUE(engine->requests.empty());
    m->runTile(WritingToolsTile::custom(tool.id));
    finish();
    ASSERT_EQ(engine->requests.size(), 1u);
    EXPECT_EQ(engine->requests[0].tool, WritingTool::instruct);
    EXPECT_EQ(engine->requests[0].option, QStringLiteral("Talk like a pirate"));
    ASSERT_TRUE(engine->requests[0].custom);
    EXPECT_EQ(engine->requests[0].custom->id, tool.id);
    EXPECT_EQ(m->runningCustom()->id, tool.id);

    auto empty = model(selection(QString()));
    empty->runTile(WritingToolsTile::builtIn(WritingTool::checkGrammar));
    EXPECT_EQ(engine->requests.size(), 1u);
}

TEST_F(WritingToolsModelTest, aThirdInstructionIsOfferedAndSavedUnderAShortName)
{
    auto m = model();
    m->setInstruction(QStringLiteral("   "));
    m->runInstruction();
    EXPECT_TRUE(engine->requests.empty());

    const QString said = QStringLiteral("please make this sound friendlier and more polite");
    for (const QString& spelling :
        { said, QStringLiteral("Please make this sound friendlier and more polite."),
            QStringLiteral("  ") + said + QStringLiteral("  ") }) {
        m->setInstruction(spelling);
        m->runInstruction();
        finish();
    }
    EXPECT_EQ(engine->requests.back().tool, WritingTool::instruct);
    EXPECT_EQ(engine->requests.back().option, said);
    ASSERT_EQ(m->saveOffer(), said);
    m->saveOfferedTool();
    EXPECT_EQ(m->savedTool(), QStringLiteral("Please make this sound and"));
    EXPECT_EQ(m->saveOffer(), std::nullopt);
    ASSERT_EQ(m->customTools().size(), 1);
    EXPECT_EQ(m->customTools()[0].instruction, said);
    EXPECT_EQ(m->customTools()[0].symbol, QStringLiteral("sparkles"));

    // Declined for good: a fourth use offers nothing.
    m->setInstruction(said);
    m->runInstruction();
    EXPECT_EQ(m->saveOffer(), std::nullopt);
}

TEST_F(WritingToolsModelTest, aDismissedOfferIsNotMadeAgain)
{
    auto m = model();
    const QString said = QStringLiteral("make it rhyme");
    for (int i = 0; i < 3; ++i) {
        m->setInstruction(said);
        m->runInstruction();
    }
    ASSERT_TRUE(m->saveOffer());
    m->dismissSaveOffer();
    EXPECT_EQ(m->saveOffer(), std::nullopt);
    m->runInstruction();
    EXPECT_EQ(m->saveOffer(), std::nullopt);
    EXPECT_TRUE(m->customTools().isEmpty());
}

TEST_F(WritingToolsModelTest, geminiReadingReplacesTheTextOrSaysWhyNot)
{
    struct Case
    {
        const char* name;
        bool key;
        WritingToolsModel::LensReading answer;
        QString text;
        std::optional<QString> problem;
    };
    const QString mac = QStringLiteral("read here");
    const Case cases[] = {
        { "text", true, QStringLiteral("سلام"), QStringLiteral("سلام"), std::nullopt },
        { "empty", true, QString(), mac, QStringLiteral("Gemini found no text there.") },
        { "unreachable", true, tl::unexpected(WritingToolsModel::LensFailure::unreachable), mac,
            QStringLiteral("Couldn't reach Gemini. The text above is the computer's reading.") },
        { "no key", false, QStringLiteral("x"), mac,
            QStringLiteral("Add your Gemini key in Settings to read with Gemini.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hasKey = c.key;
        lensAnswer = c.answer;
        WritingToolsModel m(services(), CapturedSelection::lens(mac, QRectF(0, 0, 5, 5)));
        m.setLensImage(QByteArray("png"));
        m.readWithGemini();
        finish();
        EXPECT_EQ(m.workingText(), c.text);
        EXPECT_EQ(m.lensProblem(), c.problem);
        EXPECT_FALSE(m.lensReading());
        EXPECT_EQ(m.lensReadByGemini(), !c.problem.has_value());
    }
}

TEST_F(WritingToolsModelTest, aSecondReadingWhileOneRunsDoesNothing)
{
    WritingToolsModel m(services(), CapturedSelection::lens(QStringLiteral("x"), QRectF()));
    m.setLensImage(QByteArray("png"));
    m.readWithGemini();
    EXPECT_TRUE(m.lensReading());
    m.readWithGemini();
    finish();
    EXPECT_EQ(geminiReadings, 1);
}

TEST_F(WritingToolsModelTest, aRunThatCancelsAReadingClearsTheReadingFlag)
{
    WritingToolsModel m(services(), CapturedSelection::lens(QStringLiteral("x"), QRectF()));
    m.setLensImage(QByteArray("png"));
    m.readWithGemini();
    m.choose(WritingTool::magicFix);
    EXPECT_FALSE(m.lensReading());
    finish();
    EXPECT_EQ(m.workingText(), QStringLiteral("x")); // the dropped reading changed nothing
    EXPECT_EQ(m.phase(), WritingToolsModel::Phase(WritingToolsModel::Result {}));
    m.readWithGemini();
    EXPECT_EQ(geminiReadings, 2);
}

TEST_F(WritingToolsModelTest, anEmptyLensImageCountsAsAbsent)
{
    preferred = { QStringLiteral("fa-IR") };
    WritingToolsModel m(services(), CapturedSelection::lens(QStringLiteral("x"), QRectF()));
    m.setLensImage(QByteArray());
    EXPECT_FALSE(m.offersGeminiReading());
    m.readWithGemini();
    EXPECT_EQ(geminiReadings, 0);
    m.setLensImage(QByteArray("png"));
    EXPECT_TRUE(m.offersGeminiReading());
}

TEST_F(WritingToolsModelTest, geminiReadingIsOfferedForArabicScriptOrAnArabicScriptReader)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList preferred;
        bool fromLens;
        bool offered;
    };
    const Case cases[] = {
        { "arabic text", QStringLiteral("سلام"), { "en-US" }, true, true },
        { "persian reader", QStringLiteral("hello"), { "en-US", "fa-IR" }, true, true },
        { "urdu reader", QStringLiteral("hello"), { "ur" }, true, true },
        { "latin only", QStringLiteral("hello"), { "en-US", "de" }, true, false },
        { "not the lens", QStringLiteral("سلام"), { "fa" }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferred = c.preferred;
        CapturedSelection s
            = c.fromLens ? CapturedSelection::lens(c.text, QRectF()) : selection(c.text);
        WritingToolsModel m(services(), s);
        m.setLensImage(QByteArray("png"));
        EXPECT_EQ(m.offersGeminiReading(), c.offered);
    }
}

} // namespace
} // namespace lumavert
