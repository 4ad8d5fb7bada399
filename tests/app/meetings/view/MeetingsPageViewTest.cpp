#include "app/meetings/MeetingCalendar.h"
#include "app/meetings/MeetingDetailModel.h"
#include "app/meetings/MeetingTodayCard.h"
#include "app/meetings/MeetingsPageModel.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/news/MeetingControlling.h"
#include "app/ui/AppearanceMode.h"
#include "app/ui/GlanceClock.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeCalendarSource.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeFileDialogs.h"
#include "platform/fake/FakePasteboard.h"
#include "tests/app/meetings/MeetingAskFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/support/OffScreenClocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace lumavert {
namespace {

using test::readyMeeting;

// A meeting's audio that plays nothing: it keeps where it was asked to play from and moves its
// line along the starts it was given, as the real player does.
class FakePlayback final : public TranscriptPlayback
{
public:
    bool available() const override { return m_available; }
    bool playing() const override { return !played.empty(); }
    void play(double seconds) override
    {
        played.push_back(seconds);
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), seconds);
        const int line = m_starts.empty() ? -1 : std::max(0, int(after - m_starts.begin()) - 1);
        if (line != m_line) {
            m_line = line;
            emit lineChanged();
        }
    }
    void pause() override { }
    int line() const override { return m_line; }
    void setLineStarts(std::vector<double> starts) override { m_starts = std::move(starts); }
    void setAvailable(bool available)
    {
        m_available = available;
        emit availableChanged();
    }

    std::vector<double> played;

private:
    bool m_available = false;
    int m_line = -1;
    std::vector<double> m_starts;
};

// The order in which the notes' sections rose in: each reports its target's name once.
class RiseLog final : public QObject
{
    Q_OBJECT
public:
    void watch(QObject* rise)
    {
        const QMetaObject* meta = rise->metaObject();
        const QMetaMethod risen = meta->property(meta->indexOfProperty("risen")).notifySignal();
        connect(rise, risen, this, metaObject()->method(metaObject()->indexOfSlot("rose()")));
    }
    QStringList order;

public slots:
    void rose()
    {
        QObject* rise = sender();
        auto* target = rise->property("target").value<QObject*>();
        if (rise->property("risen").toBool() && target)
            order << target->objectName();
    }
};

class FakePlayers final : public TranscriptPlaybackMaker
{
public:
    std::unique_ptr<TranscriptPlayback> make(const QUuid&) override
    {
        auto player = std::make_unique<FakePlayback>();
        last = player.get();
        return player;
    }
    FakePlayback* last = nullptr;
};

// The Meetings page offscreen, list and detail with each tab and the rename sheet, light and
// dark, with no QML warning; with LUMAVERT_SCREENSHOT_DIR set each is saved for a person to
// look at.
class MeetingsPageViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        actions = std::make_unique<test::FakePageActions>(store);
        Pasteboard::install(std::make_shared<FakePasteboard>());
        const QDateTime now = clock.now();
        Meeting plan = readyMeeting(QStringLiteral("Release planning"), now.addSecs(-3600));
        plan.summary = QStringLiteral("<b>We</b> agreed to ship the beta on Friday.");
        store->save(plan);
        planId = plan.id;
        Meeting busy = readyMeeting(QStringLiteral(""), now.addDays(-1));
        busy.status = Meeting::Status::processing();
        store->save(busy);
        Meeting failed = readyMeeting(QStringLiteral("Design review"), now.addDays(-2));
        failed.status = Meeting::Status::failed(QStringLiteral("The Gemini key was refused."));
        failed.transcript.clear();
        store->save(failed);
        failedId = failed.id;
        Meeting arabic = readyMeeting(QStringLiteral("اجتماع الفريق"), now.addDays(-3));
        arabic.summary = QStringLiteral("اتفقنا على إطلاق النسخة التجريبية يوم الجمعة.");
        store->save(arabic);
        arabicId = arabic.id;
        model = std::make_unique<MeetingsPageModel>(MeetingsPageModel::Services { store,
            actions.get(), nullptr, &clock, UserDefaults::standard(),
            std::make_shared<FakeFileDialogs>(), QStringLiteral("Robin Vale") });
        EXPECT_TRUE(test::settle(*model));
    }
    void TearDown() override
    {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        sharedStore().setAppearance(AppearanceMode::system);
        Pasteboard::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(960, 760));
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("meetingsModel"), model.get());
        return h.load("import QtQuick\nimport Lumavert.Meetings\n"
                      "MeetingsPage { width: 960; height: 760; model: meetingsModel }\n");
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
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30)) };
    std::shared_ptr<MeetingStore> store;
    std::unique_ptr<test::FakePageActions> actions;
    std::unique_ptr<MeetingsPageModel> model;
    QUuid planId;
    QUuid failedId;
    QUuid arabicId;
};

TEST_F(MeetingsPageViewTest, ListDetailTabsAndSheetDrawInBothAppearancesWithoutWarnings)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        model->back();
        model->setRecording(std::nullopt);
        auto h = harness();
        QQuickItem* root = load(h);
        ASSERT_TRUE(root);
        EXPECT_TRUE(shown(h, "library"));
        EXPECT_TRUE(shown(h, "askPill"));
        EXPECT_TRUE(shown(h, "welcomeCard"));
        EXPECT_FALSE(shown(h, "recorderCard"));
        save(h, "list-" + suffix);

        model->setRecording(clock.now().addSecs(-65));
        model->setLevels(0.5, 0, false);
        h.settle();
        EXPECT_TRUE(shown(h, "recorderCard"));
        EXPECT_TRUE(shown(h, "allowCallAudio"));
        EXPECT_FALSE(shown(h, "callMeter"));
        EXPECT_TRUE(shown(h, "openNotepad"));
        EXPECT_FALSE(shown(h, "startRecording"));
        save(h, "recording-" + suffix);
        model->setRecording(std::nullopt);

        model->open(planId.toString(QUuid::WithoutBraces));
        h.settle();
        EXPECT_FALSE(shown(h, "library"));
        ASSERT_TRUE(shown(h, "meetingDetail"));
        // Put away in the first pass, the card stays away for this meeting.
        EXPECT_EQ(shown(h, "namesCard"), mode == AppearanceMode::light);
        EXPECT_TRUE(shown(h, "overviewTab"));
        EXPECT_TRUE(shown(h, "nextStepsSection"));
        EXPECT_TRUE(shown(h, "shareButton"));
        save(h, "detail-summary-" + suffix);

        model->detailModel()->markNamesLater();
        h.settle();
        EXPECT_FALSE(shown(h, "namesCard"));
        EXPECT_TRUE(shown(h, "speakersLine"));

        model->detailModel()->setTab(QStringLiteral("Transcript"));
        h.settle();
        EXPECT_TRUE(shown(h, "transcriptTab"));
        EXPECT_FALSE(shown(h, "overviewTab"));
        EXPECT_TRUE(shown(h, "line-2"));
        save(h, "detail-transcript-" + suffix);

        model->detailModel()->beginRename(QStringLiteral("Speaker 1"));
        h.settle();
        auto* sheet = h.find<QObject>(QStringLiteral("renameSheet"));
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->property("visible").toBool());
        save(h, "rename-sheet-" + suffix);
        model->detailModel()->cancelRename();
        h.settle();
        EXPECT_FALSE(sheet->property("visible").toBool());

        model->detailModel()->setTab(QStringLiteral("My notes"));
        h.settle();
        EXPECT_TRUE(shown(h, "myNotesTab"));
        save(h, "detail-notes-" + suffix);

        model->open(failedId.toString(QUuid::WithoutBraces));
        h.settle();
        EXPECT_TRUE(shown(h, "failureCard"));
        EXPECT_TRUE(readOutAsItsText(h.find(QStringLiteral("failureText"))));
        EXPECT_FALSE(shown(h, "tabs"));
        EXPECT_FALSE(shown(h, "shareButton"));
        save(h, "detail-failed-" + suffix);
        expectNoWarnings();
    }
}

