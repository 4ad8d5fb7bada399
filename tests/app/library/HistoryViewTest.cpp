#include "app/library/AgentHistoryRow.h"
#include "app/library/DictationWeekPanelModel.h"
#include "app/library/HistoryPageModel.h"
#include "app/library/qml/LibraryModule.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/Motion.h"
#include "app/ui/TalkKeyState.h"
#include "core/cloud/PcmAudioFile.h"
#include "core/finishing/ContextHintsStore.h"
#include "core/foundation/DictionaryStore.h"
#include "core/history/SessionMeta.h"
#include "platform/fake/FakeAudioPlayer.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/library/HistoryFakes.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::dictation;

// The texts of the shown items of this name under `item`, in the visual tree's order.
QStringList shownTexts(QQuickItem* item, const QString& objectName)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    if (item->objectName() == objectName)
        texts << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        texts << shownTexts(child, objectName);
    return texts;
}

// The History page offscreen in each of its states, light and dark, with no QML warning; with
// LUMAVERT_SCREENSHOT_DIR set each is saved there for a person to look at.
class HistoryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        source = std::make_shared<test::FakeHistorySource>();
        output = std::make_shared<FakeAudioPlayer>();
        model = std::make_unique<HistoryPageModel>(HistoryPageModel::Services {
            source, std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, nullptr });
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    void runJobs()
    {
        auto waiting = std::exchange(jobs, {});
        for (auto& job : waiting)
            job();
        QCoreApplication::sendPostedEvents();
    }
    void fill()
    {
        const QString folder = dir.filePath(QStringLiteral("kept"));
        QDir().mkpath(folder);
        PcmAudioFile::writeCaf(
            QDir(folder).filePath("audio.caf"), 8000, 1, std::vector<qint16>(8000, 0));
        auto cut = dictation("cut", "Send the report today.", clock.now());
        cut.rawTranscript = QStringLiteral("Um, send the, uh, report today.");
        cut.folder = folder;
        auto failed = dictation("failed", "", clock.now().addSecs(-600), "failed");
        failed.folder = folder;
        auto arabic = dictation("rtl", "مرحبا بالعالم كيف حالك", clock.now().addSecs(-900));
        auto old = dictation("old", "<b>not bold</b> from yesterday", clock.now().addDays(-1));
        auto agent = dictation("agent", "Opened the calendar", clock.now().addDays(-1));
        agent.errorCode = QStringLiteral("agent_answer");
        source->stored = { cut, failed, arabic, old, agent };
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("historyModel"), model.get());
        QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Library\n"
                                  "HistoryPage { width: 900; height: 700; model: historyModel }\n");
        runJobs();
        return root;
    }
    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 700));
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        // Only for the picture: the list's transitions end before it is taken.
        test::spinUntil([] { return false; }, 300);
        h.grab().save(QDir(shots).filePath(QStringLiteral("history-%1.png").arg(name)));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime::currentDateTime() };
    std::shared_ptr<test::FakeHistorySource> source;
    std::shared_ptr<FakeAudioPlayer> output;
    std::vector<std::function<void()>> jobs;
    std::unique_ptr<HistoryPageModel> model;
};

