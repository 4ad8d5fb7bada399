#include "app/meetings/MeetingAskModel.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/meetings/MeetingAskFakes.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using test::DelayedTextModel;
using test::FakeAnswering;

// The meeting ask bar offscreen over a model whose answers come from a delayed fake text
// model on the fake clock; any QML warning fails. With LUMAVERT_SCREENSHOT_DIR set, the
// closed bar and the open card are saved in both appearances.
class MeetingAskBarViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        store = std::make_shared<MeetingStore>(dir.filePath(QStringLiteral("meetings")));
        threads = std::make_shared<MeetingAskThreads>(*store);
        answering = std::make_shared<FakeAnswering>(clock);
        meeting = test::readyMeeting(QStringLiteral("Launch"), clock.now());
        model = std::make_unique<MeetingAskModel>(
            meeting, MeetingAskModel::Services { threads, answering, &clock });
    }
    void TearDown() override { sharedStore().setAppearance(AppearanceMode::system); }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(720, 640));
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("askModel"), model.get());
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                     "Rectangle {\n"
                     "  id: root\n"
                     "  property var jumps: []\n"
                     "  width: 720; height: 640; color: Tokens.canvas\n"
                     "  MeetingAskBar {\n"
                     "    x: 60; width: 600\n"
                     "    anchors.bottom: parent.bottom; anchors.bottomMargin: 18\n"
                     "    model: askModel\n"
                     "    onJump: function(s) { root.jumps = root.jumps.concat([s]) }\n"
                     "  }\n"
                     "}\n");
        h.window().requestActivate();
        h.settle();
        return root;
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = h.find(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    static int shownCount(QQuickItem* scope, const QString& name)
    {
        int count = 0;
        if (scope->objectName() == name && scope->isVisible())
            ++count;
        for (QQuickItem* child : scope->childItems())
            count += shownCount(child, name);
        return count;
    }
    // A frame is drawn first: positioners lay their children out only when the window renders.
    static void type(QmlHarness& h, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(&h.window(), c.toLatin1());
        h.settle();
    }
    static void press(QmlHarness& h, Qt::Key key)
    {
        QTest::keyClick(&h.window(), key);
        h.settle();
    }
    static QString fieldText(QmlHarness& h, const char* name)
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
        h.grab().save(QDir(shots).filePath(QStringLiteral("meeting-ask-%1.png").arg(name)));
    }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }
    void answer() { clock.advance(DelayedTextModel::delay); }

    QTemporaryDir dir;
    FakeClock clock;
    std::shared_ptr<MeetingStore> store;
    std::shared_ptr<MeetingAskThreads> threads;
    std::shared_ptr<FakeAnswering> answering;
    Meeting meeting;
    std::unique_ptr<MeetingAskModel> model;
};

TEST_F(MeetingAskBarViewTest, SuggestionsAnswersAndCitedTimesInBothAppearances)
{
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(AppearanceModes::rawValue(mode).toStdString());
        sharedStore().setAppearance(mode);
        const QString suffix = AppearanceModes::rawValue(mode);
        model->clear();
        model->setOpen(false);
        auto h = harness();
        QQuickItem* root = load(h);
        ASSERT_TRUE(root);
        EXPECT_TRUE(shown(h, "askClosed"));
        EXPECT_FALSE(shown(h, "askCard"));
        EXPECT_FALSE(shown(h, "askSuggestions"));
        save(h, "closed-" + suffix);

        h.find(QStringLiteral("askField"))->forceActiveFocus();
        h.settle();
        EXPECT_TRUE(shown(h, "askSuggestions"));
        EXPECT_EQ(shownCount(root, QStringLiteral("askSuggestion")), 3);
        EXPECT_EQ(h.find(QStringLiteral("askPlaceholder"))->property("text").toString(),
            QStringLiteral("Ask about this meeting…"));
        save(h, "suggestions-" + suffix);
        type(h, QStringLiteral("W"));
        EXPECT_FALSE(shown(h, "askSuggestions"));
        press(h, Qt::Key_Backspace);
        EXPECT_TRUE(shown(h, "askSuggestions"));

        answering->reply = QStringLiteral("- Ship Friday [00:10] [00:20, 00:30] [00:40; 1:02:03]\n"
                                          "- Deck by Robin [01:00] [02:00] [03:00]");
        auto* chip = h.find(QStringLiteral("askSuggestion"));
        ASSERT_TRUE(chip);
        h.click(chip);
        EXPECT_EQ(model->pending(), QStringLiteral("What did we decide?"));
        EXPECT_TRUE(shown(h, "askCard"));
        EXPECT_TRUE(shown(h, "askPending"));
        EXPECT_EQ(h.find(QStringLiteral("askCardTitle"))->property("text").toString(),
            QStringLiteral("Reading the meeting…"));
        EXPECT_TRUE(shown(h, "askStop"));
        save(h, "pending-" + suffix);

        answer();
        h.settle();
        EXPECT_FALSE(shown(h, "askPending"));
        EXPECT_EQ(shownCount(root, QStringLiteral("askExchange")), 1);
        EXPECT_EQ(shownCount(root, QStringLiteral("askTime")), MeetingAskModel::shownTimes);
        EXPECT_TRUE(shown(h, "askClear"));
        EXPECT_EQ(h.find(QStringLiteral("askCardTitle"))->property("text").toString(),
            QStringLiteral("Ask about this meeting"));
        save(h, "answer-" + suffix);

        QQuickItem* hourChip = nullptr;
        std::function<void(QQuickItem*)> findHour = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QLatin1String("askTime")) {
                    const QVariantMap data = child->property("modelData").toMap();
                    if (data.value(QStringLiteral("label")) == QLatin1String("1:02:03"))
                        hourChip = child;
                }
                findHour(child);
            }
        };
        findHour(root);
        ASSERT_TRUE(hourChip);
        h.click(hourChip);
        EXPECT_EQ(root->property("jumps").toList(), QVariantList { 3723.0 });

        // With an answer stored the closed bar counts it and offers no suggestions.
        model->setOpen(false);
        h.settle();
        h.find(QStringLiteral("askField"))->forceActiveFocus();
        h.settle();
        EXPECT_TRUE(shown(h, "askEarlier"));
        EXPECT_FALSE(shown(h, "askSuggestions"));
        save(h, "earlier-" + suffix);
        expectNoWarnings();
    }
}

