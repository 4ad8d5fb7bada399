#include "app/meetings/GuidedMeetingTour.h"
#include "app/meetings/MeetingPageTexts.h"
#include "app/meetings/MeetingSetupCard.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/TourTiming.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/styles/TourAnchors.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/KeyedListModel.h"
#include "platform/fake/FakeAccessibilitySwitch.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::readyMeeting;

// The Meetings page's library with chips, folders, the setup card and the tour's call and ring,
// offscreen in both appearances and failing on any QML warning; with LUMAVERT_SCREENSHOT_DIR
// set each state is saved for a person to look at.
class MeetingLibraryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    void seedLibrary()
    {
        const QDateTime now = clock.now();
        Meeting a = readyMeeting(QStringLiteral("Weekly sync"), now.addDays(-1));
        a.calendarTitle = QStringLiteral("Weekly sync");
        a.folder = QStringLiteral("Clients");
        store->save(a);
        Meeting b = readyMeeting(QStringLiteral("Weekly sync, before"), now.addDays(-8));
        b.calendarTitle = QStringLiteral("weekly sync ");
        store->save(b);
        Meeting c = readyMeeting(QStringLiteral("Hiring loop"), now.addDays(-3));
        c.folder = QStringLiteral("Hiring");
        store->save(c);
        firstId = a.id.toString(QUuid::WithoutBraces);
    }
    std::unique_ptr<MeetingsPageModel> page(std::optional<bool> accessibility)
    {
        MeetingsPageModel::Services services { store, nullptr, nullptr, &clock,
            UserDefaults::standard(), dialogs, QStringLiteral("Robin Vale") };
        services.importsFolder = dir.filePath(QStringLiteral("imports"));
        services.accessibility = std::make_shared<FakeAccessibilitySwitch>(accessibility);
        auto made = std::make_unique<MeetingsPageModel>(std::move(services));
        QSignalSpy read(&made->setupCardModel(), &MeetingSetupCard::trustRead);
        EXPECT_TRUE(read.wait());
        EXPECT_TRUE(test::settle(*made));
        return made;
    }
    static QmlHarness harness(QSize size = QSize(960, 900))
    {
        sharedStore();
        return QmlHarness([](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, size);
    }
    static QQuickItem* load(QmlHarness& h, QObject* model, const char* type)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("viewModel"), model);
        return h.load(QByteArray("import QtQuick\nimport Lumavert.Meetings\n") + type + "\n");
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("meetings-%1.png").arg(name)));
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
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30)) };
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    QString firstId;
};