// The recorder card stays up for the whole meeting: its dot and its meters move at a rate the eye
// reads, not at the display's sixty frames a second, the meters on the dot's steps rather than in
// frames of their own, and nothing of it moves, nor is fed, while its window is hidden.
TEST_F(MeetingsPageViewTest, TheRecorderCardMovesAtAGlanceRateAndNotAtAllWhileHidden)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    h.settle();
    QQuickWindow& window = h.window();

    // Levels about as often as the meeting's meter gives them, out of step with the dot.
    QTimer meter;
    bool loud = false;
    // A meter that moves as the level comes draws a frame of its own between two of the dot's.
    std::unique_ptr<QSignalSpy> callMoves;
    int movedAsFed = 0;
    QObject::connect(&meter, &QTimer::timeout, &meter, [&] {
        loud = !loud;
        const qsizetype moves = callMoves ? callMoves->count() : 0;
        model->setLevels(loud ? 0.8 : 0.1, loud ? 0.1 : 0.8, true);
        if (callMoves && callMoves->count() != moves)
            ++movedAsFed;
    });
    model->setRecording(clock.now().addSecs(-65));
    h.settle();
    ASSERT_TRUE(shown(h, "recorderCard"));
    QQuickItem* card = h.find(QStringLiteral("recorderCard"));
    QObject* frameClock = card->findChild<QObject*>(QStringLiteral("recorderFrameClock"));
    QQuickItem* dot = h.find(QStringLiteral("recorderDot"));
    meter.start(70);
    test::spinUntil([] { return false; }, 300);
    QSet<double> opacities;
    if (dot)
        QObject::connect(
            dot, &QQuickItem::opacityChanged, dot, [&] { opacities << dot->opacity(); });
    QQuickItem* callMeter = h.find(QStringLiteral("callMeter"));
    if (callMeter)
        callMoves = std::make_unique<QSignalSpy>(callMeter,
            callMeter->metaObject()
                ->property(callMeter->metaObject()->indexOfProperty("level"))
                .notifySignal());
    QSet<double> callLevels;
    const auto readCall = [&] {
        if (callMeter)
            callLevels << callMeter->property("level").toDouble();
    };
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 20; ++i) {
        test::spinUntil([] { return false; }, 50);
        readCall();
    }
    EXPECT_GT(opacities.size(), 3) << "the dot did not breathe";
    EXPECT_EQ(callLevels.size(), 2) << "the call's meter did not follow";
    // A busy machine draws fewer steps, never more: sixty a second is the animation clock's.
    const double steps = double(elapsed.elapsed()) / card->property("frameInterval").toDouble();
    EXPECT_LE(opacities.size(), steps + 4);
    EXPECT_EQ(movedAsFed, 0) << "the meter drew between the dot's steps";

    ASSERT_TRUE(frameClock && dot && callMeter);
    window.hide();
    h.settle();
    EXPECT_FALSE(frameClock->property("running").toBool());
    opacities.clear();
    callLevels.clear();
    for (int i = 0; i < 6; ++i) {
        test::spinUntil([] { return false; }, 50);
        readCall();
    }
    EXPECT_TRUE(opacities.isEmpty());
    EXPECT_EQ(callLevels.size(), 1) << "the hidden meter was fed";
    meter.stop();
    model->setRecording(std::nullopt);
    expectNoWarnings();
}

TEST_F(MeetingsPageViewTest, ALongTranscriptMakesOnlyTheLinesNearTheViewAndJumpsToAnyLine)
{
    Meeting call = readyMeeting(QStringLiteral("All hands"), clock.now().addDays(-4));
    call.transcript.clear();
    constexpr int kLines = 10000;
    for (int i = 0; i < kLines; ++i)
        call.transcript.push_back({ i % 2 ? QStringLiteral("Speaker 1") : QStringLiteral("You"),
            QStringLiteral("Line %1 of the call.").arg(i), i * 2.0 });
    call.duration = kLines * 2.0;
    store->save(call);
    model = std::make_unique<MeetingsPageModel>(MeetingsPageModel::Services { store, actions.get(),
        nullptr, &clock, UserDefaults::standard(), std::make_shared<FakeFileDialogs>(),
        QStringLiteral("Robin Vale") });
    ASSERT_TRUE(test::settle(*model));
    auto h = harness();
    ASSERT_TRUE(load(h)) << QmlHarness::messages().join('\n').toStdString();
    model->open(call.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(test::settle(*model));
    model->detailModel()->setTab(QStringLiteral("Transcript"));
    h.grab();
    const std::function<int(QQuickItem*)> made = [&made](QQuickItem* item) {
        int count = item->objectName().startsWith(QLatin1String("line-")) ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += made(child);
        return count;
    };
    // A few screens of lines at most, whatever the transcript's length.
    EXPECT_TRUE(shown(h, "line-0"));
    EXPECT_LE(made(h.window().contentItem()), 150);
    auto* scroller = h.find<QQuickItem>(QStringLiteral("detailScroller"));
    ASSERT_TRUE(scroller);
    EXPECT_GT(scroller->property("contentHeight").toDouble(), kLines * 20.0)
        << "the page is as long as every line";

    // Scrolled halfway, the lines there are made and the first ones are gone.
    scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() / 2);
    h.grab();
    EXPECT_EQ(h.find(QStringLiteral("line-0")), nullptr);
    EXPECT_LE(made(h.window().contentItem()), 150);
    int shownLines = 0;
    for (int i = 4000; i < 6000; ++i) {
        auto* line = h.find(QStringLiteral("line-%1").arg(i));
        if (!line || !line->isVisible())
            continue;
        const QPointF top = line->mapToItem(scroller, QPointF(0, 0));
        shownLines += top.y() >= 0 && top.y() < scroller->height() ? 1 : 0;
    }
    EXPECT_GT(shownLines, 5) << "the middle of the call is in view";

    // A jump to a time brings its line, never made before, to the middle of the page.
    model->detailModel()->jump(9000 * 2.0 + 0.5);
    h.grab();
    h.grab();
    auto* jumped = h.find(QStringLiteral("line-9000"));
    ASSERT_TRUE(jumped);
    const double middle = jumped->mapToItem(scroller, QPointF(0, jumped->height() / 2)).y();
    EXPECT_NEAR(middle, scroller->height() / 2, scroller->height() / 4);
    // The jumped line's flash ends, as a while later it does.
    clock.advance(std::chrono::seconds(10));
    h.grab();
    expectNoWarnings();
}