// The week panel: in a column of its own beside the list from 900 points up, under the intro
// below that, never both; none before the first dictation.
TEST_F(HistoryViewTest, TheWeekPanelStandsBesideAWidePageAndInTheHeaderOfANarrowOne)
{
    DictationWeekPanelModel week;
    DashboardStats stats;
    stats.wordsThisWeek = 1234;
    stats.wordsByDay[stats.calendar.day(clock.now())] = 400;
    week.set(stats, clock.now());
    struct Case
    {
        int width;
        bool filled;
        bool beside;
        bool inHeader;
        qreal listX;
        qreal listWidth;
    };
    const Case cases[] = {
        { 1180, true, true, false, 44, 720 },
        { 900, true, true, false, 40, 528 },
        { 899, true, false, true, 49.5, 720 },
        { 700, true, false, true, 40, 620 },
        { 1180, false, false, false, 44, 720 },
    };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.width);
            source->stored.clear();
            if (c.filled)
                fill();
            model = std::make_unique<HistoryPageModel>(HistoryPageModel::Services { source,
                std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, nullptr });
            QmlHarness h(
                [](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(c.width, 700));
            h.engine().rootContext()->setContextProperty(
                QStringLiteral("historyModel"), model.get());
            h.engine().rootContext()->setContextProperty(QStringLiteral("week"), &week);
            ASSERT_TRUE(h.load(QStringLiteral("import QtQuick\nimport Lumavert.Library\n"
                                              "HistoryPage { width: %1; height: 700; model: "
                                              "historyModel; weekPanel: week }\n")
                                   .arg(c.width)
                                   .toUtf8()));
            runJobs();
            h.grab();
            QQuickItem* list = h.find(QStringLiteral("historyList"));
            ASSERT_TRUE(list);
            EXPECT_EQ(list->property("contentY").toReal(), list->property("originY").toReal())
                << "the page opens at its top";
            EXPECT_EQ(list->x(), c.listX);
            EXPECT_EQ(list->width(), c.listWidth);
            QQuickItem* side = h.find(QStringLiteral("weekSideColumn"));
            ASSERT_TRUE(side);
            const bool beside = side->property("item").value<QQuickItem*>() != nullptr;
            EXPECT_EQ(beside, c.beside);
            EXPECT_EQ(shown(h, "weekPanel"), c.inHeader);
            if (c.beside) {
                EXPECT_EQ(side->x(), c.listX + c.listWidth + 24);
                EXPECT_EQ(side->y(), 116);
                EXPECT_EQ(side->width(), 268);
            }
            if (c.width == 1180 && c.filled)
                save(h, "wide-" + AppearanceModes::rawValue(mode));
            expectNoWarnings();
        }
    }
}

// The section capsule slides on the quick spring and the toast comes in on the bouncy one and
// leaves on a short ease-in, moving up from the bottom edge; with reduce motion on every one
// of them is the short ease-in-out and the toast only fades. Its words stay while it fades.
TEST_F(HistoryViewTest, TheSectionCapsuleAndTheToastMoveOnTheirCurvesOrOnlyFade)
{
    fill();
    const int springQuick = Motion::spring(0.25, 0.85).value("duration").toInt();
    const int springBouncy = Motion::spring(0.36, 0.74).value("duration").toInt();
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        AppearanceFacts facts;
        facts.reduceMotion = reduce;
        fakeDesktop().setFacts(facts);
        auto h = harness();
        ASSERT_TRUE(load(h));
        QQuickItem* capsule = h.find(QStringLiteral("sectionCapsule"));
        ASSERT_TRUE(capsule);
        EXPECT_EQ(capsule->property("slideMs").toInt(), reduce ? 150 : springQuick);
        h.grab();
        const qreal allX = capsule->x();
        model->setSection(QStringLiteral("agent"));
        ASSERT_TRUE(h.waitForBehaviors());
        h.grab();
        EXPECT_EQ(capsule->x(), h.find(QStringLiteral("section_agent"))->x() + 3);
        EXPECT_GT(capsule->x(), allX);
        model->setSection(QStringLiteral("all"));
        h.waitForBehaviors();

        QQuickItem* toast = h.find(QStringLiteral("historyToast"));
        ASSERT_TRUE(toast);
        EXPECT_FALSE(toast->isVisible());
        model->openDictionaryPrompt(QStringLiteral("cut"));
        const QString term = reduce ? QStringLiteral("Quokka") : QStringLiteral("Zebra");
        model->commitDictionaryTerm(term);
        EXPECT_EQ(toast->property("fadeMs").toInt(), reduce ? 150 : springBouncy);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_TRUE(toast->isVisible());
        EXPECT_EQ(toast->opacity(), 1);
        clock.advance(HistoryPageModel::toastHold);
        QCoreApplication::processEvents();
        EXPECT_EQ(toast->property("fadeMs").toInt(), reduce ? 150 : 180);
        EXPECT_EQ(h.findIn(toast, QStringLiteral("toastText"))->property("text").toString(),
            QString::fromUtf8("Added \u201C") + term
                + QString::fromUtf8("\u201D to your Dictionary"));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_FALSE(toast->isVisible());
        expectNoWarnings();
    }
    fakeDesktop().setFacts(AppearanceFacts());
}