// Return while an answer is being written must not throw the typed follow-up away.
TEST_F(MeetingAskBarViewTest, ReturnKeepsTheTextUntilAQuestionIsTaken)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    h.find(QStringLiteral("askField"))->forceActiveFocus();
    type(h, QStringLiteral("   "));
    EXPECT_FALSE(h.find(QStringLiteral("askSend"))->isEnabled());
    press(h, Qt::Key_Return);
    EXPECT_FALSE(model->open());
    EXPECT_EQ(answering->made, 0);

    h.find(QStringLiteral("askField"))->setProperty("text", QString());
    type(h, QStringLiteral("First?"));
    press(h, Qt::Key_Return);
    ASSERT_TRUE(shown(h, "askCard"));
    EXPECT_EQ(model->pending(), QStringLiteral("First?"));
    EXPECT_EQ(fieldText(h, "followUpField"), QString());

    h.find(QStringLiteral("followUpField"))->forceActiveFocus();
    type(h, QStringLiteral("Second?"));
    press(h, Qt::Key_Return);
    EXPECT_EQ(model->pending(), QStringLiteral("First?"));
    EXPECT_EQ(fieldText(h, "followUpField"), QStringLiteral("Second?"));

    answer();
    h.settle();
    press(h, Qt::Key_Return);
    EXPECT_EQ(model->pending(), QStringLiteral("Second?"));
    EXPECT_EQ(fieldText(h, "followUpField"), QString());
    expectNoWarnings();
}

TEST_F(MeetingAskBarViewTest, EscapeClosesTheCardThenLeavesTheFieldAndHintsTurnAgain)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    model->setOpen(true);
    h.settle();
    h.find(QStringLiteral("followUpField"))->forceActiveFocus();
    press(h, Qt::Key_Escape);
    EXPECT_FALSE(model->open());
    EXPECT_TRUE(shown(h, "askClosed"));

    auto* field = h.find(QStringLiteral("askField"));
    field->forceActiveFocus();
    h.settle();
    ASSERT_TRUE(field->hasActiveFocus());
    // Focused, the placeholder keeps the first hint.
    EXPECT_TRUE(model->hintsHeld());
    clock.advance(MeetingAskModel::hintTurn);
    h.settle();
    EXPECT_EQ(h.find(QStringLiteral("askPlaceholder"))->property("text").toString(),
        model->hints().value(0));
    press(h, Qt::Key_Escape);
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_FALSE(model->open());
    EXPECT_FALSE(model->hintsHeld());
    clock.advance(MeetingAskModel::hintTurn);
    h.settle();
    EXPECT_EQ(h.find(QStringLiteral("askPlaceholder"))->property("text").toString(),
        model->hints().value(1));
    expectNoWarnings();
}

