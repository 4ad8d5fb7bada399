#include "app/shell/ShellModule.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/KeyedListModel.h"
#include "platform/LanguageIdentifier.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/transcribe/PageRead.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/OffScreenClocks.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Kind = Meeting::Kind;

class AlwaysOffer final : public TranscribeOpenerOffer
{
public:
    bool shouldOfferDefault() override { return true; }
    QCoro::Task<void> makeVoiceNoteDefault() override { co_return; }
};

// The Transcribe page offscreen in both appearances, empty and with a row in every state,
// failing on any QML warning; with LUMAVERT_SCREENSHOT_DIR set each state is saved.
class TranscribePageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        actions = std::make_unique<test::FakePageActions>(store);
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
    }

    Meeting seed(const QString& title, Kind kind, int minutesAgo,
        const std::function<void(Meeting&)>& change = {})
    {
        Meeting meeting(QUuid::createUuid(), clock.now().addSecs(-60 * minutesAgo), false);
        meeting.title = title;
        meeting.setKind(kind);
        meeting.status = Meeting::Status::ready();
        meeting.duration = 84;
        if (change)
            change(meeting);
        EXPECT_TRUE(store->save(meeting).has_value());
        return meeting;
    }
    void seedEveryState()
    {
        const Meeting film = seed("Launch video", Kind::recording, 1, [](Meeting& m) {
            m.status = Meeting::Status::processing();
            m.hasVideo = true;
        });
        store->saveWaveform({ 0.2f, 0.5f, 0.9f, 0.4f, 0.7f, 0.3f, 0.6f, 0.8f }, film.id);
        queue.setStage(film.id, ImportQueue::Stage::transcribing(1, 5));
        const Meeting voice = seed("", Kind::voiceMessage, 2,
            [](Meeting& m) { m.status = Meeting::Status::processing(); });
        queue.setStage(voice.id, ImportQueue::Stage::transcribing(1, 3));
        seed("Note from Sam", Kind::voiceMessage, 3, [](Meeting& m) {
            m.spokenLanguage = QStringLiteral("pt-BR");
            m.summary = QStringLiteral("Not shown for a voice message");
            m.transcript = { { QStringLiteral("Sam"),
                QStringLiteral("Oi! Can you pick me up at the station at six?"), 0.0 } };
        });
        seed("Interview notes", Kind::transcript, 4, [](Meeting& m) {
            m.summary = QStringLiteral("Hiring plan for the spring, two roles.");
        });
        seed("رسالة", Kind::voiceMessage, 5, [](Meeting& m) {
            m.transcript
                = { { QStringLiteral("A"), QStringLiteral("مرحبا، كيف حالك اليوم؟"), 0.0 } };
        });
        seed("Broken file", Kind::recording, 6,
            [](Meeting& m) { m.status = Meeting::Status::failed(QStringLiteral("Unreadable")); });
    }
    std::unique_ptr<TranscribePageModel> page(bool offer = false)
    {
        TranscribePageModel::Services services;
        services.store = store;
        services.actions = actions.get();
        services.imports = &queue;
        services.navigator = &navigator;
        services.clock = &clock;
        services.opener = offer ? &opener : nullptr;
        services.detail.defaults = UserDefaults::standard();
        auto model = std::make_unique<TranscribePageModel>(std::move(services));
        EXPECT_TRUE(test::readToTheEnd(*model));
        return model;
    }
    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) {
                ShellModule::prepare(engine);
                TranscribeModule::prepare(engine);
            },
            QSize(900, 1100));
    }
    static QQuickItem* load(QmlHarness& h, QObject* model)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("viewModel"), model);
        return h.load("import QtQuick\nimport Lumavert.Transcribe\n"
                      "TranscribePage { width: 900; height: 1100; model: viewModel }\n");
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("transcribe-%1.png").arg(name)));
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    static QString text(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    static QList<QQuickItem*> rows(QmlHarness& h)
    {
        QList<QQuickItem*> found;
        const auto walk = [&found](auto&& self, QQuickItem* item) -> void {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QLatin1String("transcriptionRow") && child->isVisible())
                    found << child;
                self(self, child);
            }
        };
        walk(walk, h.window().contentItem());
        return found;
    }
    static QQuickItem* child(QQuickItem* root, const char* name)
    {
        for (QQuickItem* item : root->childItems()) {
            if (item->objectName() == QLatin1String(name))
                return item;
            if (QQuickItem* deeper = child(item, name))
                return deeper;
        }
        return nullptr;
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30)) };
    std::shared_ptr<MeetingStore> store;
    std::unique_ptr<test::FakePageActions> actions;
    RecordingImportQueue queue { clock };
    TranscribeNavigator navigator;
    AlwaysOffer opener;
};