TEST_F(HistoryViewTest, EveryStateDrawsInBothAppearancesWithoutWarnings)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        {
            auto h = harness();
            QQuickItem* root = load(h);
            ASSERT_TRUE(root);
            EXPECT_TRUE(shown(h, "firstRunEmpty"));
            EXPECT_FALSE(shown(h, "historyToolbar"));
            save(h, "first-run-" + suffix);
        }
        fill();
        {
            auto h = harness();
            QQuickItem* root = load(h);
            ASSERT_TRUE(root);
            EXPECT_TRUE(shown(h, "historyToolbar"));
            EXPECT_TRUE(shown(h, "privacyNote"));
            model->toggleExpanded(QStringLiteral("cut"));
            model->togglePlay(QStringLiteral("cut"));
            QCoreApplication::processEvents();
            save(h, "list-" + suffix);
            model->player()->stop();
            model->toggleExpanded(QStringLiteral("cut"));

            model->setFilter(QStringLiteral("failed"));
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown(h, "failedBanner"));
            save(h, "failed-" + suffix);
            root->setProperty("confirmingDiscard", true);
            QCoreApplication::processEvents();
            save(h, "discard-" + suffix);
            root->setProperty("confirmingDiscard", false);

            model->setFilter(QStringLiteral("withAudio"));
            model->setQuery(QStringLiteral("zebra"));
            clock.advance(std::chrono::milliseconds(120));
            runJobs();
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown(h, "filteredEmpty"));
            save(h, "filtered-empty-" + suffix);
            model->setQuery(QString());
            model->setFilter(QStringLiteral("all"));
            runJobs();

            // Made when first asked for: the page's first frame does not wait for it.
            EXPECT_EQ(h.find<QObject>(QStringLiteral("dataSheet")), nullptr);
            QMetaObject::invokeMethod(root, "openDataSheet");
            QObject* sheet = h.find<QObject>(QStringLiteral("dataSheet"));
            ASSERT_TRUE(sheet);
            QCoreApplication::processEvents();
            EXPECT_TRUE(sheet->property("visible").toBool());
            save(h, "data-sheet-" + suffix);
            QMetaObject::invokeMethod(sheet, "close");

            model->openDictionaryPrompt(QStringLiteral("cut"));
            QCoreApplication::processEvents();
            save(h, "dictionary-" + suffix);
            model->cancelDictionaryPrompt();

            source->failQuery = true;
            model->historyChanged();
            clock.advance(std::chrono::milliseconds(250));
            runJobs();
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown(h, "historyUnavailable"));
            save(h, "unavailable-" + suffix);
            source->failQuery = false;
        }
        expectNoWarnings();
        source->stored.clear();
        model->historyChanged();
        clock.advance(std::chrono::milliseconds(250));
        runJobs();
    }
}

// With the key tap failed, the first page names no key to hold: its subtitle and a first
// run's prompt say what starts a dictation instead, in both appearances, and follow the tap
// when it answers again.
TEST_F(HistoryViewTest, ATalkKeyThatCantBeHadIsSaidOnTheFirstPage)
{
    TalkKeyState::shared().setUnavailable(true);
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        auto h = harness();
        ASSERT_TRUE(load(h));
        EXPECT_TRUE(shown(h, "firstRunEmpty"));
        const QStringList subtitle = shownTexts(h.root(), QStringLiteral("subtitle"));
        ASSERT_EQ(subtitle.size(), 1);
        EXPECT_TRUE(subtitle[0].startsWith(QStringLiteral("The talk key isn't available")))
            << subtitle[0].toStdString();
        EXPECT_TRUE(subtitle[0].contains(QStringLiteral("“lumavert --toggle-hands-free”")));
        EXPECT_FALSE(subtitle[0].contains(QStringLiteral("Hold")));
        EXPECT_FALSE(shown(h, "holdPrompt"));
        EXPECT_EQ(shownTexts(h.root(), QStringLiteral("clickPrompt")),
            QStringList {
                QStringLiteral("Click the pill at the bottom of the screen and start talking.") });
        save(h, "keyunavailable-first-run-" + suffix);
        fill();
        model->historyChanged();
        clock.advance(std::chrono::milliseconds(250));
        runJobs();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown(h, "historyToolbar"));
        EXPECT_TRUE(shownTexts(h.root(), QStringLiteral("subtitle"))
                        .value(0)
                        .startsWith(QStringLiteral("The talk key isn't available")));
        save(h, "keyunavailable-list-" + suffix);

        TalkKeyState::shared().setUnavailable(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts(h.root(), QStringLiteral("subtitle")),
            QStringList { QStringLiteral("Hold Right Ctrl anywhere and talk.") });
        TalkKeyState::shared().setUnavailable(true);
        expectNoWarnings();
        source->stored.clear();
        model->historyChanged();
        clock.advance(std::chrono::milliseconds(250));
        runJobs();
    }
    TalkKeyState::shared().setUnavailable(false);
}