// The rename notice comes and goes over the page: the lines stay where they are, whether its
// time runs out or its Undo is pressed.
TEST_F(MeetingsPageViewTest, TheRenameNoticeMovesNoLine)
{
    for (const bool undo : { false, true }) {
        SCOPED_TRACE(undo ? "undo" : "time out");
        auto h = harness();
        ASSERT_TRUE(load(h));
        model->open(planId.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(test::settle(*model));
        MeetingDetailModel* detail = model->detailModel();
        detail->setTab(QStringLiteral("Transcript"));
        ASSERT_TRUE(h.waitForBehaviors());
        // Read from a drawn frame: positioners lay out as a frame is made.
        const auto places = [&h] {
            h.grab();
            QStringList found;
            for (int i = 0; i < 4; ++i) {
                auto* line = h.find(QStringLiteral("line-%1").arg(i));
                const QPointF at = line ? line->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
                found << QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
            }
            return found.join(' ').toStdString();
        };
        const std::string before = places();
        ASSERT_EQ(before.find("-1,-1"), std::string::npos) << before;
        detail->beginRename(QStringLiteral("Speaker 1"));
        ASSERT_TRUE(detail->commitRename(QStringLiteral("Ann")));
        ASSERT_TRUE(test::settle(*model));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_TRUE(shown(h, "renameNotice"));
        EXPECT_EQ(places(), before);
        save(h, undo ? QStringLiteral("rename-notice-undo") : QStringLiteral("rename-notice"));
        if (undo) {
            auto* button = h.find(QStringLiteral("undoRename"));
            ASSERT_TRUE(button);
            QTest::mouseClick(&h.window(), Qt::LeftButton, {},
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        } else {
            clock.advance(MeetingDetailModel::undoLength);
        }
        ASSERT_TRUE(test::settle(*model));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_FALSE(shown(h, "renameNotice"));
        EXPECT_EQ(places(), before);
        model->back();
    }
    expectNoWarnings();
}

TEST_F(MeetingsPageViewTest, ARowClickOpensTheMeetingAndBackReturns)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* row = h.find(QStringLiteral("meetingRow"));
    ASSERT_TRUE(row);
    const QPointF centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {}, centre.toPoint());
    h.settle();
    ASSERT_TRUE(model->detailModel());
    EXPECT_EQ(model->detailModel()->meeting().id, planId);
    auto* back = h.find(QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    QTest::mouseClick(&h.window(), Qt::LeftButton, {},
        back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    test::spinUntil([this] { return model->detail() == nullptr; }, 1000);
    EXPECT_EQ(model->detail(), nullptr);
    EXPECT_TRUE(shown(h, "library"));
    expectNoWarnings();
}

// Each name goes into the field the user clicked, whichever it is and however the card's rows
// change under the typing, and Save gives each voice its own.
TEST_F(MeetingsPageViewTest, NamesGoIntoTheFieldClickedAndSaveWithTheirVoices)
{
    // Naming after the call, and Edit names later.
    for (const bool editing : { false, true }) {
        const AppearanceMode mode = editing ? AppearanceMode::dark : AppearanceMode::light;
        sharedStore().setAppearance(mode);
        Meeting call = readyMeeting(QStringLiteral("Two voices"), clock.now().addSecs(-60));
        call.transcript = {
            { QStringLiteral("Speaker 1"), QStringLiteral("Shall we ship on Friday?"), 10.0 },
            { QStringLiteral("Speaker 2"), QStringLiteral("Friday works for me."), 20.0 },
        };
        store->save(call);
        ASSERT_TRUE(test::settle(*model));
        model->back();
        actions->calls.clear();
        auto h = harness();
        ASSERT_TRUE(load(h));
        model->open(call.id.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(test::settle(*model));
        h.settle();
        if (editing)
            model->detailModel()->editNames();
        h.settle();
        ASSERT_TRUE(shown(h, "namesCard")) << editing;
        std::vector<QQuickItem*> fields;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName() == QStringLiteral("nameField"))
                fields.push_back(item);
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(h.find(QStringLiteral("namesCard")));
        ASSERT_EQ(fields.size(), 2U);
        ASSERT_TRUE(fields[0] && fields[1]);
        // The card puts the caret in the first field; the user starts with the second.
        const std::pair<int, QString> typing[]
            = { { 1, QStringLiteral("Robert") }, { 0, QStringLiteral("Ann") } };
        for (const auto& [at, name] : typing) {
            ASSERT_TRUE(h.click(fields[at]));
            EXPECT_TRUE(fields[at]->hasActiveFocus());
            for (const QChar letter : name) {
                QTest::keyClick(&h.window(), letter.toLatin1());
                h.settle();
            }
            EXPECT_EQ(fields[at]->property("text").toString(), name);
            EXPECT_TRUE(fields[at]->hasActiveFocus());
        }
        EXPECT_EQ(fields[1]->property("text").toString(), QStringLiteral("Robert"));
        save(h, QStringLiteral("names-typed-") + AppearanceModes::rawValue(mode));
        ASSERT_TRUE(h.click(h.find(QStringLiteral("namesSave"))));
        const auto& calls = actions->calls;
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), QStringLiteral("renameSpeaker Speaker 1 Ann")),
            calls.end());
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), QStringLiteral("renameSpeaker Speaker 2 Robert")),
            calls.end());
        expectNoWarnings();
    }
}

// The share menu: Copy Notes, the export formats with subtitles set apart, and mail.
TEST_F(MeetingsPageViewTest, TheShareMenuOffersMailAndSetsSubtitlesApart)
{
    Meeting video = readyMeeting(QStringLiteral("Launch video"), clock.now().addSecs(-600));
    video.hasVideo = true;
    store->save(video);
    ASSERT_TRUE(test::settle(*model));
    auto h = harness();
    ASSERT_TRUE(load(h));
    model->open(video.id.toString(QUuid::WithoutBraces));
    h.settle();
    ASSERT_TRUE(shown(h, "shareButton"));
    // What each entry of a menu is: its text, or "-" for a separator.
    const auto entries = [](QObject* menu) {
        QStringList list;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(
                menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            if (!item)
                list << QStringLiteral("?");
            else if (QByteArray(item->metaObject()->className()).contains("MenuSeparator"))
                list << QStringLiteral("-");
            else
                list << item->property("text").toString();
        }
        return list;
    };
    auto* share = h.find<QObject>(QStringLiteral("shareMenu"));
    auto* formats = h.find<QObject>(QStringLiteral("exportMenu"));
    ASSERT_TRUE(share && formats);
    EXPECT_EQ(entries(share), (QStringList { "Copy Notes", "-", "Export a Copy", "-", "Email…" }));
    EXPECT_EQ(entries(formats),
        (QStringList { "Word Document (.docx)…", "PDF…", "Markdown (.md)…", "Plain Text (.txt)…",
            "-", "Subtitles (.srt)…" }));
    expectNoWarnings();
}

