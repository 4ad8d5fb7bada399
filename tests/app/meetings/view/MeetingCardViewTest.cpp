#include "app/meetings/MeetingCards.h"
#include "app/meetings/qml/MeetingsModule.h"
#include "app/pill/RestingPill.h"
#include "app/styles/TourAnchors.h"
#include "app/ui/AppearanceMode.h"
#include "base/Text.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "platform/fake/FakeAnnouncer.h"
#include "platform/fake/FakeClock.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Content = MeetingCardShowing::Content;
using Kind = Content::Kind;
using Warning = RecordingHealth::Warning;

// The views need no panel: the card is drawn in the harness's window.
struct NoPanelDesktop final : MeetingCardDesktop
{
    PillPlacement::Desktop desktop() const override { return {}; }
    std::vector<Workspace::WindowInfo> windows() const override { return {}; }
    std::optional<qint32> frontmostPid() const override { return std::nullopt; }
    std::unique_ptr<MeetingCardPanel> makePanel(MeetingCardController&) override { return nullptr; }
};

struct NotepadActions final : MeetingCardActions
{
    bool notepad = false;
    void startNotes() override { }
    void stopNotes() override { }
    void keepRecording() override { }
    bool demoRunning() const override { return false; }
    void startDemo() override { }
    void finishTour() override { }
    bool turnOnCaptions() override { return true; }
    bool notepadShown() const override { return notepad; }
};

// Each card offscreen, light and dark, with no QML warning; with LUMAVERT_SCREENSHOT_DIR set each
// is saved for a person to look at.
class MeetingCardViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        Announcer::install(announcer);
        card = std::make_unique<MeetingCardController>(std::make_unique<NoPanelDesktop>(), clock);
        card->setActions(actions);
        NotificationCenter::defaultCenter().observe(
            RestingPill::actionNotification,
            [this](const QVariant& object) { posted.push_back(object.toString()); }, &context);
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        Announcer::install(nullptr);
    }

    static QmlHarness harness()
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { MeetingsModule::prepare(engine); }, QSize(560, 186));
    }
    QQuickItem* load(QmlHarness& h)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("cardController"), card.get());
        // A backdrop like a desktop's, so the glass shows as it would.
        QQuickItem* root
            = h.load("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Meetings\n"
                     "Rectangle { width: 560; height: 186\n"
                     "  color: Tokens.dark ? '#2b2d31' : '#dfe3e8'\n"
                     "  MeetingCardView { objectName: 'cardView'; anchors.bottom: parent.bottom;"
                     "    card: cardController }\n}\n");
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
        h.grab().save(QDir(shots).filePath(QStringLiteral("card-%1.png").arg(name)));
    }
    // On screen now: a card the loader let go of may linger until its deferred delete.
    static QQuickItem* onScene(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = onScene(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem* find(QmlHarness& h, const char* name)
    {
        return onScene(h.window().contentItem(), QString::fromLatin1(name));
    }
    static bool shown(QmlHarness& h, const char* name)
    {
        auto* item = find(h, name);
        return item && item->isVisible();
    }
    static QString textOf(QmlHarness& h, const char* name)
    {
        auto* item = find(h, name);
        return item ? item->property("text").toString() : QString();
    }
    static QRectF drawnRect(QmlHarness& h)
    {
        auto* view = find(h, "cardView");
        return view ? view->property("cardRect").toRectF() : QRectF();
    }
    void click(QmlHarness& h, const char* name)
    {
        auto* item = find(h, name);
        ASSERT_TRUE(item) << name;
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        h.settle();
    }

    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(15, 30), Qt::UTC) };
    std::shared_ptr<FakeAnnouncer> announcer = std::make_shared<FakeAnnouncer>();
    std::shared_ptr<NotepadActions> actions = std::make_shared<NotepadActions>();
    std::unique_ptr<MeetingCardController> card;
    QObject context;
    std::vector<QString> posted;
};