// An entry of the voice agent is drawn by the agent's own row, not as a dictation: what was said,
// where and what came of it; a click opens its details in place, opening another entry closes
// it, and its menu's Delete removes it.
TEST_F(HistoryViewTest, AnAgentEntryIsDrawnByTheAgentsRowAndOpensInPlace)
{
    // The page's intro picks its example's language from the entries.
    LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
    const QString folder = dir.filePath(QStringLiteral("agent"));
    QDir().mkpath(folder);
    AgentActivity edit(AgentActivity::Kind::edit, QStringLiteral("make this shorter"),
        QStringLiteral("Text Editor"));
    edit.before = QStringLiteral("A rather long sentence that goes on and on.");
    edit.after = QStringLiteral("A short sentence.");
    AgentActivity::write(edit, folder);
    auto agent = dictation("agent", "make this shorter", clock.now());
    agent.errorCode = QStringLiteral("agent_edit");
    agent.cleanedTranscript.reset();
    agent.folder = folder;
    agent.targetAppName = QStringLiteral("Text Editor");
    source->stored
        = { agent, dictation("said", "Send the report today.", clock.now().addSecs(-60)) };

    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        auto h = harness();
        QQuickItem* root = load(h);
        ASSERT_TRUE(root);
        EXPECT_EQ(model->agentRow(QStringLiteral("said")), nullptr);
        auto* row = qobject_cast<AgentHistoryRow*>(model->agentRow(QStringLiteral("agent")));
        ASSERT_TRUE(row);
        EXPECT_EQ(model->agentRow(QStringLiteral("agent")), row) << "one row per entry";
        ASSERT_TRUE(row->activity()) << "the row reads the entry's file";

        auto* agentItem = h.find(QStringLiteral("agentHistoryRow"));
        ASSERT_TRUE(agentItem && agentItem->isVisible());
        auto* headline = h.findIn<QQuickItem>(agentItem, QStringLiteral("agentRowHeadline"));
        ASSERT_TRUE(headline);
        EXPECT_EQ(headline->property("text").toString().toStdString(), "make this shorter");
        EXPECT_TRUE(shown(h, "agentRowPreview"));
        EXPECT_FALSE(shown(h, "agentRowDetails"));
        // The dictation beside it keeps its own row; the agent's shows none of a dictation's.
        EXPECT_EQ(shownTexts(root, QStringLiteral("finishedText")),
            QStringList { QStringLiteral("Send the report today.") });

        QMetaObject::invokeMethod(agentItem, "toggled");
        QCoreApplication::processEvents();
        EXPECT_EQ(model->expandedId(), QStringLiteral("agent"));
        EXPECT_TRUE(row->expanded());
        EXPECT_TRUE(shown(h, "agentRowDetails"));
        save(h, "agent-row-" + AppearanceModes::rawValue(mode));

        model->toggleExpanded(QStringLiteral("said"));
        QCoreApplication::processEvents();
        EXPECT_FALSE(row->expanded()) << "at most one entry is open";
        EXPECT_FALSE(shown(h, "agentRowDetails"));
        model->toggleExpanded(QStringLiteral("said"));
        expectNoWarnings();
    }

    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* row = qobject_cast<AgentHistoryRow*>(model->agentRow(QStringLiteral("agent")));
    ASSERT_TRUE(row);
    emit row->deleteRequested();
    QCoreApplication::processEvents();
    EXPECT_EQ(source->removed, std::vector<QString> { QStringLiteral("agent") });
    EXPECT_EQ(model->agentRow(QStringLiteral("agent")), nullptr);
    // Once the list's removal has played.
    EXPECT_TRUE(test::spinUntil([&] { return !shown(h, "agentHistoryRow"); }, 5000));
    expectNoWarnings();
    LanguageIdentifier::install(nullptr);
}

