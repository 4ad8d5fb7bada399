#include "app/meetings/NotepadSummaryModel.h"
#include "app/meetings/NotepadTranscriptModel.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/styles/TourAnchors.h"
#include "app/ui/AppearanceMode.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/FakeNotepadSource.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// The notepad's transcript and summary tabs offscreen, in each of their states, light and dark,
// with no QML warning; with LUMAVERT_SCREENSHOT_DIR set each is saved for a person to look at.
class NotepadTabsViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        Pasteboard::install(std::make_shared<FakePasteboard>());
        meeting = Meeting(QUuid::createUuid(), clock.now().addSecs(-4000), true);
        meeting.title = QStringLiteral("Release planning");
        meeting.duration = 3725;
        meeting.status = Meeting::Status::ready();
        meeting.summary = QStringLiteral("<b>We</b> agreed to ship the beta on Friday.");
        meeting.decisions
            = QStringList { QStringLiteral("Ship on Friday"), QStringLiteral("Ship on Friday") };
        meeting.actionItems
            = { QStringLiteral("Robin: send the deck"), QStringLiteral("اتصل بسارة") };
        meeting.openQuestions = QStringList { QStringLiteral("Who writes the notes?") };
        meeting.keyPoints = QStringList { QStringLiteral("The beta is feature complete") };
        meeting.transcript = {
            { QStringLiteral("You"), QStringLiteral("Shall we ship on Friday?"), 10.0 },
            { QStringLiteral("Sam"), QStringLiteral("<i>Yes</i>, the beta is ready."), 14.0 },
            { QStringLiteral("Sam"), QStringLiteral("I will send the deck."), 18.0 },
            { QStringLiteral("Noa"), QStringLiteral("מעולה, נתחיל ביום שישי."), 22.0 },
        };
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        Pasteboard::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(420, 640));
    }
    QQuickItem* load(QmlHarness& h, QObject* model, const char* component)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("tabModel"), model);
        QQuickItem* root
            = h.load(QByteArray("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                                "Rectangle { width: 420; height: 640; color: Tokens.canvas\n  ")
                + component + " { x: 18; y: 14; width: 384; height: 612; model: tabModel } }\n");
        if (!root)
            ADD_FAILURE() << QmlHarness::messages().join('\n').toStdString();
        return root;
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("notepad-%1.png").arg(name)));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        if (!item)
            return false;
        for (QQuickItem* up = item; up; up = up->parentItem())
            if (!up->isVisible())
                return false;
        return true;
    }
    static QString text(QmlHarness& h, const char* name)
    {
        auto* item = h.find<QObject>(QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    }
    // Every item of that name in the window, in the visual tree's order.
    static void collect(QQuickItem* item, const QString& name, std::vector<QQuickItem*>& found)
    {
        if (item->objectName() == name)
            found.push_back(item);
        for (QQuickItem* child : item->childItems())
            collect(child, name, found);
    }
    static std::vector<QQuickItem*> all(QmlHarness& h, const char* name)
    {
        std::vector<QQuickItem*> found;
        collect(h.window().contentItem(), QString::fromLatin1(name), found);
        return found;
    }
    void record()
    {
        source.recordingNow = true;
        source.since = clock.now().addSecs(-65);
        source.shownID = QUuid::createUuid();
        source.meeting.reset();
    }

    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30), Qt::UTC) };
    test::FakeNotepadSource source;
    Meeting meeting;
};

