#include "app/shell/ShellModule.h"
#include "app/transcribe/TranscribeNavigator.h"
#include "app/transcribe/TranscribePageModel.h"
#include "app/transcribe/VoiceMessageDetailModel.h"
#include "app/transcribe/VoiceTranscript.h"
#include "app/transcribe/qml/TranscribeModule.h"
#include "app/ui/AppearanceMode.h"
#include "platform/LanguageIdentifier.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/meetings/MeetingPageFixtures.h"
#include "tests/app/transcribe/KeptAudioFixture.h"
#include "tests/app/transcribe/PageRead.h"
#include "tests/app/transcribe/VoiceMessageFixture.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/QmlHarness.h"
#include "tests/support/RecordingImportQueue.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QQmlContext>
#include <QTest>

namespace lumavert::test {
namespace {

// A voice message's page inside the Transcribe page, offscreen in both appearances, failing on
// any QML warning; with LUMAVERT_SCREENSHOT_DIR set each state is saved for a person to see.
class VoiceMessageDetailViewTest : public KeptAudioFixture
{
protected:
    void SetUp() override
    {
        KeptAudioFixture::SetUp();
        freshDefaults();
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        shared = std::make_shared<MeetingStore>(store());
        actions = std::make_unique<FakePageActions>(shared);
        work = std::make_unique<TranscribeWork>(
            TranscribeWork::Services { store(), clients, languages });
    }
    void TearDown() override
    {
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
    }

    // Three speakers, a summary, two translations (one right-to-left) and a reply.
    Meeting sample()
    {
        Meeting meeting = item(Meeting::Kind::voiceMessage, Meeting::Status::ready(), 95);
        meeting.title = QStringLiteral("Dinner on Friday");
        meeting.startedAt = QDateTime(QDate(2026, 3, 2), QTime(15, 30));
        meeting.spokenLanguage = QStringLiteral("de-DE");
        meeting.sourceName = QStringLiteral("PTT-20260302-WA0007.opus");
        meeting.titleIsUser = true;
        meeting.transcript = {
            { QStringLiteral("Lena"),
                QStringLiteral("Hallo ihr beiden! Habt ihr am Freitag Zeit? Wir wollen grillen."),
                0.0 },
            { QStringLiteral("Jonas"), QStringLiteral("Ich bringe den Salat mit."), 40.0 },
            { QStringLiteral("Mia"), QStringLiteral("Um sieben passt mir gut. Bis dann!"), 65.0 },
        };
        meeting.gist = QStringLiteral("Lena invites you to a barbecue on Friday at seven.");
        meeting.gistLanguage = QStringLiteral("en-US");
        meeting.saveTranslation(QStringLiteral("Hi you two! Are you free on Friday? We want to "
                                               "barbecue. I'll bring the salad. Seven works."),
            QStringLiteral("en-US"));
        meeting.saveTranslation(QStringLiteral("سلام به هر دوی شما! جمعه وقت دارید؟ "
                                               "می‌خواهیم "
                                               "کباب کنیم."),
            QStringLiteral("fa-IR"));
        meeting.replies = std::vector<Meeting::SavedReply> {
            { QStringLiteral("Klingt super, wir sind dabei!"), QStringLiteral("de-DE"),
                QStringLiteral("say we're in"), QDateTime(QDate(2026, 3, 2), QTime(15, 42)) }
        };
        return saved(meeting);
    }
    std::unique_ptr<TranscribePageModel> page()
    {
        TranscribePageModel::Services services;
        services.store = shared;
        services.actions = actions.get();
        services.imports = &queue;
        services.navigator = &navigator;
        services.clock = &clock;
        services.player = playerServices();
        services.work = work.get();
        auto model = std::make_unique<TranscribePageModel>(std::move(services));
        EXPECT_TRUE(test::readToTheEnd(*model));
        return model;
    }
    static QmlHarness harness(int height = 1500)
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) {
                ShellModule::prepare(engine);
                TranscribeModule::prepare(engine);
            },
            QSize(900, height));
    }
    static QQuickItem* load(QmlHarness& h, QObject* model, int height = 1500)
    {
        h.engine().rootContext()->setContextProperty(QStringLiteral("viewModel"), model);
        return h.load(QByteArray("import QtQuick\nimport Lumavert.Transcribe\n"
                                 "TranscribePage { width: 900; height: ")
            + QByteArray::number(height) + "; model: viewModel }\n");
    }
    static void save(QmlHarness& h, const QString& name)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.waitForBehaviors();
        h.grab().save(QDir(shots).filePath(QStringLiteral("voice-detail-%1.png").arg(name)));
    }
    static QQuickItem* child(QQuickItem* root, const char* name)
    {
        if (!root)
            return nullptr;
        for (QQuickItem* item : root->childItems()) {
            if (item->objectName() == QLatin1String(name))
                return item;
            if (QQuickItem* deeper = child(item, name))
                return deeper;
        }
        return nullptr;
    }
    static bool shown(QQuickItem* item) { return item && item->isVisible(); }
    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    std::shared_ptr<MeetingStore> shared;
    std::unique_ptr<FakePageActions> actions;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(16, 0)) };
    RecordingImportQueue queue { clock };
    TranscribeNavigator navigator;
    TextScript script;
    std::shared_ptr<ScriptedTextClients> clients
        = std::make_shared<ScriptedTextClients>(script, clock);
    std::shared_ptr<FixedLanguages> languages = std::make_shared<FixedLanguages>();
    std::unique_ptr<TranscribeWork> work;
};