TEST_F(HistoryViewTest, CutWordsAreStruckOutAndMarkupStaysText)
{
    fill();
    auto h = harness();
    h.engine().rootContext()->setContextProperty(QStringLiteral("historyModel"), model.get());
    QQuickItem* root = h.load("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }\n");
    ASSERT_TRUE(root);
    model->shown();
    runJobs();
    auto* document = root->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_TRUE(model->showCutText(document, QStringLiteral("cut")));
    QString struck;
    QString plain;
    for (QTextBlock block = document->textDocument()->begin(); block.isValid();
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            (fragment.charFormat().fontStrikeOut() ? struck : plain) += fragment.text();
        }
    EXPECT_TRUE(struck.contains(QStringLiteral("Um")));
    EXPECT_TRUE(struck.contains(QStringLiteral("uh")));
    EXPECT_TRUE(plain.contains(QStringLiteral("report")));
    EXPECT_FALSE(struck.contains(QStringLiteral("report")));
    EXPECT_FALSE(model->showCutText(document, QStringLiteral("old")));
    expectNoWarnings();
}

// A word a spelling rule replaced was not cut by the clean-up: the spoken text draws it plain.
TEST_F(HistoryViewTest, RespelledWordsAreDrawnPlainInTheSpokenText)
{
    const QString folder = dir.filePath(QStringLiteral("respelled"));
    QDir().mkpath(folder);
    SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
    meta.appliedRules = QStringList { QStringLiteral("Jon → John"), QStringLiteral("no arrow") };
    ASSERT_TRUE(meta.write(folder));
    auto record = dictation("respelled", "I met John and Sarah.", clock.now());
    record.rawTranscript = QStringLiteral("I met Jon and um Sarah.");
    record.folder = folder;
    source->stored = { record };

    auto h = harness();
    QQuickItem* root = h.load("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }\n");
    ASSERT_TRUE(root);
    model->shown();
    runJobs();
    auto* document = root->property("textDocument").value<QQuickTextDocument*>();
    ASSERT_TRUE(model->showCutText(document, QStringLiteral("respelled")));
    QString struck;
    QString plain;
    for (QTextBlock block = document->textDocument()->begin(); block.isValid();
         block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            (fragment.charFormat().fontStrikeOut() ? struck : plain) += fragment.text();
        }
    EXPECT_TRUE(plain.contains(QStringLiteral("Jon"))) << plain.toStdString();
    EXPECT_FALSE(struck.contains(QStringLiteral("Jon"))) << struck.toStdString();
    EXPECT_TRUE(struck.contains(QStringLiteral("um"))) << struck.toStdString();
    expectNoWarnings();
}

// All items of this name under `item` that are shown.
QList<QQuickItem*> shownItems(QQuickItem* item, const QString& objectName)
{
    QList<QQuickItem*> found;
    if (!item || !item->isVisible())
        return found;
    if (item->objectName() == objectName)
        found << item;
    for (QQuickItem* child : item->childItems())
        found << shownItems(child, objectName);
    return found;
}