// The page's cards are the list's header: one that shows or goes while the page is at its top
// leaves the page at its top, the title in view, instead of scrolled by the card's height.
TEST_F(MeetingsPageViewTest, ACardThatShowsOrGoesKeepsThePageAtItsTop)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* list = h.find<QQuickItem>(QStringLiteral("meetingList"));
    ASSERT_TRUE(list);
    h.grab();
    const auto atTop
        = [&] { return list->property("contentY").toReal() == list->property("originY").toReal(); };
    ASSERT_TRUE(atTop());
    for (const bool recording : { true, false, true }) {
        model->setRecording(recording ? std::optional(clock.now()) : std::nullopt);
        h.grab();
        EXPECT_TRUE(atTop()) << "recording " << recording << ": contentY "
                             << list->property("contentY").toReal() << ", originY "
                             << list->property("originY").toReal();
    }
    expectNoWarnings();
}

// The search field sits in the list's header: the rows its letters bring or take away must not
// take the typing from it, and a space in the field is a space, never a click on a row.
TEST_F(MeetingsPageViewTest, TypingInTheSearchKeepsEveryLetterWhileTheRowsChange)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* field = h.find(QStringLiteral("searchField"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(h.click(field));
    ASSERT_TRUE(field->hasActiveFocus());
    // From its second letter the text leaves out the newest meeting: the first row changes.
    const QString typed = QStringLiteral("design r");
    for (const QChar letter : typed) {
        QTest::keyClick(&h.window(), letter.toLatin1());
        // The rows of each letter's answer are in before the next one comes.
        test::spinUntil([&] { return !model->working(); }, 2000);
        h.grab();
    }
    EXPECT_EQ(model->query(), typed);
    EXPECT_EQ(field->property("text").toString(), typed);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(model->detail(), nullptr);
    expectNoWarnings();
}

// While notes are written a meeting's page says so in a card; an import's page shows its own
// progress stage, so no card tells of notes above it.
TEST_F(MeetingsPageViewTest, OnlyAMeetingBeingWrittenUpShowsTheProgressCard)
{
    struct Case
    {
        const char* what;
        std::optional<Meeting::Kind> kind;
        bool card;
    };
    const Case cases[] = {
        { "meeting", std::nullopt, true },
        { "recording", Meeting::Kind::recording, false },
        { "transcript", Meeting::Kind::transcript, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meeting meeting = readyMeeting(QStringLiteral("Interview"), clock.now().addSecs(-60));
        meeting.status = Meeting::Status::processing();
        if (c.kind)
            meeting.setKind(*c.kind);
        MeetingDetailModel detail(meeting,
            MeetingDetailModel::Services { store, actions.get(), &clock, UserDefaults::standard(),
                std::make_shared<FakeFileDialogs>(), nullptr, QStringLiteral("Robin Vale") });
        auto h = harness();
        h.engine().rootContext()->setContextProperty(QStringLiteral("detailModel"), &detail);
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.Meetings\n"
                           "MeetingDetailPage { width: 960; height: 760; detail: detailModel }\n"));
        EXPECT_EQ(shown(h, "progressCard"), c.card);
    }
    expectNoWarnings();
}

// The welcome card's round play symbol looks like the button that starts the tour: one click
// on it starts the tour, as one on "Start the tour" does.
TEST_F(MeetingsPageViewTest, OneClickOnTheWelcomeCardsPlayOrItsButtonStartsTheTour)
{
    for (const char* name : { "playTour", "startTour" }) {
        SCOPED_TRACE(name);
        auto h = harness();
        ASSERT_TRUE(load(h));
        QSignalSpy asked(model.get(), &MeetingsPageModel::tourRequested);
        ASSERT_TRUE(h.click(h.find(QString::fromLatin1(name))));
        EXPECT_EQ(asked.count(), 1);
    }
    expectNoWarnings();
}

// While the tour runs its buttons are off, and the page says why instead of leaving them dim.
TEST_F(MeetingsPageViewTest, TheTourButtonsSayWhyTheyAreOffWhileTheTourRuns)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    for (const bool running : { false, true }) {
        SCOPED_TRACE(running);
        model->setTourRunning(running);
        h.settle();
        EXPECT_EQ(shown(h, "tourRunningSign"), running);
        EXPECT_EQ(h.find(QStringLiteral("startTour"))->property("enabled").toBool(), !running);
        const QString line = h.find(QStringLiteral("welcomeLine"))->property("text").toString();
        EXPECT_EQ(line.contains(QStringLiteral("tour is running")), running) << line.toStdString();
        QSignalSpy asked(model.get(), &MeetingsPageModel::tourRequested);
        h.click(h.find(QStringLiteral("startTour")));
        EXPECT_EQ(asked.count(), running ? 0 : 1);
    }
    model->setTourRunning(false);
    expectNoWarnings();
}

TEST_F(MeetingsPageViewTest, TheCaptionsNoteShowsOnItsMeetingOnlyAndTakesNoSpaceElsewhere)
{
    const auto defaults = UserDefaults::standard();
    defaults->set(QStringLiteral("meetingCaptionsSavingMeeting"),
        planId.toString(QUuid::WithoutBraces).toUpper());
    defaults->set(QStringLiteral("meetingCaptionsSaving"),
        QVariantMap { { QStringLiteral("minutes"), 7.5 }, { QStringLiteral("total"), 23.5 },
            { QStringLiteral("app"), QStringLiteral("<b>Zoom</b>") } });
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        model->back();
        auto h = harness();
        ASSERT_TRUE(load(h));

        model->open(planId.toString(QUuid::WithoutBraces));
        h.settle();
        auto* note = h.find(QStringLiteral("captionsSavingNote"));
        ASSERT_TRUE(note && note->isVisible());
        EXPECT_GT(note->height(), 0);
        auto* second = h.find<QObject>(QStringLiteral("captionsSavingSecond"));
        ASSERT_TRUE(second);
        EXPECT_EQ(second->property("text").toString(),
            QStringLiteral("8 of 24 minutes came from <b>Zoom</b>'s captions."));
        EXPECT_EQ(second->property("textFormat").toInt(), int(Qt::PlainText));
        save(h, "detail-captions-note-" + AppearanceModes::rawValue(mode));

        model->open(arabicId.toString(QUuid::WithoutBraces));
        h.settle();
        ASSERT_TRUE(shown(h, "overviewTab"));
        note = h.find(QStringLiteral("captionsSavingNote"));
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(note->height(), 0);
        expectNoWarnings();
    }
}

