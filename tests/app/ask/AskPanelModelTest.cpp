#include "app/ask/AskPanelModel.h"
#include "app/ask/AskController.h"
#include "app/ask/AskPanelController.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "tests/app/ask/AskFakes.h"
#include "tests/app/ask/AskPanelFakes.h"
#include "tests/app/ask/FakeAskAccount.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Exchange = AskController::Exchange;
using Phase = AskController::Send::Phase;

const Workspace::RunningApplication editor { 501, QStringLiteral("org.gnome.TextEditor"),
    QStringLiteral("Text Editor") };

class AskPanelModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend = test::freshDefaults();
        workspace->add(editor);
        workspace->setFrontmost(editor.processIdentifier);
        AskController::Services services;
        services.gemini = gemini;
        services.account = account;
        services.workspace = workspace;
        services.pasteboard = pasteboard;
        services.clock = &clock;
        services.defaults = UserDefaults::standard();
        ask = std::make_unique<AskController>(services);
        auto maker = std::make_unique<test::FakeSurfaceMaker>();
        panel = std::make_unique<AskPanelController>(std::move(maker), clock, desktop);
        ask->setPanel(panel.get());
        panel->setConversation(ask.get());
        model = std::make_unique<AskPanelModel>(*ask, *panel);
    }
    void TearDown() override
    {
        model.reset();
        panel.reset();
        ask.reset();
        clock.advance(5s);
        QCoreApplication::sendPostedEvents();
    }

    static Exchange answered(const QString& text, std::vector<AskAnswer::Source> sources = {},
        bool written = false, std::optional<QString> heading = std::nullopt)
    {
        Exchange e;
        e.question = QStringLiteral("What now?");
        AskAnswer a;
        a.text = text;
        a.sources = std::move(sources);
        a.written = written;
        a.heading = std::move(heading);
        e.answer = a;
        return e;
    }
    static Exchange asked(const QString& question)
    {
        Exchange e;
        e.question = question;
        return e;
    }
    static Exchange offered(Phase phase)
    {
        Exchange e;
        e.question = QStringLiteral("Tell Sam I'm late");
        GoThereController::Prepared prepared;
        prepared.chat = QStringLiteral("Sam");
        prepared.appName = QStringLiteral("Signal");
        prepared.text = QStringLiteral("Running late");
        e.send = AskController::Send { prepared, prepared.text, phase, {} };
        return e;
    }

    std::shared_ptr<InMemoryUserDefaultsBackend> backend;
    FakeClock clock;
    std::shared_ptr<FakeDesktopAppearance> desktop = std::make_shared<FakeDesktopAppearance>();
    std::shared_ptr<test::FakeGemini> gemini = std::make_shared<test::FakeGemini>(clock);
    std::shared_ptr<test::FakeAskAccount> account = std::make_shared<test::FakeAskAccount>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::unique_ptr<AskController> ask;
    std::unique_ptr<AskPanelController> panel;
    std::unique_ptr<AskPanelModel> model;
};

TEST_F(AskPanelModelTest, anEmptyConversationReportsTheFloorAndOffersToAskAnything)
{
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Lumavert"));
    EXPECT_EQ(model->subtitle(), QString());
    EXPECT_EQ(model->placeholder(), QStringLiteral("Ask anything…"));
    EXPECT_FALSE(model->hasActionRow());
    panel->show();
    // The conversation's bottom margin alone: 10 + 64 + 64 = 138, under the card's floor.
    model->reportHeight(10);
    EXPECT_EQ(panel->contentHeight(), 138);
    EXPECT_EQ(panel->motion()->target(), QSizeF(560, 140));
}