// An open row's details in both appearances: what was said before a translation, the why lines
// with a learned rule's mark, the timing line and a long failure's whole message.
TEST_F(HistoryViewTest, AnOpenRowShowsWhatWasSaidWhyTimingAndTheWholeError)
{
    const QString folder = dir.filePath(QStringLiteral("translated"));
    QDir().mkpath(folder);
    SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
    meta.spokenTranscript = QStringLiteral("Wir sehen uns morgen.");
    meta.translation = QStringLiteral("done");
    meta.translatedTo = QStringLiteral("en-US");
    meta.appliedRules = QStringList { QStringLiteral("Jon → John") };
    ASSERT_TRUE(meta.write(folder));
    ASSERT_TRUE(DictionaryStore::learn(QStringLiteral("John"), QStringLiteral("Jon")));
    auto translated = dictation("translated", "See you tomorrow, John.", clock.now());
    translated.rawTranscript = QStringLiteral("<i>Wir</i> sehen uns morgen, Jon.");
    translated.folder = folder;
    translated.pipelineSeconds = 1.5;
    const QString plainFolder = dir.filePath(QStringLiteral("learned"));
    QDir().mkpath(plainFolder);
    meta.translation = std::nullopt;
    meta.translatedTo = std::nullopt;
    meta.rawTranscript = QStringLiteral("I met um Jon.");
    meta.cleanedTranscript = QStringLiteral("I met John.");
    ASSERT_TRUE(meta.write(plainFolder));
    auto learned = dictation("learned", "I met John.", clock.now().addSecs(-30));
    learned.rawTranscript = QStringLiteral("I met um Jon.");
    learned.folder = plainFolder;
    auto failed = dictation("failed", "", clock.now().addSecs(-60), "failed");
    const QString error = QStringLiteral("Gemini said: ") + QString(140, QLatin1Char('x'));
    failed.errorMessage = error;
    source->stored = { translated, learned, failed };

    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        auto h = harness();
        QQuickItem* root = load(h);
        ASSERT_TRUE(root);
        // Tall enough for the open rows under the intro, for the pictures.
        h.window().resize(900, 1200);
        root->setHeight(1200);
        model->toggleExpanded(QStringLiteral("translated"));
        h.settle();
        EXPECT_TRUE(shown(h, "whatYouSaid"));
        EXPECT_EQ(shownTexts(h.root(), "spokenText"),
            QStringList { QStringLiteral("<i>Wir</i> sehen uns morgen, Jon.") });
        EXPECT_FALSE(shown(h, "detailsCutText"));
        const QStringList timing = shownTexts(h.root(), "timingLine");
        ASSERT_EQ(timing.size(), 1);
        EXPECT_TRUE(timing[0].startsWith(QStringLiteral("Typed at the cursor in gedit · ")))
            << timing[0].toStdString();
        EXPECT_TRUE(timing[0].endsWith(QStringLiteral(" s after you let go · audio not kept")))
            << timing[0].toStdString();
        EXPECT_TRUE(shownItems(h.root(), QStringLiteral("fullError")).isEmpty());
        save(h, "details-translated-" + AppearanceModes::rawValue(mode));
        model->toggleExpanded(QStringLiteral("translated"));

        model->toggleExpanded(QStringLiteral("learned"));
        h.settle();
        QList<QQuickItem*> marks = shownItems(h.root(), QStringLiteral("whyIcon"));
        ASSERT_FALSE(marks.isEmpty());
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
            [](QQuickItem* mark) { return mark->property("name").toString() == u"sparkles"; }));
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(),
            [](QQuickItem* mark) { return mark->property("name").toString() == u"info.circle"; }));
        model->toggleExpanded(QStringLiteral("learned"));

        model->toggleExpanded(QStringLiteral("failed"));
        h.settle();
        EXPECT_EQ(shownTexts(h.root(), "fullError"), QStringList { error });
        EXPECT_FALSE(shown(h, "receiptToggle"));
        EXPECT_FALSE(shown(h, "whatYouSaid"));
        save(h, "details-failed-" + AppearanceModes::rawValue(mode));
        model->toggleExpanded(QStringLiteral("failed"));
        expectNoWarnings();
    }
}

// A row opens and closes on its smooth spring and the spoken-text toggle on the quick one; a copy
// pops its button on the bouncy spring and settles back on the quick one, as a retry's phases
// do; with reduce motion each is the short ease-in-out. Other height changes are not animated.
TEST_F(HistoryViewTest, ARowsOpeningCopyAndRetryMoveOnTheirSprings)
{
    fill();
    const auto ms = [](double response, double damping) {
        return Motion::spring(response, damping).value("duration").toInt();
    };
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce);
        AppearanceFacts facts;
        facts.reduceMotion = reduce;
        fakeDesktop().setFacts(facts);
        auto h = harness();
        ASSERT_TRUE(load(h));
        h.grab();
        QQuickItem* row = nullptr;
        for (QQuickItem* shown : shownItems(h.root(), QStringLiteral("historyRow")))
            if (shown->property("key").toString() == QStringLiteral("cut"))
                row = shown;
        ASSERT_TRUE(row);
        QObject* opening = row->findChild<QObject*>(QStringLiteral("rowHeightMotion"));
        QObject* copyPop = row->findChild<QObject*>(QStringLiteral("copyMotion"));
        QObject* retryPop = row->findChild<QObject*>(QStringLiteral("retryMotion"));
        ASSERT_TRUE(opening && copyPop && retryPop);
        // The row's column is laid out as the window draws: only then does its height move.
        const auto expect = [&](QObject* motion, int springMs) {
            QCoreApplication::processEvents();
            h.window().grabWindow();
            EXPECT_TRUE(motion->property("running").toBool()) << motion->objectName().toStdString();
            EXPECT_EQ(motion->property("duration").toInt(), reduce ? 150 : springMs)
                << motion->objectName().toStdString();
            h.waitForBehaviors();
            test::spinUntil([&] { return !motion->property("running").toBool(); }, 3000);
        };

        const qreal closed = row->height();
        model->toggleExpanded(QStringLiteral("cut"));
        expect(opening, ms(0.30, 0.88));
        EXPECT_GT(row->height(), closed);
        model->toggleExpanded(QStringLiteral("cut"));
        expect(opening, ms(0.30, 0.88));
        EXPECT_EQ(row->height(), closed);
        row->setProperty("showingSaid", true);
        expect(opening, ms(0.25, 0.85));
        row->setProperty("showingSaid", false);
        expect(opening, ms(0.25, 0.85));
        // Long after, a new width lays the text out again at once.
        row->setWidth(row->width() - 200);
        EXPECT_FALSE(opening->property("running").toBool());

        QMetaObject::invokeMethod(row, "copy");
        expect(copyPop, ms(0.30, 0.70));
        ASSERT_TRUE(test::spinUntil([&] { return !row->property("copied").toBool(); }, 3000));
        expect(copyPop, ms(0.25, 0.85));

        row->setProperty("retryPhase", QStringLiteral("working"));
        expect(retryPop, ms(0.25, 0.85));
        row->setProperty("retryPhase", QStringLiteral("done"));
        expect(retryPop, ms(0.30, 0.70));
        expectNoWarnings();
    }
    fakeDesktop().setFacts(AppearanceFacts());
}