TEST_F(MeetingLibraryViewTest, ChipsSetupCardEmptyTextsAndFolderSheetDrawWithoutWarnings)
{
    seedLibrary();
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        auto model = page(false);
        auto h = harness();
        ASSERT_TRUE(
            load(h, model.get(), "MeetingsPage { width: 960; height: 900; model: viewModel }"));
        EXPECT_TRUE(shown(h, "chipRow"));
        EXPECT_TRUE(shown(h, "setupCard"));
        // The seeded meetings are finished real calls.
        EXPECT_EQ(text(h, "setupProgress"), "1 of 2");
        EXPECT_TRUE(shown(h, "setupAction"));
        EXPECT_TRUE(shown(h, "searchBox"));
        EXPECT_FALSE(shown(h, "emptyLibrary"));
        EXPECT_FALSE(shown(h, "emptyList"));
        // The tour finds the card of rows, and only while it shows rows.
        const auto card = TourAnchors::shared().screenRect(TourAnchor::meetingsLibrary);
        ASSERT_TRUE(card.has_value());
        EXPECT_EQ(card->height(), 3 * 60);
        save(h, "library-chips-" + suffix);

        model->selectChip(QStringLiteral("folder:Hiring"));
        h.settle();
        EXPECT_EQ(model->rowModel().count(), 1);
        model->setQuery(QStringLiteral("nothing like it"));
        ASSERT_TRUE(test::settle(*model));
        h.settle();
        EXPECT_EQ(model->emptyText(), "No meeting mentions “nothing like it”.");
        // A frame lays the list out again.
        h.grab();
        h.settle();
        EXPECT_TRUE(shown(h, "emptyList"));
        EXPECT_FALSE(TourAnchors::shared().screenRect(TourAnchor::meetingsLibrary).has_value());
        save(h, "library-no-match-" + suffix);
        model->setQuery(QString());

        // The row menu of a meeting in a folder: the other folder to move to, and a way out.
        QObject* menu = h.find<QObject>(QStringLiteral("rowMenu"));
        ASSERT_TRUE(menu);
        model->selectChip(QStringLiteral("all"));
        h.grab();
        h.settle();
        QQuickItem* row = h.find(QStringLiteral("meetingRow"));
        ASSERT_TRUE(row);
        ASSERT_TRUE(QMetaObject::invokeMethod(menu, "openFor", Q_ARG(QVariant, firstId),
            Q_ARG(QVariant, QVariant::fromValue<QObject*>(row))));
        h.settle();
        EXPECT_TRUE(menu->property("visible").toBool());
        EXPECT_EQ(menu->property("targets").toStringList(), (QStringList { "Hiring" }));
        EXPECT_EQ(menu->property("folder").toString(), "Clients");
        save(h, "library-row-menu-" + suffix);
        QMetaObject::invokeMethod(menu, "close");
        h.settle();

        model->startNaming(firstId);
        h.settle();
        auto* sheet = h.find(QStringLiteral("newFolderTitle"));
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        save(h, "library-new-folder-" + suffix);
        model->cancelNaming();
        h.settle();

        model->setupCardModel().hide();
        h.settle();
        EXPECT_FALSE(shown(h, "setupCard"));
        test::freshDefaults();
        expectNoWarnings();
    }
}

TEST_F(MeetingLibraryViewTest, AnEmptyLibraryShowsItsRowAndAnImportMessage)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto model = page(true);
        auto h = harness();
        ASSERT_TRUE(
            load(h, model.get(), "MeetingsPage { width: 960; height: 900; model: viewModel }"));
        EXPECT_TRUE(shown(h, "emptyLibrary"));
        EXPECT_FALSE(shown(h, "searchBox"));
        EXPECT_FALSE(shown(h, "chipRow"));
        EXPECT_EQ(text(h, "setupProgress"), "1 of 2");
        EXPECT_FALSE(shown(h, "setupAction"));

        const QString path = dir.filePath(QStringLiteral("notes.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not,a,granola\nfile,at,all\n");
        file.close();
        dialogs->openAnswer = path;
        model->importGranola();
        ASSERT_TRUE(test::spinUntil([&] { return !model->imported().isEmpty(); }));
        h.settle();
        EXPECT_TRUE(shown(h, "importedLabel"));
        EXPECT_TRUE(shown(h, "emptyLibrary"));
        save(h, "library-empty-" + AppearanceModes::rawValue(mode));
        expectNoWarnings();
    }
}

// The call window's content and the ring, through a tour on fakes.
class NoStage final : public TourStage
{
public:
    void showStage() override { }
    void hideStage() override { }
    void showCall() override { }
    void hideCall() override { }
    std::optional<QRectF> callFrame() const override { return std::nullopt; }
    void placeRing(const std::optional<QRectF>&) override { }
    std::optional<QRectF> anchorRect(TourAnchor) const override { return std::nullopt; }
    std::optional<QRectF> anchorWindow(TourAnchor) const override { return std::nullopt; }
    void showDemoCard(const QString&) override { }
    void hideDemoCard() override { }
    void showNotepad() override { }
    void hideNotepad() override { }
};