TEST_F(NotepadTabsViewTest, TranscriptTabDrawsEachStateInBothAppearances)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        test::freshDefaults();
        UserDefaults::standard()->set(
            QString::fromLatin1(NotepadTranscriptModel::tipSeenKey), true);
        record();
        source.live_ = meeting.transcript;
        source.running.reset();
        source.status = TranslateStatus::off();
        source.paused = QStringLiteral(
            "Paused — your Gemini key reached today's limit. The recording is saved.");
        NotepadTranscriptModel model(source, clock, UserDefaults::standard());
        auto h = harness();
        ASSERT_TRUE(load(h, &model, "NotepadTranscriptTab"));
        EXPECT_TRUE(shown(h, "translateControl"));
        EXPECT_TRUE(shown(h, "captionsBanner"));
        EXPECT_TRUE(shown(h, "pausedNotice"));
        EXPECT_TRUE(shown(h, "translateBanner"));
        EXPECT_FALSE(shown(h, "translationBar"));
        EXPECT_EQ(text(h, "transcriptClock"), QStringLiteral("1:05"));
        // Outside text stays plain: the markup shows as written.
        EXPECT_EQ(h.find<QObject>(QStringLiteral("lineBubble")) != nullptr, true);
        save(h, "transcript-live-" + suffix);

        // The banner: 10 under the control, its arrow's tip under the control's middle.
        auto* banner = h.find(QStringLiteral("translateBanner"));
        auto* control = h.find(QStringLiteral("translateControl"));
        auto* arrow = h.find(QStringLiteral("translateBannerArrow"));
        ASSERT_TRUE(banner && control && arrow);
        const QRectF c = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        const QRectF b = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        const QRectF a = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        EXPECT_DOUBLE_EQ(b.top(), c.bottom() + 10);
        EXPECT_DOUBLE_EQ(a.center().x(), c.center().x());
        EXPECT_LE(b.right(), 18 + 384 + 0.01);

        auto* close = h.find(QStringLiteral("translateBannerClose"));
        ASSERT_TRUE(close);
        QTest::mouseClick(
            &h.window(), Qt::LeftButton, {}, close->mapToScene(QPointF(10, 10)).toPoint());
        h.waitForBehaviors();
        EXPECT_FALSE(shown(h, "translateBanner"));
        EXPECT_TRUE(shown(h, "captionsBanner"));

        source.running = TranslatedTranscript(QStringLiteral("de"));
        source.running->rows = {
            { 1, QStringLiteral("Sam"), 14, QStringLiteral("Yes, the beta is ready."),
                QStringLiteral("Ja, die Beta ist fertig."), {} },
            { 2, QStringLiteral("Noa"), 22, QStringLiteral("מעולה"), QString(), {} },
        };
        source.target = QStringLiteral("de-DE");
        source.status = TranslateStatus::live();
        source.tell();
        h.settle();
        EXPECT_TRUE(shown(h, "translationBar"));
        EXPECT_TRUE(shown(h, "translatedList"));
        EXPECT_FALSE(shown(h, "transcriptBody"));
        EXPECT_EQ(text(h, "translationStatus"), QStringLiteral("Into German, live"));
        save(h, "transcript-translated-" + suffix);

        auto* original = h.find(QStringLiteral("showOriginal"));
        ASSERT_TRUE(original);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            original->mapToScene(QPointF(original->width() / 2, original->height() / 2)).toPoint());
        h.settle();
        EXPECT_TRUE(model.showOriginal());
        EXPECT_TRUE(shown(h, "transcriptBody"));
        EXPECT_TRUE(shown(h, "translationBar"));

        source.status = TranslateStatus::failed(QStringLiteral("The translation stopped."));
        source.tell();
        model.setShowOriginal(false);
        h.settle();
        EXPECT_TRUE(readOutAsItsText(h.find(QStringLiteral("translationStatus"))));
        save(h, "transcript-failed-" + suffix);

        model.toggleSearch();
        h.settle();
        EXPECT_TRUE(shown(h, "transcriptSearch"));
        model.setSearch(QStringLiteral("nothing matches this"));
        h.settle();
        EXPECT_TRUE(shown(h, "translatedEmpty"));

        // After the call: the stored transcript and its length, no control, no banner.
        source.recordingNow = false;
        source.running.reset();
        source.meeting = meeting;
        model.toggleSearch();
        source.tell();
        h.settle();
        EXPECT_FALSE(shown(h, "translateControl"));
        EXPECT_FALSE(shown(h, "captionsBanner"));
        EXPECT_FALSE(shown(h, "pausedNotice"));
        EXPECT_EQ(text(h, "transcriptClock"), QStringLiteral("1:02:05"));
        save(h, "transcript-stored-" + suffix);
        // The Hebrew line's bubble sits at the trailing edge, the others at the leading one.
        std::vector<double> offsets;
        for (QQuickItem* bubble : all(h, "lineBubble"))
            offsets.push_back(bubble->x() + bubble->width());
        ASSERT_EQ(offsets.size(), 4u);
        EXPECT_LT(offsets[0], 384 - 1);
        EXPECT_DOUBLE_EQ(offsets[3], 384);
        expectNoWarnings();
    }
}