TEST_F(MeetingsPageViewTest, TheTodayCardDrawsItsRowsDividersAndLinesWithoutWarnings)
{
    SettingsStore().setMeetingCalendar(true);
    auto source = std::make_shared<FakeCalendarSource>();
    source->current = CalendarSource::Access::granted;
    for (int i = 0; i < 7; ++i) {
        CalendarEvent event;
        event.id = QString::number(i);
        event.title = i == 1 ? QString() : QStringLiteral("<i>Weekly</i> sync %1").arg(i);
        event.start = clock.now().addSecs(i * 1800 - 60);
        event.end = event.start.addSecs(1500);
        source->stored.push_back(event);
    }
    auto calendar
        = std::make_shared<MeetingCalendar>(MeetingCalendar::Services { source, &clock, {} });
    MeetingTodayCard today({ calendar, &clock });
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness();
        h.engine().rootContext()->setContextProperty(QStringLiteral("todayModel"), &today);
        QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                                  "TodayCard { width: 640; today: todayModel }\n");
        ASSERT_TRUE(root);
        h.settle();
        EXPECT_FALSE(shown(h, "todayMessage"));
        int rows = 0;
        int dividers = 0;
        int offers = 0;
        const std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            const QString name = item->objectName();
            rows += name.startsWith(QStringLiteral("todayEvent-"));
            dividers += name == QStringLiteral("todayDivider");
            offers += name == QStringLiteral("takeNotes");
            if (name == QStringLiteral("todayEventTitle")) {
                EXPECT_EQ(item->property("textFormat").toInt(), int(Qt::PlainText));
            }
            for (QQuickItem* child : item->childItems())
                count(child);
        };
        count(root);
        EXPECT_EQ(rows, 5);
        EXPECT_EQ(dividers, 4);
        EXPECT_EQ(offers, 1);
        QSignalSpy taken(root, SIGNAL(takeNotes()));
        auto* offer = h.find(QStringLiteral("takeNotes"));
        ASSERT_TRUE(offer);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            offer->mapToScene(QPointF(offer->width() / 2, offer->height() / 2)).toPoint());
        EXPECT_EQ(taken.count(), 1);
        save(h, "today-events-" + AppearanceModes::rawValue(mode));

        source->current = CalendarSource::Access::unavailable;
        today.refresh();
        h.settle();
        EXPECT_TRUE(shown(h, "todayMessage"));
        EXPECT_FALSE(shown(h, "todayEvents"));
        EXPECT_FALSE(shown(h, "todayButton"));
        save(h, "today-missing-" + AppearanceModes::rawValue(mode));
        source->current = CalendarSource::Access::granted;
        today.refresh();
        expectNoWarnings();
    }
}

TEST_F(MeetingsPageViewTest, TheTodayCardsClockRunsOnlyWhileItsWindowIsOnScreen)
{
    SettingsStore().setMeetingCalendar(true);
    auto source = std::make_shared<FakeCalendarSource>();
    source->current = CalendarSource::Access::granted;
    auto calendar
        = std::make_shared<MeetingCalendar>(MeetingCalendar::Services { source, &clock, {} });
    MeetingTodayCard today({ calendar, &clock });
    auto h = harness();
    h.engine().rootContext()->setContextProperty(QStringLiteral("todayModel"), &today);
    QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                              "TodayCard { width: 640; today: todayModel }\n");
    ASSERT_TRUE(root);
    // The card's clock is its model's wait for the next change, which the view switches.
    today.setObjectName(QStringLiteral("todayClock"));
    test::expectClockRunsOnlyOnScreen(h.window(), today, QStringLiteral("todayClock"));
    expectNoWarnings();
}

// A turn lets the old hint fade down and out as the new one comes up into place; the focus,
// which brings the first hint back, is no turn.
TEST_F(MeetingsPageViewTest, AHintTurnFadesTheOldHintOutAsTheNewOneComesIn)
{
    auto h = harness();
    QQuickItem* root
        = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                 "MeetingsAskPill { width: 600; hint: 1; hints: [\"A…\", \"B\", \"C\"] }\n");
    ASSERT_TRUE(root);
    h.window().requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.window().isActive(); }, 2000));
    QQuickItem* placeholder = h.find(QStringLiteral("askPlaceholder"));
    QQuickItem* field = h.find(QStringLiteral("askField"));
    ASSERT_TRUE(placeholder && field);
    auto* shownText = placeholder->findChild<QQuickItem*>(QStringLiteral("hintShown"));
    auto* leaving = placeholder->findChild<QQuickItem*>(QStringLiteral("hintLeaving"));
    ASSERT_TRUE(shownText && leaving);
    EXPECT_FALSE(leaving->isVisible());

    // Made on its second hint, the pill's first turn lets that one go.
    ASSERT_TRUE(GlanceClock::stepBeat(4000));
    EXPECT_TRUE(placeholder->property("turning").toBool());
    EXPECT_EQ(shownText->property("text").toString(), QStringLiteral("C"));
    EXPECT_LT(shownText->opacity(), 0.5);
    EXPECT_GT(shownText->y(), 2.0);
    EXPECT_TRUE(leaving->isVisible());
    EXPECT_EQ(leaving->property("text").toString(), QStringLiteral("B"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !placeholder->property("turning").toBool(); }, 3000));
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(shownText->opacity(), 1.0);
    EXPECT_EQ(shownText->y(), 0.0);

    field->forceActiveFocus();
    EXPECT_EQ(shownText->property("text").toString(), QStringLiteral("A…"));
    EXPECT_FALSE(placeholder->property("turning").toBool());
    expectNoWarnings();
}

// The hint turns on a clock that wakes only for its step (not the animation clock's), every
// hint in order, and stands still while the field is used.
TEST_F(MeetingsPageViewTest, TheAskPillsHintTurnsOnItsOwnClockInOrderAndRestsWhileTheFieldIsUsed)
{
    auto h = harness();
    QQuickItem* root
        = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                 "MeetingsAskPill { width: 600; hints: [\"A…\", \"B\", \"C\", \"D\"] }\n");
    ASSERT_TRUE(root);
    h.window().requestActivate();
    QQuickItem* placeholder = h.find(QStringLiteral("askPlaceholder"));
    QQuickItem* field = h.find(QStringLiteral("askField"));
    ASSERT_TRUE(placeholder && field);
    const auto shownHint = [&] { return placeholder->property("text").toString(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.window().isActive(); }, 2000));
    EXPECT_EQ(shownHint(), QStringLiteral("A…"));
    for (const char* next : { "B", "C", "D", "A…", "B" }) {
        ASSERT_TRUE(GlanceClock::stepBeat(4000)) << next;
        EXPECT_EQ(shownHint(), QString::fromUtf8(next));
    }
    struct Use
    {
        const char* what;
        std::function<void()> apply;
        QString shown;
    };
    const Use uses[] = {
        { "focused", [&] { field->forceActiveFocus(); }, QStringLiteral("A…") },
        { "typed in", [&] { field->setProperty("text", QStringLiteral("who")); },
            QStringLiteral("A…") },
    };
    for (const Use& use : uses) {
        use.apply();
        EXPECT_FALSE(GlanceClock::stepBeat(4000)) << use.what;
        EXPECT_EQ(shownHint(), use.shown) << use.what;
    }
    field->setProperty("text", QString());
    field->setFocus(false);
    root->forceActiveFocus();
    ASSERT_TRUE(GlanceClock::stepBeat(4000));
    EXPECT_EQ(shownHint(), QStringLiteral("C"));
    expectNoWarnings();
}