TEST_F(VoiceMessageDetailViewTest, AReadyMessageShowsItsTranscriptSectionsAndReplies)
{
    const Meeting message = sample();
    put(message, QStringLiteral("audio.m4a"));
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto model = page();
        auto h = harness();
        ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
        model->activate(message.id.toString());
        h.settle();
        ASSERT_NE(model->voiceDetailModel(), nullptr);
        EXPECT_TRUE(shown(h.find("voiceMessageDetail")));
        EXPECT_EQ(h.find("meetingDetail"), nullptr) << "a voice message has its own page";
        EXPECT_EQ(h.find("backTitle")->property("text").toString(), "Transcribe");
        EXPECT_TRUE(shown(h.find("copyButton")));
        EXPECT_TRUE(shown(h.find("exportButton")));
        EXPECT_TRUE(shown(h.find("playerBar")));
        EXPECT_TRUE(shown(h.find("hint")));
        EXPECT_TRUE(shown(h.find("summarizeButton")));
        EXPECT_FALSE(shown(h.find("failureCard")));

        QQuickItem* first = h.find("paragraph-0");
        ASSERT_TRUE(first);
        EXPECT_TRUE(shown(child(first, "speaker"))) << "three speakers: names show";
        EXPECT_EQ(child(first, "speaker")->property("text").toString(), "Lena");
        EXPECT_TRUE(shown(h.find("summarySection")));
        QQuickItem* persian = h.find("translation-fa-IR");
        ASSERT_TRUE(shown(persian));
        EXPECT_EQ(child(persian, "sectionText")->property("horizontalAlignment").toInt(),
            int(Qt::AlignRight));
        EXPECT_EQ(child(h.find("translation-en-US"), "sectionText")
                      ->property("horizontalAlignment")
                      .toInt(),
            int(Qt::AlignLeft));
        EXPECT_TRUE(shown(h.find("repliesSection")));
        EXPECT_TRUE(child(h.find("reply-0"), "replyCaption")
                        ->property("text")
                        .toString()
                        .endsWith(QStringLiteral(" · you asked “say we're in”")));

        // The second sentence is heard: it is the one highlighted.
        auto* player = qobject_cast<TranscriptPlayer*>(model->voiceDetailModel()->player());
        ASSERT_TRUE(player && player->available());
        const auto& timed = model->voiceDetailModel()->timedTranscript().timed();
        ASSERT_GE(timed.size(), 3u);
        player->cursor()->update(timed[1].start + 0.1);
        h.settle();
        QQuickItem* sentences = child(first, "sentences");
        ASSERT_TRUE(sentences);
        EXPECT_EQ(sentences->property("selectedText").toString(), timed[1].text);
        save(h, QStringLiteral("ready-") + AppearanceModes::rawValue(mode));
        expectNoWarnings();
    }
}

TEST_F(VoiceMessageDetailViewTest, AClickOnASentencePlaysFromItsStart)
{
    const Meeting message = sample();
    put(message, QStringLiteral("audio.m4a"));
    auto model = page();
    auto h = harness();
    ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
    model->activate(message.id.toString());
    h.settle();
    auto* player = qobject_cast<TranscriptPlayer*>(model->voiceDetailModel()->player());
    ASSERT_TRUE(player);
    const auto& timed = model->voiceDetailModel()->timedTranscript().timed();
    QQuickItem* third = child(h.find("paragraph-2"), "sentences");
    ASSERT_TRUE(third);
    // The second sentence of the last paragraph.
    int index = -1;
    for (size_t i = 0; i < timed.size(); ++i)
        if (timed[i].segment == 2 && index < 0 && timed[i].text.startsWith(QStringLiteral("Bis")))
            index = int(i);
    ASSERT_GE(index, 0);
    const int offset = int(third->property("text").toString().indexOf(QStringLiteral("Bis")));
    QRectF rect;
    QMetaObject::invokeMethod(
        third, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, offset + 1));
    QTest::mouseClick(&h.window(), Qt::LeftButton, {},
        third->mapToScene(rect.center() + QPointF(2, 0)).toPoint());
    EXPECT_TRUE(player->playing());
    EXPECT_NEAR(player->time(), timed[size_t(index)].start, 1e-9);
    expectNoWarnings();
}