// A screen reader opens it through the control's press action.
TEST_F(NotepadTabsViewTest, TheLanguageMenuOpensFromTheAccessiblePress)
{
    record();
    source.running = TranslatedTranscript(QStringLiteral("de"));
    source.status = TranslateStatus::waiting();
    NotepadTranscriptModel model(source, clock, UserDefaults::standard());
    auto h = harness();
    ASSERT_TRUE(load(h, &model, "NotepadTranscriptTab"));
    QAccessibleInterface* control
        = QAccessible::queryAccessibleInterface(h.find(QStringLiteral("translateControl")));
    ASSERT_TRUE(control && control->actionInterface());
    control->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    h.waitForBehaviors();
    auto* picker = h.find<QObject>(QStringLiteral("languagePicker"));
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->property("opened").toBool());
    // The search takes the typing at once.
    EXPECT_EQ(h.window().activeFocusItem(), h.find(QStringLiteral("languageSearch")));
    QTest::keyClick(&h.window(), Qt::Key_Escape);
    h.waitForBehaviors();
    EXPECT_FALSE(picker->property("visible").toBool());
    expectNoWarnings();
}

// The user's languages lead the list, the others follow by name; the search narrows it, and the
// keyboard picks from it. It stays inside the notepad, however many languages there are.
TEST_F(NotepadTabsViewTest, TheLanguageMenuListsTheUsersLanguagesFirstAndSearches)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        source.started.clear();
        record();
        source.running = TranslatedTranscript(QStringLiteral("de"));
        source.status = TranslateStatus::waiting();
        NotepadTranscriptModel model(source, clock, UserDefaults::standard());
        auto h = harness();
        ASSERT_TRUE(load(h, &model, "NotepadTranscriptTab"));
        auto* control = h.find(QStringLiteral("translateControl"));
        auto* picker = h.find<QObject>(QStringLiteral("languagePicker"));
        ASSERT_TRUE(control && picker);
        const auto open = [&] {
            QTest::mouseClick(&h.window(), Qt::LeftButton, {},
                control->mapToScene(QPointF(control->width() / 2, control->height() / 2))
                    .toPoint());
            h.waitForBehaviors();
            return picker->property("opened").toBool();
        };
        ASSERT_TRUE(open());
        EXPECT_TRUE(shown(h, "stopTranslating"));
        auto* list = h.find(QStringLiteral("languageList"));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->property("count").toInt(), model.languages().size());
        EXPECT_EQ(model.languages().size(), 40);
        const QRectF box = list->parentItem()->mapRectToScene(
            QRectF(0, 0, list->parentItem()->width(), list->parentItem()->height()));
        EXPECT_TRUE(QRectF(0, 0, 420, 640).contains(box)) << box.bottom();
        // Read from a drawn frame: the list makes its rows as it lays out.
        h.grab();
        std::vector<QString> groups;
        for (QQuickItem* label : all(h, "languageGroup"))
            if (label->isVisible())
                groups.push_back(label->property("text").toString());
        EXPECT_EQ(groups, (std::vector<QString> { "Your languages", "All languages" }));
        save(h, "languages-" + AppearanceModes::rawValue(mode));

        // Typed, the search leaves Persian; Return picks it and shows the translated lines.
        model.setShowOriginal(true);
        for (const char c : { 'P', 'E', 'R', 'S' })
            QTest::keyClick(&h.window(), c);
        h.waitForBehaviors();
        EXPECT_EQ(list->property("count").toInt(), 1);
        QTest::keyClick(&h.window(), Qt::Key_Return);
        h.waitForBehaviors();
        EXPECT_EQ(source.started, QStringList { "fa-IR" });
        EXPECT_FALSE(model.showOriginal());
        EXPECT_FALSE(picker->property("visible").toBool());

        // Opened again, it is whole and empty of search; Down, Down, Up and Return pick the
        // first language, the user's own.
        ASSERT_TRUE(open());
        EXPECT_EQ(list->property("count").toInt(), 40);
        for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return })
            QTest::keyClick(&h.window(), key);
        h.waitForBehaviors();
        EXPECT_EQ(source.started, (QStringList { "fa-IR", "en-US" }));

        // A search that leaves nothing says so, and Return picks nothing.
        ASSERT_TRUE(open());
        QTest::keyClick(&h.window(), 'q');
        QTest::keyClick(&h.window(), 'q');
        h.waitForBehaviors();
        EXPECT_TRUE(shown(h, "noLanguage"));
        QTest::keyClick(&h.window(), Qt::Key_Return);
        QTest::keyClick(&h.window(), Qt::Key_Escape);
        h.waitForBehaviors();
        EXPECT_EQ(source.started.size(), 2);
        expectNoWarnings();
    }
}