// Whether the first 80 characters hold more Arabic or Hebrew letters than Latin ones.
bool readsRightToLeft(const QString& text)
{
    int rtl = 0;
    int latin = 0;
    for (const QChar c : text.left(80)) {
        rtl += c.unicode() >= 0x0590 && c.unicode() <= 0x08FF;
        latin += (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }
    return rtl > latin;
}

// Where a text's lines sit inside its box, as drawn: right when it ends at its box's right edge.
Qt::Alignment drawnAlignment(QQuickItem* text)
{
    return Qt::Alignment(text->property("effectiveHorizontalAlignment").toInt());
}

// A meeting held in Hebrew and Arabic, with one English line, on the page in both layout
// directions (an application mirrored by its language or by -reverse) and both appearances:
// every text of the meeting sits on the side its own script reads from, the page's own parts
// change sides in the mirrored layout, and nothing warns.
TEST_F(MeetingsPageViewTest, RightToLeftMeetingAndMirroredLayoutDrawWithoutWarnings)
{
    Meeting meeting = readyMeeting(QStringLiteral("ישיבת צוות שבועית"), clock.now().addSecs(-600));
    meeting.summary = QStringLiteral("اتفقنا على إطلاق النسخة التجريبية يوم الجمعة بعد المراجعة.");
    meeting.keyPoints = QStringList { QStringLiteral("הגרסה מוכנה לשחרור"),
        QStringLiteral("The beta is feature complete") };
    meeting.decisions = QStringList { QStringLiteral("الإطلاق يوم الجمعة") };
    meeting.openQuestions = QStringList { QStringLiteral("מי כותב את הערות השחרור?") };
    meeting.actionItems = QStringList { QStringLiteral("Robin: לשלוח את המצגת"),
        QStringLiteral("Sam: احجز غرفة الاجتماعات") };
    meeting.topics = std::vector<Meeting::Topic> { { QStringLiteral("תוכנית השחרור"), 12.0,
        { QStringLiteral("بيتا يوم الجمعة"), QStringLiteral("Notes by Thursday") } } };
    meeting.transcript = {
        { QStringLiteral("You"), QStringLiteral("נשחרר ביום שישי?"), 10.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("يوم الجمعة مناسب لي تمامًا."), 20.0 },
        { QStringLiteral("Speaker 1"), QStringLiteral("I will send the deck tonight."), 31.0 },
    };
    store->save(meeting);
    store->saveMyNotes(
        MyNotes { { { QStringLiteral("לשאול את אנה על המקום"), 75.0 } } }, meeting.id);
    model->reload();
    ASSERT_TRUE(test::settle(*model));
    const QString id = meeting.id.toString(QUuid::WithoutBraces);

    for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        QGuiApplication::setLayoutDirection(direction);
        const bool mirrored = direction == Qt::RightToLeft;
        const QString layout = mirrored ? QStringLiteral("rtl") : QStringLiteral("ltr");
        for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            sharedStore().setAppearance(mode);
            const QString suffix = layout + "-" + AppearanceModes::rawValue(mode);
            const std::string where = suffix.toStdString();
            model->back();
            auto h = harness();
            QQuickItem* root = load(h);
            ASSERT_TRUE(root) << where;
            h.grab();
            save(h, "list-" + suffix);

            // The meeting's row: its title on its own side; the chevron at the far end.
            QQuickItem* row = nullptr;
            const std::function<void(QQuickItem*)> findRow = [&](QQuickItem* item) {
                if (item->objectName() == QStringLiteral("meetingRow")
                    && item->property("title").toString() == meeting.title)
                    row = item;
                for (QQuickItem* child : item->childItems())
                    findRow(child);
            };
            findRow(root);
            ASSERT_TRUE(row) << where;
            auto* title = h.findIn<QQuickItem>(row, QStringLiteral("rowTitle"));
            ASSERT_TRUE(title) << where;
            EXPECT_EQ(drawnAlignment(title) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << where;
            auto* chevron = h.findIn<QQuickItem>(row, QStringLiteral("rowChevron"));
            ASSERT_TRUE(chevron) << where;
            const qreal chevronX = chevron->mapToItem(row, QPointF(chevron->width() / 2, 0)).x();
            EXPECT_EQ(chevronX < row->width() / 2, mirrored) << where;
            EXPECT_EQ(chevron->property("mirror").toBool(), mirrored) << where;

            model->open(id);
            h.settle();
            ASSERT_TRUE(shown(h, "meetingDetail")) << where;
            model->detailModel()->markNamesLater();
            h.grab();
            save(h, "detail-summary-" + suffix);

            // The back button at the start of the reading direction, pointing back along it;
            // the share and More buttons at its end.
            auto* detailPage = h.find(QStringLiteral("meetingDetail"));
            auto* back = h.find(QStringLiteral("backButton"));
            auto* share = h.find(QStringLiteral("shareButton"));
            auto* backChevron = h.find(QStringLiteral("backChevron"));
            ASSERT_TRUE(detailPage && back && share && backChevron) << where;
            const qreal middle = detailPage->width() / 2;
            EXPECT_EQ(
                back->mapToItem(detailPage, QPointF(back->width() / 2, 0)).x() > middle, mirrored)
                << where;
            EXPECT_EQ(
                share->mapToItem(detailPage, QPointF(share->width() / 2, 0)).x() < middle, mirrored)
                << where;
            EXPECT_EQ(backChevron->property("mirror").toBool(), mirrored) << where;

            // Every text of the summary: the side of its own script, whatever the layout.
            int checked = 0;
            const std::function<void(QQuickItem*)> checkTexts = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return;
                const QString text = item->property("text").toString();
                if (item->inherits("QQuickText") && item->property("wrapMode").toInt() != 0
                    && !text.isEmpty()) {
                    ++checked;
                    EXPECT_EQ(drawnAlignment(item) & Qt::AlignHorizontal_Mask,
                        readsRightToLeft(text) || mirrored ? Qt::AlignRight : Qt::AlignLeft)
                        << where << ": " << text.toStdString();
                }
                for (QQuickItem* child : item->childItems())
                    checkTexts(child);
            };
            checkTexts(h.find(QStringLiteral("overviewTab")));
            EXPECT_GE(checked, 8) << where;

            model->detailModel()->setTab(QStringLiteral("Transcript"));
            h.grab();
            save(h, "detail-transcript-" + suffix);
            for (int index = 0; index < 3; ++index) {
                auto* line = h.find(QStringLiteral("line-%1").arg(index));
                ASSERT_TRUE(line) << where << " line " << index;
                auto* text = h.findIn<QQuickItem>(line, QStringLiteral("lineText"));
                auto* speaker = h.findIn<QQuickItem>(line, QStringLiteral("speaker"));
                auto* pencil = h.findIn<QQuickItem>(line, QStringLiteral("editLine"));
                ASSERT_TRUE(text && speaker && pencil) << where << " line " << index;
                const bool rtl = readsRightToLeft(text->property("text").toString());
                EXPECT_EQ(drawnAlignment(text) & Qt::AlignHorizontal_Mask,
                    rtl || mirrored ? Qt::AlignRight : Qt::AlignLeft)
                    << where << " line " << index;
                // The speaker starts the line on the layout's side; the pencil stands clear of
                // the text at the other end.
                const qreal speakerX = speaker->mapToItem(line, QPointF(0, 0)).x();
                EXPECT_EQ(speakerX > line->width() / 2, mirrored) << where << " line " << index;
                const QRectF textBox = text->mapRectToItem(line, text->boundingRect());
                const QRectF pencilBox = pencil->mapRectToItem(line, pencil->boundingRect());
                EXPECT_FALSE(textBox.intersects(pencilBox)) << where << " line " << index;
                EXPECT_EQ(pencilBox.center().x() < line->width() / 2, mirrored)
                    << where << " line " << index;
            }

            model->detailModel()->setTab(QStringLiteral("My notes"));
            h.grab();
            save(h, "detail-notes-" + suffix);
            auto* editor = h.find(QStringLiteral("myNotesEditor"));
            ASSERT_TRUE(editor) << where;
            EXPECT_EQ(drawnAlignment(editor) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << where;
            expectNoWarnings();
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

// A line's time plays the meeting from there while its audio is here, and the line being heard
// is lit, the true line also when a line before it has no time.
TEST_F(MeetingsPageViewTest, ALinesTimePlaysFromThereAndTheLineHeardIsLit)
{
    Meeting call = readyMeeting(QStringLiteral("Standup"), clock.now().addDays(-5));
    call.transcript.insert(call.transcript.begin() + 1,
        { QStringLiteral("Speaker 1"), QStringLiteral("Quite."), std::nullopt });
    store->save(call);
    FakePlayers players;
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        MeetingsPageModel::Services services { store, actions.get(), nullptr, &clock,
            UserDefaults::standard(), std::make_shared<FakeFileDialogs>(),
            QStringLiteral("Robin Vale") };
        services.players = &players;
        model = std::make_unique<MeetingsPageModel>(services);
        ASSERT_TRUE(test::settle(*model));
        auto h = harness();
        ASSERT_TRUE(load(h));
        model->open(call.id.toString(QUuid::WithoutBraces));
        ASSERT_TRUE(test::settle(*model));
        model->detailModel()->markNamesLater();
        model->detailModel()->setTab(QStringLiteral("Transcript"));
        h.grab();
        ASSERT_TRUE(players.last);
        FakePlayback& player = *players.last;
        const auto in = [&](int index, const char* name) {
            auto* line = h.find(QStringLiteral("line-%1").arg(index));
            return line ? h.findIn<QQuickItem>(line, QString::fromLatin1(name)) : nullptr;
        };
        const auto isShown = [](QQuickItem* item) { return item && item->isVisible(); };
        const auto lit = [&] {
            QList<int> lines;
            for (int index = 0; index < 5; ++index) {
                if (auto* light = in(index, "playingLine"); light && light->opacity() > 0.99)
                    lines << index;
            }
            return lines;
        };

        // Without the audio the time is only read.
        EXPECT_TRUE(isShown(in(3, "lineTime")));
        EXPECT_FALSE(isShown(in(3, "playFromHere")));
        player.setAvailable(true);
        h.grab();
        EXPECT_FALSE(isShown(in(3, "lineTime")));
        ASSERT_TRUE(isShown(in(3, "playFromHere")));
        EXPECT_FALSE(isShown(in(1, "playFromHere"))) << "a line without a time plays nothing";
        EXPECT_TRUE(lit().isEmpty());

        ASSERT_TRUE(h.click(in(3, "playFromHere")));
        EXPECT_EQ(player.played, std::vector<double>({ 31.0 }));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_EQ(lit(), QList<int>({ 3 }));
        save(h, "detail-playing-" + suffix);

        ASSERT_TRUE(h.click(in(4, "playFromHere")));
        EXPECT_EQ(player.played, std::vector<double>({ 31.0, 40.0 }));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_EQ(lit(), QList<int>({ 4 }));
        expectNoWarnings();
    }
}

// Over the page: a dimming under the open ask panel that a click beside the panel closes, the
// fade under the ask bar, and, while a long import is transcribed, the hint that the window may
// be closed.
TEST_F(MeetingsPageViewTest, TheDetailPageDimsUnderTheAskPanelFadesItsEndAndHintsALongImport)
{
    auto threads = std::make_shared<MeetingAskThreads>(*store);
    auto answering = std::make_shared<test::FakeAnswering>(clock);
    Meeting recording = readyMeeting(QStringLiteral("Interview"), clock.now().addDays(-6));
    recording.setKind(Meeting::Kind::recording);
    recording.duration = 601;
    store->save(recording);
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        MeetingDetailModel::Services services;
        services.store = store;
        services.actions = actions.get();
        services.clock = &clock;
        services.defaults = UserDefaults::standard();
        services.asks = { threads, answering, &clock };
        MeetingDetailModel detail(recording, services);
        auto h = harness();
        h.engine().rootContext()->setContextProperty(QStringLiteral("meetingDetail"), &detail);
        QQuickItem* root = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                                  "Rectangle {\n"
                                  "  property alias finishedShown: page.finishedShown\n"
                                  "  width: 960; height: 760; color: Tokens.canvas\n"
                                  "  MeetingDetailPage {\n"
                                  "    id: page; anchors.fill: parent; detail: meetingDetail\n"
                                  "  }\n"
                                  "}\n");
        ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
        h.grab();
        EXPECT_TRUE(shown(h, "bottomFade"));
        EXPECT_FALSE(shown(h, "askDimming"));
        EXPECT_FALSE(shown(h, "closeHint")) << "the import is finished";

        QObject* ask = detail.ask();
        ASSERT_TRUE(ask);
        ask->setProperty("open", true);
        ASSERT_TRUE(h.waitForBehaviors());
        auto* dimming = h.find(QStringLiteral("askDimming"));
        ASSERT_TRUE(dimming && dimming->isVisible());
        EXPECT_NEAR(dimming->opacity(), mode == AppearanceMode::dark ? 0.28 : 0.1, 1e-6);
        save(h, "detail-ask-open-" + suffix);
        // Beside the panel, high on the page.
        QTest::mouseClick(&h.window(), Qt::LeftButton, {}, QPoint(30, 30));
        h.settle();
        EXPECT_FALSE(ask->property("open").toBool());
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_FALSE(shown(h, "askDimming"));

        // Transcribed, long: the hint; short: none; in more than two pieces: the hint again.
        root->setProperty("finishedShown", false);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_TRUE(shown(h, "closeHint"));
        EXPECT_FALSE(shown(h, "detailAskBar")) << "nothing to ask before the notes";
        EXPECT_FALSE(shown(h, "bottomFade"));
        save(h, "detail-close-hint-" + suffix);
        Meeting shorter = recording;
        shorter.duration = 600;
        detail.setMeeting(shorter);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_FALSE(shown(h, "closeHint"));
        shorter.pieceCount = 3;
        detail.setMeeting(shorter);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_TRUE(shown(h, "closeHint"));
        root->setProperty("finishedShown", true);
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_FALSE(shown(h, "closeHint"));
        expectNoWarnings();
    }
}

