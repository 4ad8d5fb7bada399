#include "app/meetings/MeetingAskSection.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/MeetingAskFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using CatchUp = MeetingController::CatchUp;
using test::DelayedTextModel;
using test::FakeAnswering;
using test::FakeSource;

// The notepad's ask row and answer card offscreen, stacked as the notepad's footer holds them,
// over a section whose controller and text model are fakes; any QML warning fails. With
// LUMAVERT_SCREENSHOT_DIR set, each state is saved light and dark.
class MeetingAskSectionViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        answering = std::make_shared<FakeAnswering>(clock);
        meeting = test::readyMeeting(QStringLiteral("Launch"), clock.now());
        source.recordingID_.reset();
        source.catchUp_ = CatchUp::idle();
        source.lastMeetingID_ = meeting.id;
        source.live = meeting.transcript;
        section.reset();
        section = std::make_unique<MeetingAskSection>(source,
            MeetingAskModel::Services {
                std::make_shared<MeetingAskThreads>(*store), answering, &clock });
        section->setShownMeeting(meeting);
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("askSection"), section.get());
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                     "Rectangle {\n"
                     "  width: 400; height: 420; color: Tokens.canvas\n"
                     "  Column {\n"
                     "    x: 12; width: 376; anchors.bottom: parent.bottom\n"
                     "    anchors.bottomMargin: 12; spacing: 10\n"
                     "    NotepadAnswerCard { width: parent.width; section: askSection }\n"
                     "    NotepadAskRow { width: parent.width; section: askSection }\n"
                     "  }\n"
                     "}\n");
        h.window().requestActivate();
        h.settle();
        return root;
    }
    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(400, 420));
    }
    static void typeInto(QmlHarness& h, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&h.window(), c.toLatin1());
        h.settle();
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        h.waitForBehaviors();
        h.grab();
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    static QString text(QmlHarness& h, const char* name)
    {
        return h.find(QString::fromLatin1(name))->property("text").toString();
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("notepad-ask-%1.png").arg(name)));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<FakeAnswering> answering;
    Meeting meeting;
    FakeSource source;
    std::unique_ptr<MeetingAskSection> section;
};

TEST_F(MeetingAskSectionViewTest, RowControlsCatchUpAndAnswersInBothAppearances)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        SetUp();
        auto h = harness();
        ASSERT_TRUE(load(h));
        EXPECT_FALSE(shown(h, "notepadMissed"));
        EXPECT_FALSE(shown(h, "notepadAskSend"));
        EXPECT_FALSE(shown(h, "notepadAnswerCard"));
        EXPECT_EQ(text(h, "notepadAskPlaceholder"), QStringLiteral("Ask anything"));

        source.setRecording(meeting.id);
        h.settle();
        EXPECT_TRUE(shown(h, "notepadMissed"));
        h.find(QStringLiteral("notepadAskField"))->forceActiveFocus();
        typeInto(h, QStringLiteral("W"));
        h.settle();
        EXPECT_EQ(section->question(), QStringLiteral("W"));
        EXPECT_FALSE(shown(h, "notepadMissed"));
        EXPECT_TRUE(shown(h, "notepadAskSend"));
        QTest::keyClick(&h.window(), Qt::Key_Backspace);
        h.settle();
        EXPECT_TRUE(shown(h, "notepadMissed"));
        save(h, "row-" + suffix);

        section->whatDidIMiss();
        h.settle();
        EXPECT_TRUE(shown(h, "notepadAnswerCard"));
        EXPECT_TRUE(shown(h, "notepadAnswerThinking"));
        source.set(CatchUp::answer(
            QStringLiteral("The budget is final [00:05] and launch moves to May [00:09]."), 190,
            790));
        h.settle();
        EXPECT_EQ(text(h, "notepadAnswerTitle"), QStringLiteral("What did I miss? · 3:10–13:10"));
        EXPECT_EQ(text(h, "notepadAnswerText"),
            QStringLiteral("The budget is final and launch moves to May."));
        EXPECT_TRUE(shown(h, "notepadAnswerCopy"));
        save(h, "catch-up-" + suffix);

        answering->reply = QStringLiteral("Robin sends the deck [00:31].");
        typeInto(h, QStringLiteral("Who sends the deck?"));
        QTest::keyClick(&h.window(), Qt::Key_Return);
        h.settle();
        EXPECT_EQ(text(h, "notepadAnswerTitle"), QStringLiteral("Who sends the deck?"));
        EXPECT_TRUE(shown(h, "notepadAnswerThinking"));
        EXPECT_EQ(text(h, "notepadAskField"), QString());
        clock.advance(DelayedTextModel::delay);
        answering->reply = tl::unexpected(WritingToolsError(WritingToolsError::Case::offline));
        section->setQuestion(QStringLiteral("And when?"));
        section->send();
        clock.advance(DelayedTextModel::delay);
        h.waitForBehaviors();
        h.grab();
        auto* answer = h.find(QStringLiteral("notepadAnswerText"));
        auto* error = h.find(QStringLiteral("notepadAnswerError"));
        ASSERT_TRUE(answer && error);
        EXPECT_EQ(answer->property("text").toString(), QStringLiteral("Robin sends the deck."));
        EXPECT_TRUE(error->isVisible());
        EXPECT_GT(error->mapToScene({ 0, 0 }).y(), answer->mapToScene({ 0, 0 }).y());
        save(h, "answer-error-" + suffix);

        auto* close = h.find(QStringLiteral("notepadAnswerClose"));
        h.grab();
        QTest::mouseClick(
            &h.window(), Qt::LeftButton, {}, close->mapToScene(QPointF(8, 8)).toPoint());
        h.settle();
        EXPECT_FALSE(section->cardShown());
        expectNoWarnings();
    }
}

TEST_F(MeetingAskSectionViewTest, DemoFieldAndRightToLeftAnswers)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    source.demo = true;
    source.set(CatchUp::idle());
    h.settle();
    EXPECT_EQ(text(h, "notepadAskPlaceholder"), QStringLiteral("Ask works on your real calls"));
    EXPECT_FALSE(h.find(QStringLiteral("notepadAskField"))->isEnabled());

    source.demo = false;
    source.setRecording(meeting.id);
    section->whatDidIMiss();
    source.set(CatchUp::answer(QStringLiteral("تم الاتفاق على الميزانية [00:05]."), 0, 180));
    h.settle();
    EXPECT_EQ(h.find(QStringLiteral("notepadAnswerText"))->property("horizontalAlignment").toInt(),
        int(Qt::AlignRight));
    EXPECT_FALSE(text(h, "notepadAnswerText").contains(u'['));
    save(h, "rtl");
    expectNoWarnings();
}

} // namespace
} // namespace lumavert