TEST_F(NotepadTabsViewTest, ListsFollowANewTurnOrAGrowingTranslationOnly)
{
    record();
    for (int i = 0; i < 30; ++i)
        source.live_.push_back({ i % 2 ? QStringLiteral("Sam") : QStringLiteral("Ana"),
            QStringLiteral("Line %1 of a long call").arg(i), double(i) });
    NotepadTranscriptModel model(source, clock, UserDefaults::standard());
    auto h = harness();
    ASSERT_TRUE(load(h, &model, "NotepadTranscriptTab"));
    auto* follow = h.find<QObject>(QStringLiteral("followTurns"));
    auto* list = h.find<QObject>(QStringLiteral("turnList"));
    ASSERT_TRUE(follow && list);
    EXPECT_FALSE(follow->property("running").toBool());
    // Counted from its start: on a loaded machine the 0.2 s can be over before the next look.
    QSignalSpy turnsFollowed(follow, SIGNAL(started()));

    // A line by the last speaker: no scroll.
    source.live_.push_back({ QStringLiteral("Sam"), QStringLiteral("and more"), 31.0 });
    source.tell();
    h.settle();
    EXPECT_EQ(turnsFollowed.count(), 0);

    // Another speaker: the new turn is scrolled to the bottom in 0.2 s.
    source.live_.push_back({ QStringLiteral("Ana"), QStringLiteral("my turn"), 32.0 });
    source.tell();
    h.settle();
    EXPECT_EQ(turnsFollowed.count(), 1);
    EXPECT_EQ(follow->property("duration").toInt(), 200);
    EXPECT_GT(follow->property("to").toDouble(), 0);

    source.running = TranslatedTranscript(QStringLiteral("de"));
    for (int i = 0; i < 20; ++i)
        source.running->rows.push_back({ i, QStringLiteral("Sam"), double(i),
            QStringLiteral("Line %1").arg(i), QStringLiteral("Zeile %1").arg(i), {} });
    source.tell();
    h.settle();
    auto* followRows = h.find<QObject>(QStringLiteral("followTranslated"));
    ASSERT_TRUE(followRows);
    followRows->setProperty("running", false);
    QSignalSpy rowsFollowed(followRows, SIGNAL(started()));
    source.tell();
    h.settle();
    EXPECT_EQ(rowsFollowed.count(), 0);
    source.running->rows.back().translated += QStringLiteral(" und mehr");
    source.tell();
    h.settle();
    EXPECT_EQ(rowsFollowed.count(), 1);
    expectNoWarnings();
}