// The notepad opens with its ask field focused and is then left alone for hours: the bar draws
// nothing at rest (the cursor's blink aside, off here), and its rim and orb move only while an
// answer comes.
TEST_F(MeetingAskBarViewTest, AFocusedFieldLeftAloneDrawsNothingAndAnAnswerComingMoves)
{
    const int blink = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* field = h.find(QStringLiteral("askField"));
    field->forceActiveFocus();
    ASSERT_TRUE(h.waitForBehaviors());
    ASSERT_TRUE(field->hasActiveFocus());
    // The rim takes its busy look with the focus, and still draws nothing while left alone.
    auto* capsule = h.find(QStringLiteral("askCapsuleGlass"));
    auto* rim = capsule ? capsule->findChild<QQuickItem*>(QStringLiteral("floatingRim")) : nullptr;
    ASSERT_TRUE(rim);
    EXPECT_TRUE(rim->property("fastLayer").toBool());
    int frames = 0;
    QObject::connect(
        &h.window(), &QQuickWindow::afterRendering, &h.window(), [&] { ++frames; },
        Qt::DirectConnection);
    // Past the ease of any change the focus made, then counted.
    test::spinUntil([] { return false; }, 600);
    const auto framesOver = [&](int ms) {
        frames = 0;
        test::spinUntil([] { return false; }, ms);
        return frames;
    };
    EXPECT_EQ(framesOver(600), 0) << "focused and left alone";

    type(h, QStringLiteral("Who owns the launch?"));
    press(h, Qt::Key_Return);
    ASSERT_EQ(model->pending(), QStringLiteral("Who owns the launch?"));
    // A slow machine draws fewer frames a second, never none: moving is counted, not its rate.
    frames = 0;
    EXPECT_TRUE(test::spinUntil([&] { return frames > 3; }, 10000)) << "an answer coming";

    answer();
    ASSERT_TRUE(h.waitForBehaviors());
    ASSERT_FALSE(model->pending());
    test::spinUntil([] { return false; }, 600);
    EXPECT_EQ(framesOver(600), 0) << "answered and left alone";
    QGuiApplication::styleHints()->setCursorFlashTime(blink);
    expectNoWarnings();
}

// A failed follow-up shows its sentence under the answer that stays on the card.
TEST_F(MeetingAskBarViewTest, AFailureShowsUnderTheLastAnswer)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    model->ask(QStringLiteral("When?"), meeting);
    answer();
    answering->reply = tl::unexpected(WritingToolsError(WritingToolsError::Case::offline));
    model->ask(QStringLiteral("And who?"), meeting);
    answer();
    h.grab();

    auto* exchange = h.find(QStringLiteral("askExchange"));
    auto* error = h.find(QStringLiteral("askError"));
    ASSERT_TRUE(exchange && error);
    EXPECT_TRUE(exchange->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_GT(error->mapToScene({ 0, 0 }).y(), exchange->mapToScene({ 0, 0 }).y());
    EXPECT_EQ(h.find(QStringLiteral("askErrorText"))->property("text").toString(),
        MeetingAskModel::failed);
    save(h, "error");
    expectNoWarnings();
}

TEST_F(MeetingAskBarViewTest, ARightToLeftQuestionAlignsTheFieldToTheTrailingEdge)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* field = h.find(QStringLiteral("askField"));
    field->forceActiveFocus();
    type(h, QStringLiteral("1 "));
    EXPECT_EQ(field->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
    field->setProperty("text", QStringLiteral("1 מה"));
    h.settle();
    EXPECT_EQ(field->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
    expectNoWarnings();
}

TEST_F(MeetingAskBarViewTest, EarlierQuestionsOpenAtTheLastAnswerWithTheFollowUpFocused)
{
    // Read from the folder when the meeting's thread is first opened.
    model.reset();
    MeetingAskThread many;
    for (int i = 1; i <= 8; ++i) {
        many.exchanges.push_back({ QUuid::createUuid(), QStringLiteral("Question %1?").arg(i),
            QStringLiteral("A long answer that wraps over more than one line of the card, %1.")
                .arg(i),
            clock.now() });
    }
    many.save(meeting.id, *store);
    model = std::make_unique<MeetingAskModel>(
        meeting, MeetingAskModel::Services { threads, answering, &clock });
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* earlier = h.find(QStringLiteral("askEarlier"));
    ASSERT_TRUE(earlier && earlier->isVisible());

    h.click(earlier);
    h.grab();
    EXPECT_TRUE(model->open());
    EXPECT_TRUE(h.find(QStringLiteral("followUpField"))->hasActiveFocus());
    auto* conversation = h.find(QStringLiteral("askConversation"));
    ASSERT_TRUE(conversation);
    const double contentHeight = conversation->property("contentHeight").toDouble();
    EXPECT_GT(contentHeight, conversation->height());
    EXPECT_DOUBLE_EQ(
        conversation->property("contentY").toDouble(), contentHeight - conversation->height());
    expectNoWarnings();
}

} // namespace
} // namespace lumavert