// The floating "Ask about this meeting…" bar lies over the page's end: the first Decisions line
// is never under it, wherever the page is scrolled and however tall the window; under the rename
// sheet the bar dims with the rest of the page.
TEST_F(MeetingsPageViewTest, TheAskBarCoversNoDecisionAndDimsUnderTheRenameSheet)
{
    auto threads = std::make_shared<MeetingAskThreads>(*store);
    auto answering = std::make_shared<test::FakeAnswering>(clock);
    const Meeting meeting = store->load(planId).value();
    const auto findText = [](QQuickItem* root, const QString& text) {
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
            if (item->isVisible() && item->property("text").toString() == text)
                return item;
            for (QQuickItem* child : item->childItems()) {
                if (QQuickItem* found = walk(child))
                    return found;
            }
            return nullptr;
        };
        return root ? walk(root) : nullptr;
    };
    const auto inWindow = [](QQuickItem* item) {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    };
    const struct
    {
        AppearanceMode look;
        int height;
    } cases[] = {
        { AppearanceMode::light, 760 },
        { AppearanceMode::light, 560 },
        { AppearanceMode::dark, 640 },
        { AppearanceMode::dark, 480 },
    };
    for (const auto& c : cases) {
        sharedStore().setAppearance(c.look);
        const QString suffix
            = AppearanceModes::rawValue(c.look) + QLatin1Char('-') + QString::number(c.height);
        SCOPED_TRACE(suffix.toStdString());
        MeetingDetailModel::Services services;
        services.store = store;
        services.actions = actions.get();
        services.clock = &clock;
        services.defaults = UserDefaults::standard();
        services.asks = { threads, answering, &clock };
        MeetingDetailModel detail(meeting, services);
        detail.markNamesLater();
        auto h = QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(960, c.height));
        h.engine().rootContext()->setContextProperty(QStringLiteral("meetingDetail"), &detail);
        QQuickItem* root = h.load(
            QStringLiteral("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                           "Rectangle {\n"
                           "  width: 960; height: %1; color: Tokens.canvas\n"
                           "  MeetingDetailPage { anchors.fill: parent; detail: meetingDetail }\n"
                           "}\n")
                .arg(c.height)
                .toUtf8());
        ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
        ASSERT_TRUE(h.waitForBehaviors());
        QQuickItem* scroller = h.find(QStringLiteral("detailScroller"));
        QQuickItem* bar = h.find(QStringLiteral("detailAskBar"));
        ASSERT_TRUE(scroller && bar && bar->isVisible());
        QQuickItem* decision
            = findText(h.find(QStringLiteral("decisionsSection")), meeting.decisions->front());
        ASSERT_TRUE(decision);
        const QRectF viewport = inWindow(scroller);
        const double end
            = std::max(0.0, scroller->property("contentHeight").toDouble() - scroller->height());
        for (double y = 0; y <= end + 10; y += 10) {
            scroller->setProperty("contentY", std::min(y, end));
            h.settle();
            const QRectF line = inWindow(decision);
            if (line.intersects(viewport)) {
                EXPECT_FALSE(line.intersected(viewport).intersects(inWindow(bar)))
                    << "scrolled to " << scroller->property("contentY").toDouble()
                    << ": the line at " << line.y() << " under the bar at " << inWindow(bar).y();
            }
        }
        save(h, "ask-bar-" + suffix);

        const QPoint onBar = inWindow(bar).center().toPoint() + QPoint(-120, 0);
        const int before = qGray(h.grab().pixel(onBar));
        detail.beginRename(QStringLiteral("Speaker 1"));
        ASSERT_TRUE(h.waitForBehaviors());
        EXPECT_LT(qGray(h.grab().pixel(onBar)), before - 12) << "the bar under the sheet";
        save(h, "ask-bar-renaming-" + suffix);
        detail.cancelRename();
        h.settle();
        expectNoWarnings();
    }
}