TEST_F(MeetingCardViewTest, EveryCardDrawsItsTextsAndButtonsInBothAppearances)
{
    const QString longDetail = QStringLiteral("Standup ").repeated(30);
    const struct
    {
        const char* name;
        Content content;
        const char* textObject;
        QString text;
        std::vector<const char*> present;
        std::vector<const char*> absent;
        double width;
    } cases[] = {
        { "suggestion", Content::suggestion(QStringLiteral("Zoom")), "offerTitle",
            QStringLiteral("Zoom. Take notes?"), { "offerPrimary", "offerNotNow", "offerMenu" },
            { "everyCall", "tourAnchor-cardPrimary" }, 470 },
        { "upcoming-untitled", Content::upcoming(QString()), "offerTitle",
            QStringLiteral("A meeting starts in a minute"), { "offerPrimary", "offerNotNow" },
            { "offerMenu", "everyCall", "tourAnchor-cardPrimary" }, 470 },
        // A long title is cut to one line; the card keeps its width.
        { "upcoming-long", Content::upcoming(longDetail), "offerTitle",
            Text::graphemePrefix(longDetail, 64).simplified()
                + QStringLiteral(" starts in a minute"),
            { "offerPrimary" }, {}, 470 },
        { "demo", Content::make(Kind::demo, QStringLiteral("Maya")), "offerTitle",
            QStringLiteral("Demo call with Maya. Take notes?"),
            { "offerPrimary", "offerNotNow", "tourAnchor-cardPrimary" },
            { "offerMenu", "everyCall" }, 470 },
        { "captions", Content::make(Kind::captions, QStringLiteral("Zoom")), "offerTitle",
            QStringLiteral("Spend about 75% less on this call"),
            { "offerPrimary", "offerNotNow", "everyCall" }, { "offerMenu" }, 470 },
        { "warning-mic", Content::warningCard(Warning::micDead), "warningText",
            QStringLiteral("Lumavert hears nothing from your microphone — is it muted?"),
            { "soundSettings", "dismissWarning" }, {}, 0 },
        // No "Allow": there is no such permission to send the user to here.
        { "warning-call-audio", Content::warningCard(Warning::noCallAudio), "warningText",
            QStringLiteral("Lumavert can't hear the other side of the call"), { "dismissWarning" },
            { "soundSettings" }, 0 },
        { "warning-lost", Content::warningCard(Warning::callAudioLost), "warningText",
            QStringLiteral("The call audio stopped — did your headphones change?"),
            { "dismissWarning" }, { "soundSettings" }, 0 },
        { "ending", Content::ending(clock.now().addMSecs(9200)), "countdownText",
            QStringLiteral("Call ended — notes stop in 10 s"), { "keepRecording", "stopNow" }, {},
            0 },
        { "tip",
            Content::make(Kind::tip, QStringLiteral("Captions on in Zoom. Only you see them.")),
            "tipText", QStringLiteral("Captions on in Zoom. Only you see them."), {}, {}, 0 },
        { "notes-on", Content::notesOn(), "notesOnCard", QString(), { "addMyNotes" }, {}, 0 },
    };
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        for (const auto& c : cases) {
            card->hide();
            card->show(c.content, std::nullopt);
            auto h = harness();
            ASSERT_TRUE(load(h)) << c.name;
            if (c.text.isEmpty())
                EXPECT_TRUE(shown(h, c.textObject)) << c.name;
            else
                EXPECT_EQ(textOf(h, c.textObject), c.text) << c.name;
            // A warning is read whole: the card is sized to it, never cut.
            if (QString::fromLatin1(c.textObject) == QStringLiteral("warningText")) {
                auto* warning = h.find(QStringLiteral("warningText"));
                ASSERT_TRUE(warning);
                EXPECT_FALSE(warning->property("truncated").toBool()) << c.name;
            }
            for (const char* name : c.present)
                EXPECT_TRUE(shown(h, name)) << c.name << " " << name;
            for (const char* name : c.absent)
                EXPECT_FALSE(shown(h, name)) << c.name << " " << name;
            // The card lies inside its panel, at the bottom centre; only it takes clicks.
            const QRectF drawn = drawnRect(h);
            EXPECT_FALSE(drawn.isEmpty()) << c.name;
            EXPECT_TRUE(QRectF(0, 0, 560, card->panelHeight()).contains(drawn)) << c.name;
            EXPECT_NEAR(drawn.center().x(), 280, 1) << c.name;
            if (c.width > 0)
                EXPECT_EQ(drawn.width(), c.width) << c.name;
            else
                EXPECT_GE(drawn.height(), 42) << c.name;
            // Every card wears the floating panels' rim, in its still form.
            auto* rim = h.find(QStringLiteral("floatingRim"));
            ASSERT_TRUE(rim && rim->isVisible()) << c.name;
            EXPECT_FALSE(rim->property("fastLayer").toBool()) << c.name;
            EXPECT_FALSE(rim->property("living").toBool()) << c.name;
            save(h, QString::fromLatin1(c.name) + "-" + AppearanceModes::rawValue(mode));
            EXPECT_TRUE(QmlHarness::messages().isEmpty())
                << c.name << ": " << QmlHarness::messages().join('\n').toStdString();
        }
    }
}