class DemoRecorder final : public TourRecorder
{
public:
    bool recordingMeeting() const override { return false; }
    bool demoRunning() const override { return demo; }
    void startDemo(const TourScript&) override { demo = true; }
    void updateDemoCall(const std::optional<CaptionMerger::Line>&,
        const std::vector<CaptionMerger::Line>&, float) override
    {
    }
    void stop() override { demo = false; }
    void endDemo() override { demo = false; }
    bool demoMeetingReady() const override { return !demo; }
    bool demo = false;
};

TEST_F(MeetingLibraryViewTest, TheDemoCallAndRingDrawEachStateInBothLanguages)
{
    for (auto language : { TourScript::Language::english, TourScript::Language::persian }) {
        auto recorder = std::make_shared<DemoRecorder>();
        GuidedMeetingTour tour(
            { &clock, UserDefaults::standard(), std::make_shared<NoStage>(), nullptr, recorder });
        tour.start(language);
        const QString lang = TourScript::rawValue(language);
        auto h = harness(QSize(760, 471));
        ASSERT_TRUE(load(h, &tour, "DemoCallView { width: 760; height: 471; tour: viewModel }"))
            << QmlHarness::messages().join('\n').toStdString();
        EXPECT_EQ(text(h, "callClock"), "0:00");
        QQuickItem* colleague = h.find(QStringLiteral("colleagueTile"));
        ASSERT_TRUE(colleague);
        EXPECT_FALSE(h.findIn(colleague, QStringLiteral("leftWord"))->isVisible());
        EXPECT_EQ(h.findIn(colleague, QStringLiteral("speakingRing"))->opacity(), 0);
        save(h, "tour-call-start-" + lang);

        // Through to the listening step, then 12 s into the call on the clock.
        while (tour.step() != GuidedMeetingTour::Step::listening)
            clock.advance(std::chrono::milliseconds(50));
        clock.advance(std::chrono::seconds(12));
        h.settle();
        EXPECT_EQ(text(h, "callClock"), tour.clockText());
        EXPECT_NE(tour.clockText(), "0:00");
        save(h, "tour-call-listening-" + lang);
        while (!tour.callEnded())
            clock.advance(std::chrono::milliseconds(50));
        clock.advance(std::chrono::seconds(5));
        h.settle();
        EXPECT_TRUE(h.findIn(colleague, QStringLiteral("leftWord"))->isVisible());
        EXPECT_EQ(text(h, "callClock"),
            MeetingPageTexts::clockText(TourTiming::lastLineEnd(tour.script())));
        save(h, "tour-call-ended-" + lang);
        tour.finish(false);
        expectNoWarnings();
    }
    auto h = harness(QSize(140, 60));
    ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Meetings\n"
                       "TourRing { width: 140; height: 60; reduceMotion: true }\n"));
    save(h, "tour-ring");
    expectNoWarnings();
}

// Without a compositor the ring's window is cut to its 6-point edge strips and X paints what
// is left clear there black: every pixel of the strips must be drawn, in either appearance.
TEST_F(MeetingLibraryViewTest, WithoutACompositorTheTourRingFillsItsStripsSoNoBlackShows)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(140, 60));
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Meetings\n"
                           "TourRing { width: 140; height: 60; reduceMotion: true;"
                           " composited: false }\n"));
        // Black stands for what X paints where nothing is drawn.
        h.window().setColor(Qt::black);
        const QImage shot = h.grab().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.size(), QSize(140, 60) * shot.devicePixelRatio());
        int black = 0;
        const int strip = int(6 * shot.devicePixelRatio());
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const bool inStrip = x < strip || y < strip || x >= shot.width() - strip
                    || y >= shot.height() - strip;
                if (inStrip && qGray(shot.pixel(x, y)) < 24)
                    ++black;
            }
        EXPECT_EQ(black, 0);
        expectNoWarnings();
    }
    sharedStore().setAppearance(AppearanceMode::system);
}

} // namespace
} // namespace lumavert