TEST_F(VoiceMessageDetailViewTest, WhilePlayingThePageKeepsTheHeardParagraphInTheMiddle)
{
    Meeting message = sample();
    for (int i = 0; i < 12; ++i)
        message.transcript.push_back({ i % 2 ? QStringLiteral("Lena") : QStringLiteral("Jonas"),
            QStringLiteral("Noch ein Satz, damit die Seite rollt. Und noch einer."),
            70.0 + i * 2 });
    message = saved(message);
    put(message, QStringLiteral("audio.m4a"));
    auto model = page();
    auto h = harness(600);
    ASSERT_TRUE(load(h, model.get(), 600)) << QmlHarness::messages().join('\n').toStdString();
    model->activate(message.id.toString());
    h.settle();
    auto* player = qobject_cast<TranscriptPlayer*>(model->voiceDetailModel()->player());
    ASSERT_TRUE(player);
    auto* scroller = h.find<QQuickItem>("detailScroller");
    ASSERT_TRUE(scroller);
    const auto& timed = model->voiceDetailModel()->timedTranscript().timed();
    const auto firstOf = [&timed](int segment) {
        for (const auto& sentence : timed)
            if (sentence.segment == segment)
                return sentence.start;
        return -1.0;
    };

    // Paused: the highlight moves, the page stays.
    player->cursor()->update(firstOf(9) + 0.01);
    QTest::qWait(400);
    EXPECT_EQ(scroller->property("contentY").toDouble(), 0);

    player->play(0.0);
    QTest::qWait(50);
    media->last()->tick(firstOf(9) + 0.01);
    QTest::qWait(400);
    QQuickItem* heard = h.find("paragraph-9");
    ASSERT_TRUE(heard);
    const double middle = heard->mapToItem(scroller, QPointF(0, heard->height() / 2)).y();
    EXPECT_GT(scroller->property("contentY").toDouble(), 0);
    EXPECT_NEAR(middle, scroller->height() / 2, 2) << "the paragraph heard is centred";
    expectNoWarnings();
}

TEST_F(VoiceMessageDetailViewTest, ALongTranscriptMakesOnlyTheParagraphsNearTheView)
{
    Meeting message = sample();
    message.transcript.clear();
    constexpr int kParagraphs = 10000;
    for (int i = 0; i < kParagraphs; ++i)
        message.transcript.push_back({ i % 2 ? QStringLiteral("Lena") : QStringLiteral("Jonas"),
            QStringLiteral("Satz %1 des Gesprächs.").arg(i), i * 2.0 });
    message = saved(message);
    put(message, QStringLiteral("audio.m4a"));
    auto model = page();
    auto h = harness(600);
    ASSERT_TRUE(load(h, model.get(), 600)) << QmlHarness::messages().join('\n').toStdString();
    model->activate(message.id.toString());
    h.settle();
    h.grab();
    const std::function<int(QQuickItem*)> made = [&made](QQuickItem* item) {
        int count = item->objectName().startsWith(QLatin1String("paragraph-")) ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += made(child);
        return count;
    };
    ASSERT_TRUE(h.find("paragraph-0"));
    EXPECT_LE(made(h.window().contentItem()), 150);
    auto* scroller = h.find<QQuickItem>("detailScroller");
    ASSERT_TRUE(scroller);
    scroller->setProperty("contentY", scroller->property("contentHeight").toDouble() * 0.75);
    h.grab();
    EXPECT_EQ(h.find("paragraph-0"), nullptr);
    EXPECT_LE(made(h.window().contentItem()), 150);
    bool middleShown = false;
    for (int i = 6000; i < 9000 && !middleShown; ++i) {
        QQuickItem* paragraph = h.find(QStringLiteral("paragraph-%1").arg(i));
        middleShown = paragraph && paragraph->isVisible()
            && paragraph->mapToItem(scroller, QPointF(0, 0)).y() >= 0
            && paragraph->mapToItem(scroller, QPointF(0, 0)).y() < scroller->height();
    }
    EXPECT_TRUE(middleShown) << "three quarters down, the paragraphs there are in view";
    expectNoWarnings();
}