TEST_F(TranscribePageViewTest, EmptyPageShowsTheDropCardAndTheIntroTextOnly)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto model = page(true);
        auto h = harness();
        ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
        EXPECT_TRUE(shown(h, "dropCard"));
        EXPECT_EQ(text(h, "dropTitle"), "Drop a voice message, recording or video here");
        EXPECT_TRUE(shown(h, "noItems"));
        EXPECT_TRUE(shown(h, "openerOffer"));
        EXPECT_FALSE(shown(h, "toolbar"));
        EXPECT_FALSE(shown(h, "askPill"));
        EXPECT_TRUE(rows(h).isEmpty());
        save(h, "empty-" + AppearanceModes::rawValue(mode));

        // A drag over the page turns the card to its targeted form.
        h.find("dropCard")->setProperty("targeted", true);
        h.settle();
        EXPECT_EQ(text(h, "dropTitle"), "Drop to transcribe");
        save(h, "targeted-" + AppearanceModes::rawValue(mode));
        expectNoWarnings();
    }
}

TEST_F(TranscribePageViewTest, RowsShowProgressExcerptAndFailureInBothAppearances)
{
    seedEveryState();
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto model = page();
        auto h = harness();
        ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
        EXPECT_TRUE(shown(h, "toolbar"));
        EXPECT_TRUE(shown(h, "askPill"));
        EXPECT_FALSE(shown(h, "noItems"));
        const QList<QQuickItem*> shownRows = rows(h);
        ASSERT_EQ(shownRows.size(), 6);
        std::map<QString, QQuickItem*> byTitle;
        for (QQuickItem* row : shownRows)
            byTitle[row->property("title").toString()] = row;

        QQuickItem* film = byTitle.at("Launch video");
        EXPECT_TRUE(child(film, "rowWaveform")->isVisible());
        EXPECT_FALSE(child(film, "rowSpinner")->isVisible());
        EXPECT_EQ(child(film, "progressText")->property("text").toString(), "Transcribing…");

        QQuickItem* voice = byTitle.at("Voice message");
        EXPECT_TRUE(child(voice, "rowSpinner")->isVisible());
        EXPECT_EQ(
            child(voice, "progressText")->property("text").toString(), "Transcribing part 2 of 3…");

        QQuickItem* sam = byTitle.at("Note from Sam");
        EXPECT_FALSE(child(sam, "progressLine")->isVisible());
        EXPECT_EQ(child(sam, "rowExcerpt")->property("text").toString(),
            "Oi! Can you pick me up at the station at six?");
        EXPECT_TRUE(child(sam, "rowDetails")->property("text").toString().endsWith("Portuguese"));

        QQuickItem* arabic = byTitle.at("رسالة");
        EXPECT_EQ(child(arabic, "rowExcerpt")->property("horizontalAlignment").toInt(),
            int(Qt::AlignRight));

        QQuickItem* broken = byTitle.at("Broken file");
        EXPECT_TRUE(child(broken, "tryAgain")->isVisible());
        EXPECT_FALSE(child(broken, "rowExcerpt")->isVisible());
        EXPECT_TRUE(child(broken, "chevron")->isVisible());
        EXPECT_FALSE(child(broken, "checkCircle")->isVisible());
        save(h, "rows-" + AppearanceModes::rawValue(mode));

        // Selection mode: check circles lead, chevrons go, the bar counts.
        model->toggleSelecting();
        model->activate(model->rowModel().rows().at(2).key);
        h.settle();
        EXPECT_TRUE(shown(h, "selectionBar"));
        EXPECT_EQ(text(h, "selectedCount"), "1 selected");
        EXPECT_TRUE(child(broken, "checkCircle")->isVisible());
        EXPECT_FALSE(child(broken, "chevron")->isVisible());
        EXPECT_TRUE(child(sam, "rowHighlight")->isVisible());
        save(h, "selecting-" + AppearanceModes::rawValue(mode));

        // A search that finds nothing quotes itself.
        model->toggleSelecting();
        model->setSearch(QStringLiteral("zeppelin"));
        h.settle();
        EXPECT_EQ(h.find("transcriptionList")->property("count").toInt(), 0);
        EXPECT_TRUE(shown(h, "emptyList"));
        save(h, "no-match-" + AppearanceModes::rawValue(mode));
        expectNoWarnings();
    }
}

// A row's spinner that stops while the window is away fades out on a clock that ends without a
// drawn frame: no animation ticks on for what is not seen.
TEST_F(TranscribePageViewTest, ASpinnerStoppedInAHiddenWindowLeavesNoAnimationRunning)
{
    seedEveryState();
    auto model = page();
    auto h = harness();
    ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
    QQuickItem* spinner = nullptr;
    for (QQuickItem* row : rows(h)) {
        if (row->property("title").toString() == "Voice message")
            spinner = child(row, "rowSpinner");
    }
    ASSERT_TRUE(spinner);
    ASSERT_TRUE(spinner->isVisible());
    h.window().hide();
    spinner->setVisible(false);
    // The page's intro story plays to its end on timers of its own.
    const auto animating
        = [&] { return test::runningClocks(h.window()).find("Anim") != std::string::npos; };
    test::spinUntil([&] { return !animating(); }, 2000);
    EXPECT_FALSE(animating()) << test::runningClocks(h.window());
}