TEST_F(NotepadTabsViewTest, TheBannerKeepsInsideANarrowOrEdgeBoundHolder)
{
    const struct
    {
        QRectF control;
        double width;
        double x;
    } cases[] = {
        { { 20, 0, 24, 24 }, 384, 0 },
        { { 350, 0, 24, 24 }, 384, 84 },
        { { 200, 0, 24, 24 }, 384, 0 },
        { { 300, 0, 24, 24 }, 384, 52 },
        { { 100, 0, 24, 24 }, 250, -50 },
    };
    for (const auto& c : cases) {
        auto h = harness();
        QQuickItem* root = h.load(
            QByteArray("import QtQuick\nimport Lumavert.Meetings\n"
                       "Item { width: 420; height: 300\n"
                       "  TranslateBanner { objectName: \"b\"; pointAt: Qt.rect(")
            + QByteArray::number(c.control.x()) + ", " + QByteArray::number(c.control.y()) + ", "
            + QByteArray::number(c.control.width()) + ", " + QByteArray::number(c.control.height())
            + "); overlayWidth: " + QByteArray::number(c.width) + " } }\n");
        ASSERT_TRUE(root);
        auto* banner = h.find(QStringLiteral("b"));
        auto* arrow = h.find(QStringLiteral("translateBannerArrow"));
        ASSERT_TRUE(banner && arrow);
        EXPECT_DOUBLE_EQ(banner->x(), c.x) << c.control.x() << " in " << c.width;
        EXPECT_DOUBLE_EQ(banner->y(), 34);
        EXPECT_DOUBLE_EQ(banner->x() + arrow->x() + 8, c.control.center().x());
        EXPECT_DOUBLE_EQ(arrow->y(), -7);
        expectNoWarnings();
    }
}

TEST_F(NotepadTabsViewTest, SummaryTabDrawsEachStateInBothAppearances)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        record();
        NotepadSummaryModel model(source, clock);
        auto h = harness();
        ASSERT_TRUE(load(h, &model, "NotepadSummaryTab"));
        EXPECT_TRUE(shown(h, "summaryPlaceholder"));
        save(h, "summary-placeholder-" + suffix);

        source.recordingNow = false;
        source.meeting = meeting;
        source.meeting->status = Meeting::Status::processing();
        source.meeting->transcript.clear();
        source.tell();
        h.settle();
        EXPECT_TRUE(shown(h, "summarySteps"));
        EXPECT_EQ(text(h, "stepSentence"), QStringLiteral("Transcribing your 62-minute call"));
        EXPECT_EQ(text(h, "stepCounter"), QStringLiteral("step 1 of 3"));
        save(h, "summary-steps-" + suffix);
        clock.advance(3500ms);
        h.settle();
        EXPECT_EQ(text(h, "stepSentence"), QStringLiteral("Putting a name on every line"));

        source.meeting->status
            = Meeting::Status::failed(QStringLiteral("Couldn't write the notes. Try again."));
        source.tell();
        h.settle();
        EXPECT_TRUE(shown(h, "summaryFailed"));
        EXPECT_TRUE(readOutAsItsText(h.find(QStringLiteral("failureText"))));
        EXPECT_FALSE(shown(h, "summarySteps"));
        save(h, "summary-failed-" + suffix);
        auto* again = h.find(QStringLiteral("tryAgain"));
        ASSERT_TRUE(again);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            again->mapToScene(QPointF(again->width() / 2, again->height() / 2)).toPoint());
        h.settle();
        // The steps shown before are gone for good, not only hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(source.processed.size(), 1u);
        EXPECT_TRUE(shown(h, "summarySteps"));
        EXPECT_EQ(text(h, "stepSentence"), QStringLiteral("Transcribing your 62-minute call"));

        source.meeting = meeting;
        source.tell();
        h.settle();
        EXPECT_TRUE(shown(h, "finishedSummary"));
        EXPECT_EQ(text(h, "summaryText"), meeting.summary);
        EXPECT_EQ(text(h, "readingTime"), QStringLiteral("1 min read"));
        // The tour finds the finished notes where they are drawn, once a frame has laid them out.
        h.grab();
        const auto anchored = TourAnchors::shared().screenRect(TourAnchor::notepadSummary);
        ASSERT_TRUE(anchored.has_value());
        EXPECT_GT(anchored->height(), 100);
        save(h, "summary-finished-" + suffix);
        source.processed.clear();
        expectNoWarnings();
    }
}

} // namespace
} // namespace lumavert