TEST_F(VoiceMessageDetailViewTest, TheRenameAlertAndTheConfirmationsReachTheController)
{
    const Meeting message = sample();
    const QString kept = put(message, QStringLiteral("audio.m4a"));
    auto model = page();
    auto h = harness();
    ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
    model->activate(message.id.toString());
    h.settle();
    VoiceMessageDetailModel* detail = model->voiceDetailModel();
    ASSERT_TRUE(detail);
    QQuickItem* root = h.find("voiceMessageDetail");
    ASSERT_TRUE(root);
    const auto dialog
        = [root](const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); };
    const auto inside = [&h](QObject* popup, const char* name) {
        return h.findIn(
            popup->property("contentItem").value<QQuickItem*>(), QString::fromLatin1(name));
    };
    const auto click = [&h](QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        h.settle();
    };

    detail->beginRename();
    h.settle();
    QObject* rename = dialog("renameDialog");
    ASSERT_TRUE(rename && rename->property("visible").toBool());
    QQuickItem* field = inside(rename, "titleField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->property("text").toString(), "Dinner on Friday");
    field->setProperty("text", QStringLiteral("  Grillen am Freitag "));
    click(inside(rename, "renameButton"));
    EXPECT_FALSE(rename->property("visible").toBool());
    EXPECT_FALSE(detail->renaming());
    ASSERT_FALSE(actions->calls.empty());
    EXPECT_EQ(actions->calls.back(), "renameMeeting Grillen am Freitag");

    detail->setConfirmDeleteAudio(true);
    h.settle();
    QObject* audioConfirm = dialog("deleteAudioConfirm");
    ASSERT_TRUE(audioConfirm && audioConfirm->property("visible").toBool());
    click(inside(audioConfirm, "confirmButton"));
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_TRUE(store().load(message.id)->audioRemoved.value_or(false));
    EXPECT_FALSE(detail->confirmDeleteAudio());

    // Another item opened meanwhile: the alert of the last one does not stay to rename it.
    Meeting other = sample();
    other.title = QStringLiteral("Another note");
    other.startedAt = other.startedAt.addSecs(60);
    other.id = QUuid::createUuid();
    saved(other);
    model->reload();
    ASSERT_TRUE(test::readToTheEnd(*model));
    detail->beginRename();
    h.settle();
    ASSERT_TRUE(rename->property("visible").toBool());
    model->activate(other.id.toString());
    h.settle();
    EXPECT_FALSE(rename->property("visible").toBool());
    // By its item: the new page may live where the old one did.
    ASSERT_TRUE(model->voiceDetailModel());
    ASSERT_EQ(model->voiceDetailModel()->meeting().id, other.id);
    EXPECT_EQ(root, h.find("voiceMessageDetail")) << "the same view shows the other item";
    model->activate(message.id.toString());
    h.settle();
    detail = model->voiceDetailModel();

    detail->setConfirmDelete(true);
    h.settle();
    QObject* deleteConfirm = dialog("deleteConfirm");
    ASSERT_TRUE(deleteConfirm && deleteConfirm->property("visible").toBool());
    click(inside(deleteConfirm, "confirmButton"));
    EXPECT_EQ(actions->calls.back(), "deleteMeeting");
    h.settle();
    EXPECT_EQ(model->voiceDetailModel(), nullptr) << "back at the list";
    EXPECT_TRUE(shown(h.find("listPage")));
    expectNoWarnings();
}

TEST_F(VoiceMessageDetailViewTest, AFailedMessageShowsOnlyItsHeaderAndTheFailure)
{
    const Meeting message = saved([this] {
        Meeting meeting = sample();
        meeting.status = Meeting::Status::failed(QStringLiteral("This file has no sound."));
        return meeting;
    }());
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        actions->calls.clear();
        auto model = page();
        auto h = harness();
        ASSERT_TRUE(load(h, model.get())) << QmlHarness::messages().join('\n').toStdString();
        model->activate(message.id.toString());
        h.settle();
        EXPECT_TRUE(shown(h.find("moreButton")));
        EXPECT_TRUE(shown(h.find("failureCard")));
        EXPECT_EQ(h.find("failureText")->property("text").toString(), "This file has no sound.");
        for (const char* hidden : { "copyButton", "exportButton", "playerBar", "voiceTranscript",
                 "actionRow", "summarySection", "repliesSection", "progressCard" })
            EXPECT_FALSE(shown(h.find(hidden))) << hidden;
        QTest::mouseClick(&h.window(), Qt::LeftButton, {},
            h.find("tryAgain")->mapToScene(QPointF(10, 10)).toPoint());
        EXPECT_EQ(actions->calls, std::vector<QString>({ QStringLiteral("processMeeting") }));
        save(h, QStringLiteral("failed-") + AppearanceModes::rawValue(mode));
        expectNoWarnings();
    }
}

} // namespace
} // namespace lumavert::test