TEST_F(TranscribePageViewTest, AnOpenItemShowsItsDetailWithTheTranscribeBackTitle)
{
    const Meeting doc = seed("Interview notes", Kind::transcript, 4,
        [](Meeting& m) { m.summary = QStringLiteral("Hiring plan for the spring."); });
    auto model = page();
    auto h = harness();
    ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
    navigator.open(doc.id);
    h.settle();
    EXPECT_TRUE(shown(h, "meetingDetail"));
    EXPECT_FALSE(shown(h, "listPage"));
    EXPECT_EQ(text(h, "backTitle"), "Transcribe");
    save(h, "detail");
    navigator.open(std::nullopt);
    h.settle();
    EXPECT_TRUE(shown(h, "listPage"));
    expectNoWarnings();
}

// An import that finishes on the open page: while its waveform sweeps neither tabs nor speakers
// show; at 1.5 s the tabs fade in; at 2.6 s the speaker line does. With reduce motion both are
// there at once, fully drawn (shown with the naming card there).
TEST_F(TranscribePageViewTest, AnImportFinishingOnScreenFadesInItsTabsThenItsSpeakers)
{
    struct Case
    {
        const char* name;
        AppearanceMode mode;
        bool reduceMotion;
    };
    for (const Case& c : { Case { "light", AppearanceMode::light, false },
             Case { "dark", AppearanceMode::dark, false },
             Case { "reduce-motion", AppearanceMode::light, true } }) {
        SCOPED_TRACE(c.name);
        sharedStore().setAppearance(c.mode);
        AppearanceFacts facts;
        facts.reduceMotion = c.reduceMotion;
        fakeDesktop().setFacts(facts);
        // Named speakers get the speaker line; generic ones the naming card.
        const QString first = c.reduceMotion ? QStringLiteral("Speaker 1") : QStringLiteral("Ana");
        const QString second = c.reduceMotion ? QStringLiteral("Speaker 2") : QStringLiteral("Ben");
        const Meeting film = seed("Launch video", Kind::recording, 1, [&](Meeting& m) {
            m.status = Meeting::Status::processing();
            m.summary = QStringLiteral("The launch moves to May; Ben writes the notes.");
            m.transcript = { { first, QStringLiteral("Shall we move it?"), 0.0 },
                { second, QStringLiteral("May works for me."), 4.0 } };
        });
        store->saveWaveform({ 0.2f, 0.5f, 0.9f, 0.4f, 0.7f, 0.3f, 0.6f, 0.8f }, film.id);
        queue.setStage(film.id, ImportQueue::Stage::transcribing(4, 5));
        auto model = page();
        auto h = harness();
        ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
        navigator.open(film.id);
        h.settle();
        ASSERT_TRUE(shown(h, "meetingDetail"));
        EXPECT_TRUE(shown(h, "stageSlot"));
        EXPECT_FALSE(shown(h, "tabs"));

        store->update(film.id, [](Meeting& m) { m.status = Meeting::Status::ready(); });
        queue.setStage(film.id, std::nullopt);
        model->meetingChanged(film.id);
        h.settle();
        QQuickItem* tabs = h.find("tabs");
        QQuickItem* speakers = h.find(c.reduceMotion ? "namesCard" : "speakersLine");
        ASSERT_TRUE(tabs && speakers);
        QQuickItem* overview = h.find("overviewSection");
        ASSERT_TRUE(overview);
        if (c.reduceMotion) {
            EXPECT_TRUE(tabs->isVisible());
            EXPECT_TRUE(speakers->isVisible());
            EXPECT_EQ(tabs->opacity(), 1.0);
            EXPECT_EQ(speakers->opacity(), 1.0);
            EXPECT_EQ(overview->opacity(), 1.0);
            save(h, QStringLiteral("finished-at-once"));
            expectNoWarnings();
            store->remove(film.id);
            continue;
        }
        EXPECT_TRUE(shown(h, "stageSlot"));
        EXPECT_FALSE(tabs->isVisible());
        EXPECT_FALSE(speakers->isVisible());
        save(h, QStringLiteral("finish-sweep-") + c.name);

        clock.advance(TranscribePageModel::finishSweep);
        h.settle();
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_LT(tabs->opacity(), 1.0);
        EXPECT_FALSE(speakers->isVisible());
        // The notes come in after the tabs, section by section.
        EXPECT_EQ(overview->opacity(), 0.0);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_EQ(tabs->opacity(), 1.0);
        EXPECT_TRUE(test::spinUntil([&] { return overview->opacity() == 1.0; }, 10000));
        save(h, QStringLiteral("finish-tabs-") + c.name);

        clock.advance(TranscribePageModel::namesArrival - TranscribePageModel::finishSweep);
        h.settle();
        EXPECT_TRUE(speakers->isVisible());
        EXPECT_LT(speakers->opacity(), 1.0);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_EQ(speakers->opacity(), 1.0);
        save(h, QStringLiteral("finish-speakers-") + c.name);
        expectNoWarnings();
        store->remove(film.id);
    }
    fakeDesktop().setFacts(AppearanceFacts());
}

} // namespace
} // namespace lumavert