// The language chip names a row in another language than the usual one; the spelling hints a
// dictation sent open under its receipt, and each chip switches its hint off and on again.
TEST_F(HistoryViewTest, ADictationTypedOfflineOffersRetryWithTheCloudWhileItsAudioIsKept)
{
    const QString kept = dir.filePath(QStringLiteral("kept"));
    QDir().mkpath(kept);
    PcmAudioFile::writeCaf(QDir(kept).filePath("audio.caf"), 8000, 1, std::vector<qint16>(8000, 0));
    struct Case
    {
        const char* id;
        bool onDevice;
        bool audio;
        bool retry;
    };
    const Case cases[] = {
        { "offline", true, true, true },
        { "offlineNoAudio", true, false, false },
        { "cloud", false, true, false },
    };
    for (const Case& c : cases) {
        auto r = dictation(QString::fromLatin1(c.id), "typed words", clock.now());
        if (c.onDevice)
            r.onDeviceModel = QStringLiteral("pocketsphinx");
        if (c.audio)
            r.folder = kept;
        source->stored.push_back(r);
    }
    auto h = harness();
    ASSERT_TRUE(load(h));
    h.grab();
    QStringList asked;
    QObject::connect(
        model.get(), &HistoryPageModel::retryRequested, [&](const QString& id) { asked << id; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        QQuickItem* row = nullptr;
        for (QQuickItem* shown : shownItems(h.root(), QStringLiteral("historyRow")))
            if (shown->property("key").toString() == QString::fromLatin1(c.id))
                row = shown;
        ASSERT_TRUE(row);
        EXPECT_EQ(row->property("canRetry").toBool(), c.retry);
        auto* button = row->findChild<QQuickItem*>(QStringLiteral("retryButton"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isVisible(), c.retry);
        if (!c.retry)
            continue;
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        h.settle();
        EXPECT_EQ(asked, QStringList { QString::fromLatin1(c.id) });
    }
    // The retry's wait for an answer runs out, as it would with no answer coming.
    clock.advance(HistoryPageModel::retryTimeout);
    h.settle();
    expectNoWarnings();
}

TEST_F(HistoryViewTest, LanguageChipAndSpellingHintChips)
{
    ContextHintsStore::block("ZED"); // before the page reads the blocked hints
    auto languages = std::make_shared<FakeLanguageIdentifier>();
    languages->setFallback({ { "en", 0.9 } });
    languages->setHypotheses("Je voudrais un café noir.", { { "fr", 0.9 } });
    model = std::make_unique<HistoryPageModel>(HistoryPageModel::Services {
        source, std::make_unique<test::ManualJobs>(&jobs), nullptr, output, &clock, languages });
    const auto withReceipt = [&](const QString& id, std::vector<SentItem> items) {
        const QString folder = dir.filePath(id);
        QDir().mkpath(folder);
        SessionMeta meta(QUuid::createUuid(), clock.now(), SessionMeta::Status::inserted);
        meta.sent = DictationReceipt(std::move(items), false);
        EXPECT_TRUE(meta.write(folder));
        auto record = dictation(id, "Send the report to the team today.", clock.now());
        record.folder = folder;
        return record;
    };
    SentItem upload(SentItem::Kind::audioUpload, "gemini", "flash", "transcription");
    upload.hints = QStringList { "Zed", "alpha", "Zed" };
    upload.hintSources = QStringList { "window" };
    SentItem again = upload;
    again.kind = SentItem::Kind::text;
    again.hints = QStringList { "Beta" };
    SentItem namesOnly(SentItem::Kind::audioUpload, "gemini", "flash", "transcription");
    namesOnly.windowNames = 2;
    source->stored
        = { withReceipt("hints", { upload, again }), withReceipt("counted", { namesOnly }),
              dictation("french", "Je voudrais un café noir.", clock.now().addSecs(-60)) };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        // Tall enough for the open row's chips below the page's intro.
        QmlHarness h([](QQmlEngine& engine) { LibraryModule::prepare(engine); }, QSize(900, 1200));
        h.engine().rootContext()->setContextProperty(QStringLiteral("historyModel"), model.get());
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Library\n"
                           "HistoryPage { width: 900; height: 1200; model: historyModel }\n"));
        runJobs();
        QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts(h.root(), "languageChipText"), QStringList { "French" });

        model->toggleExpanded("counted");
        QCoreApplication::processEvents();
        ASSERT_EQ(shownItems(h.root(), "receiptToggle").size(), 1);
        h.click(shownItems(h.root(), "receiptToggle").front());
        EXPECT_EQ(shownItems(h.root(), "sentLabel").size(), 1);
        EXPECT_TRUE(shownItems(h.root(), "hintsToggle").isEmpty())
            << "a count of hints without their words opens nothing";

        model->toggleExpanded("hints");
        QCoreApplication::processEvents();
        // What was sent stays folded until asked for.
        EXPECT_TRUE(shownItems(h.root(), "hintsToggle").isEmpty());
        EXPECT_TRUE(shownItems(h.root(), "dataSheetLink").isEmpty());
        const QList<QQuickItem*> receipt = shownItems(h.root(), "receiptToggle");
        ASSERT_EQ(receipt.size(), 1);
        h.click(receipt.front());
        EXPECT_EQ(shownItems(h.root(), "dataSheetLink").size(), 1);
        // Each of the two sends that carried hints has its own link; both open the same chips.
        const QList<QQuickItem*> toggles = shownItems(h.root(), "hintsToggle");
        ASSERT_EQ(toggles.size(), 2);
        EXPECT_EQ(shownTexts(h.root(), "hintsToggle"), (QStringList { "Show", "Show" }));
        EXPECT_TRUE(shownItems(h.root(), "hintChip").isEmpty());
        h.click(toggles.front());
        EXPECT_EQ(shownTexts(h.root(), "hintsToggle"), (QStringList { "Hide", "Hide" }));

        QStringList terms;
        QList<bool> blocked;
        for (QQuickItem* chip : shownItems(h.root(), "hintChip")) {
            terms << chip->property("term").toString();
            blocked << chip->property("blocked").toBool();
        }
        EXPECT_EQ(terms, (QStringList { "Beta", "Zed", "alpha" }));
        EXPECT_EQ(blocked, (QList<bool> { false, true, false }));
        save(h, "hint-chips-" + AppearanceModes::rawValue(mode));

        // Unblocking takes every case of the term away; blocking adds the term as shown.
        QQuickItem* zed = shownItems(h.root(), "hintChip").at(1);
        h.click(zed);
        EXPECT_EQ(ContextHintsStore::blocked(), QStringList());
        EXPECT_FALSE(zed->property("blocked").toBool());
        QQuickItem* beta = shownItems(h.root(), "hintChip").at(0);
        h.click(beta);
        EXPECT_EQ(ContextHintsStore::blocked(), QStringList { "Beta" });
        EXPECT_TRUE(beta->property("blocked").toBool());
        h.click(beta);
        h.click(zed);
        EXPECT_EQ(ContextHintsStore::blocked(), QStringList { "Zed" });
        model->toggleExpanded("hints");
        expectNoWarnings();
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace lumavert