TEST_F(MeetingCardViewTest, CountdownTicksDownToZeroOnTheClock)
{
    card->show(Content::ending(clock.now().addMSecs(9200)), std::nullopt);
    auto h = harness();
    ASSERT_TRUE(load(h));
    EXPECT_EQ(textOf(h, "countdownText"), QStringLiteral("Call ended — notes stop in 10 s"));
    clock.advance(std::chrono::milliseconds(1200));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return textOf(h, "countdownText") == QStringLiteral("Call ended — notes stop in 8 s");
        },
        3000));
    clock.advance(std::chrono::seconds(20));
    ASSERT_TRUE(test::spinUntil(
        [&] {
            return textOf(h, "countdownText") == QStringLiteral("Call ended — notes stop in 0 s");
        },
        3000));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

TEST_F(MeetingCardViewTest, WarningAndEndingAnnounceThemselvesEachTimeTheyComeUp)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    card->show(Content::warningCard(Warning::callAudioLost), std::nullopt);
    h.settle();
    card->show(Content::ending(clock.now().addSecs(10)), std::nullopt);
    h.settle();
    card->show(Content::notesOn(), std::nullopt);
    card->hide();
    card->show(Content::warningCard(Warning::callAudioLost), std::nullopt);
    h.settle();
    std::vector<QString> said;
    for (const auto& [text, priority] : announcer->announced) {
        said.push_back(text);
        EXPECT_EQ(priority, Announcer::Priority::high);
    }
    EXPECT_EQ(said,
        (std::vector<QString> {
            QStringLiteral("The call audio stopped — did your headphones change?"),
            QStringLiteral("Call ended. Meeting notes stop in 10 seconds."),
            QStringLiteral("The call audio stopped — did your headphones change?") }));
}

// Only the demo card tells the tour where it is, and it tells the tour's own registry.
TEST_F(MeetingCardViewTest, DemoCardReportsItselfToTheTour)
{
    card->show(Content::make(Kind::demo, QStringLiteral("Maya")), std::nullopt);
    auto h = harness();
    ASSERT_TRUE(load(h));
    auto* reporter = find(h, "tourAnchor-cardPrimary");
    ASSERT_TRUE(reporter);
    const auto onScreen = TourAnchors::shared().screenRect(TourAnchor::cardPrimary);
    ASSERT_TRUE(onScreen);
    EXPECT_EQ(onScreen->size(), QSizeF(470, reporter->height()));
}

TEST_F(MeetingCardViewTest, NotesOnOffersTheNotepadOnlyWhileItIsClosed)
{
    actions->notepad = true;
    card->show(Content::notesOn(), 8);
    auto h = harness();
    ASSERT_TRUE(load(h));
    EXPECT_TRUE(shown(h, "notesOnCard"));
    EXPECT_FALSE(shown(h, "addMyNotes"));
}

// The buttons reach the controller: a real click on each path the cards take.
TEST_F(MeetingCardViewTest, ClicksReachTheCardsActions)
{
    auto h = harness();
    ASSERT_TRUE(load(h));
    card->show(Content::suggestion(QStringLiteral("Zoom")), std::nullopt);
    h.settle();
    click(h, "offerPrimary");
    click(h, "offerNotNow");
    EXPECT_EQ(
        posted, (std::vector { QStringLiteral("startMeetingNotes"), QStringLiteral("notNow") }));

    card->show(Content::make(Kind::captions, QStringLiteral("Zoom")), std::nullopt);
    h.settle();
    click(h, "everyCall");
    click(h, "offerPrimary");
    EXPECT_EQ(SettingsStore().meetingCaptions(), MeetingCaptionsMode::always);
    EXPECT_FALSE(card->content());

    card->show(Content::warningCard(Warning::callAudioLost), std::nullopt);
    h.settle();
    click(h, "dismissWarning");
    EXPECT_FALSE(card->content());
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join('\n').toStdString();
}

} // namespace
} // namespace lumavert