// Notes that arrive on screen come in one section after the other, in the notes' order, the tab
// picker first; otherwise every section shows at once.
TEST_F(MeetingsPageViewTest, ArrivingNotesRiseInSectionBySectionAndOtherwiseShowAtOnce)
{
    const Meeting plan = readyMeeting(QStringLiteral("Release planning"), clock.now());
    MeetingDetailModel::Services services;
    services.store = store;
    services.actions = actions.get();
    services.clock = &clock;
    services.defaults = UserDefaults::standard();
    MeetingDetailModel detail(plan, services);
    auto h = harness();
    h.engine().rootContext()->setContextProperty(QStringLiteral("meetingDetail"), &detail);
    QQuickItem* root
        = h.load("import QtQuick\nimport Lumavert.Meetings\n"
                 "MeetingDetailPage { width: 960; height: 760; detail: meetingDetail }\n");
    ASSERT_TRUE(root) << QmlHarness::messages().join('\n').toStdString();
    h.grab();
    const QStringList sections { QStringLiteral("tabPicker"), QStringLiteral("overviewSection"),
        QStringLiteral("keyPointsSection"), QStringLiteral("decisionsSection"),
        QStringLiteral("openQuestionsSection"), QStringLiteral("nextStepsSection"),
        QStringLiteral("discussionSection") };
    for (const QString& name : sections) {
        auto* section = h.find(name);
        ASSERT_TRUE(section && section->isVisible()) << name.toStdString();
        EXPECT_EQ(section->opacity(), 1.0) << name.toStdString();
    }

    RiseLog log;
    const std::function<void(QObject*)> watch = [&](QObject* object) {
        if (object->metaObject()->indexOfProperty("risen") >= 0)
            log.watch(object);
        for (QObject* child : object->children())
            watch(child);
    };
    watch(root);
    root->setProperty("arriving", true);
    h.settle();
    EXPECT_TRUE(test::spinUntil([&] { return log.order.size() == sections.size(); }, 10000))
        << log.order.join(", ").toStdString();
    EXPECT_EQ(log.order, sections);
    ASSERT_TRUE(h.waitForBehaviors());
    for (const QString& name : sections)
        EXPECT_EQ(h.find(name)->opacity(), 1.0) << name.toStdString();
    expectNoWarnings();
}

} // namespace
} // namespace lumavert

#include "MeetingsPageViewTest.moc"