TEST_F(AskPanelModelTest, titlesFollowTheMessageThenTheAnswerThenTheHeading)
{
    struct Case
    {
        const char* name;
        Exchange last;
        bool thinking;
        QString title;
    };
    const Case cases[] = {
        { "ready", offered(Phase::ready), false, QStringLiteral("A message for Sam") },
        { "editing", offered(Phase::editing), false, QStringLiteral("A message for Sam") },
        { "sending", offered(Phase::sending), false, QStringLiteral("Sending to Sam…") },
        { "sent", offered(Phase::sent), false, QStringLiteral("Sent to Sam") },
        { "failed", offered(Phase::failed), false, QStringLiteral("Not sent") },
        { "cancelled", offered(Phase::cancelled), false, QStringLiteral("Lumavert") },
        { "heading", answered(QStringLiteral("x"), {}, false, QStringLiteral("Trains")), false,
            QStringLiteral("Trains") },
        { "thinking", asked(QStringLiteral("Why?")), true, QStringLiteral("Thinking…") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ask->reset();
        ask->appendExchange(c.last);
        if (c.thinking)
            ask->ask(QStringLiteral("And then?"));
        EXPECT_EQ(model->statusTitle(), c.title);
        EXPECT_EQ(model->placeholder(), QStringLiteral("Ask a follow-up…"));
        EXPECT_EQ(
            model->busy(), c.thinking || (c.last.send && c.last.send->phase == Phase::sending));
    }
}

TEST_F(AskPanelModelTest, theMineScopeNamesWhatItLooksThrough)
{
    ask->openMine({ LocalAsk::Kind::draft });
    EXPECT_EQ(model->subtitle(), QStringLiteral("Your drafts"));
    EXPECT_EQ(model->placeholder(), QStringLiteral("Ask about your drafts…"));
    ask->ask(QStringLiteral("What did I write about trains?"));
    EXPECT_EQ(model->statusTitle(), QStringLiteral("Looking through your drafts…"));
    // While answering: Stop only, and the chrome of the action row.
    EXPECT_TRUE(model->thinking());
    EXPECT_FALSE(model->canCopy());
    EXPECT_EQ(model->chromeHeight(), 64 + 104);
}

TEST_F(AskPanelModelTest, copyAndInsertAreOfferedOnlyForAnswersToTakeElsewhere)
{
    ask->captureTarget();
    const AskAnswer::Source own { QStringLiteral("Open settings"),
        QUrl(QStringLiteral("lumavertmac://settings")) };
    ask->appendExchange(answered(QStringLiteral("Plain"), {}, false));
    EXPECT_TRUE(model->canCopy());
    EXPECT_FALSE(model->canInsert());
    ask->appendExchange(answered(QStringLiteral("Written"), {}, true));
    EXPECT_TRUE(model->canInsert());
    // The target has quit.
    workspace->remove(editor.processIdentifier);
    EXPECT_FALSE(model->canInsert());
    ask->appendExchange(answered(QStringLiteral("Settings"), { own }, true));
    EXPECT_FALSE(model->canCopy());
    EXPECT_TRUE(model->hasActionRow());

    ask->appendExchange(answered(QStringLiteral("**Bold** and `code`")));
    model->copyAnswer();
    EXPECT_EQ(pasteboard->readPlainText(), QStringLiteral("Bold and code"));
}

TEST_F(AskPanelModelTest, anAnswerSplitsIntoBlocksWithEscapedStyledText)
{
    using Block = AskPanelModel::Block;
    const auto blocks = AskPanelModel::blocksOf(QStringLiteral(
        "- one\n* two\n• three\n-four\n1. first\n2) second\n10.5 apples\n   - indented\n\nlast"));
    const std::vector<Block> expected {
        { 0, QStringLiteral("•"), QStringLiteral("one") },
        { 1, QStringLiteral("•"), QStringLiteral("two") },
        { 2, QStringLiteral("•"), QStringLiteral("three") },
        { 3, std::nullopt, QStringLiteral("-four") },
        { 4, QStringLiteral("1."), QStringLiteral("first") },
        { 5, QStringLiteral("2)"), QStringLiteral("second") },
        { 6, std::nullopt, QStringLiteral("10.5 apples") },
        { 7, QStringLiteral("•"), QStringLiteral("indented") },
        { 9, std::nullopt, QStringLiteral("last") },
    };
    EXPECT_EQ(blocks, expected);
    EXPECT_TRUE(AskPanelModel::blocksOf(QString()).empty());

    // Markup of the answer never reaches the styled text; only our own tags do.
    const QVariantList styled = model->blocks(
        QStringLiteral("**Bold** <img src=\"http://x/y.png\"> [link](https://e.org) `a<b`"));
    ASSERT_EQ(styled.size(), 1);
    const QString markup = styled.front().toMap().value(QStringLiteral("markup")).toString();
    EXPECT_TRUE(markup.contains(QStringLiteral("<b>Bold</b>")));
    EXPECT_FALSE(markup.contains(QStringLiteral("<img")));
    EXPECT_TRUE(markup.contains(QStringLiteral("&lt;img")));
    EXPECT_FALSE(markup.contains(QStringLiteral("href")));
    EXPECT_TRUE(markup.contains(QStringLiteral("link")));
    EXPECT_TRUE(markup.contains(QStringLiteral("a&lt;b")));
}

TEST_F(AskPanelModelTest, directionFollowsTheFirstLetter)
{
    EXPECT_TRUE(model->startsRightToLeft(QStringLiteral("12 שלום")));
    EXPECT_FALSE(model->startsRightToLeft(QStringLiteral("123")));
    EXPECT_TRUE(model->startsRightToLeft(QStringLiteral("مرحبا")));
    EXPECT_FALSE(model->startsRightToLeft(QStringLiteral("Hi مرحبا")));
    EXPECT_FALSE(model->startsRightToLeft(QString()));
    EXPECT_TRUE(AskPanelModel::isRightToLeftLetter(0xFEFC));
}

TEST_F(AskPanelModelTest, sourcesAreFilteredCountedAndOpenedOnlyThroughTheirGates)
{
    const auto source = [](const char* title, const char* url) {
        return QVariantMap { { QStringLiteral("title"), QString::fromUtf8(title) },
            { QStringLiteral("url"), QString::fromUtf8(url) } };
    };
    const QVariantMap web = model->sourceChips({ source("A", "https://a.org"),
        source("B", "HTTPS://b.org"), source("Mail", "mailto:x@y.org"), source("C", "http://c.org"),
        source("D", "https://d.org"), source("E", "https://e.org"), source("None", "no scheme") });
    EXPECT_FALSE(web.value(QStringLiteral("local")).toBool());
    EXPECT_EQ(web.value(QStringLiteral("rows")).toList().size(), 3);
    EXPECT_EQ(web.value(QStringLiteral("more")).toInt(), 2);
    const QVariantMap local = model->sourceChips({ source("Notes", "lumavert-local://draft/1"),
        source("W", "https://w.org"), source("M", "lumavert-local://meeting/2"),
        source("T", "lumavert-local://transcription/3") });
    EXPECT_TRUE(local.value(QStringLiteral("local")).toBool());
    EXPECT_EQ(local.value(QStringLiteral("more")).toInt(), 1);

    std::vector<std::pair<LocalAsk::Kind, QString>> opened;
    QObject::connect(ask.get(), &AskController::sourceRequested,
        [&](LocalAsk::Kind kind, const QString& id) { opened.emplace_back(kind, id); });
    QSignalSpy browser(model.get(), &AskPanelModel::browserRequested);
    QSignalSpy commands(model.get(), &AskPanelModel::urlCommandRequested);
    model->openSource(QStringLiteral("lumavert-local://dictation/abc"));
    model->openSource(QStringLiteral("lumavert-local://settings/abc"));
    model->openSource(QStringLiteral("lumavert-local://draft"));
    model->openLocal(QStringLiteral("https://w.org"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().first, LocalAsk::Kind::dictation);
    EXPECT_EQ(opened.front().second, QStringLiteral("abc"));
    EXPECT_EQ(browser.size(), 0);
    model->openSource(QStringLiteral("HTTPS://b.org/page"));
    model->openSource(QStringLiteral("javascript:alert(1)"));
    model->openSource(QStringLiteral("lumavertmac://settings"));
    model->openSearch(QStringLiteral("trains to Lyon"));
    ASSERT_EQ(browser.size(), 2);
    EXPECT_EQ(browser.at(1).at(0).toUrl(),
        QUrl(QStringLiteral("https://www.google.com/search?q=trains%20to%20Lyon")));
    EXPECT_EQ(commands.size(), 1);
}

} // namespace
} // namespace lumavert
