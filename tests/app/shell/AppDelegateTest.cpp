#include "app/shell/AppDelegate.h"
#include "app/ask/AskController.h"
#include "app/library/DraftsModel.h"
#include "app/library/QuickDraftController.h"
#include "app/pill/RestingPill.h"
#include "app/pill/StatusItemController.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/TrayWiring.h"
#include "app/shell/UpdateCardController.h"
#include "app/shell/UrlCommands.h"
#include "app/updates/Updater.h"
#include "core/foundation/KeychainStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SnippetStore.h"
#include "core/history/DraftStore.h"
#include "platform/LoginItem.h"

#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSecretStore.h"
#include "tests/support/LogLines.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;

// Records the files the shell hands to the import, among the controller's calls.
class RecordingOpenedFiles final : public AppDelegate::OpenedFiles
{
public:
    explicit RecordingOpenedFiles(QStringList* calls)
        : m_calls(calls)
    {
    }
    void open(const QStringList& files, bool launching) override
    {
        *m_calls
            << QStringLiteral("import%1 %2").arg(launching ? " at launch" : "", files.join(u','));
    }

private:
    QStringList* m_calls;
};

// Records what the shell asks of the dictation controller, in order.
class RecordingController final : public DictationControlling
{
public:
    explicit RecordingController(QStringList* calls)
        : m_calls(calls)
    {
    }
    void start(bool openMainWindow) override
    {
        *m_calls << (openMainWindow ? QStringLiteral("start, main window")
                                    : QStringLiteral("start"));
    }
    void openMain(MainSection section) override
    {
        *m_calls << QStringLiteral("main ") + toRaw(section);
    }
    void openTranscribe() override { *m_calls << QStringLiteral("transcribe"); }
    void newDraft() override { *m_calls << QStringLiteral("new draft"); }
    void showOnboarding() override { *m_calls << QStringLiteral("onboarding"); }
    bool startHandsFree(SessionPurpose) override
    {
        *m_calls << QStringLiteral("hands-free");
        return true;
    }
    void handle(HotkeyIntent) override { *m_calls << QStringLiteral("intent"); }
    void finalizeForTermination() override { *m_calls << QStringLiteral("finalize"); }
    void showNotice(const QString& text, std::optional<PillAction> action, double) override
    {
        *m_calls << QStringLiteral("notice %1 [%2]").arg(text, action ? rawValue(*action) : "-");
    }
    bool isClosingRecording() const override { return closing; }
    void deleteAllHistory() override { *m_calls << QStringLiteral("delete all history"); }
    UpdatePrompt::Activity activity() const override { return doing; }

    bool closing = false;
    UpdatePrompt::Activity doing;

private:
    QStringList* m_calls;
};

class AppDelegateTest : public ::testing::Test
{
protected:
    AppDelegate::Options options(SingleInstance::Role role = SingleInstance::Role::primary)
    {
        AppDelegate::Options o;
        o.claimInstance = [role](const QStringList&) { return role; };
        o.installBackends = [this] { ++backendInstalls; };
        o.makeDictationController = [this] {
            auto made = std::make_unique<RecordingController>(&calls);
            controller = made.get();
            return made;
        };
        o.showSettings = [this](const std::optional<QString>& anchor) {
            calls << QStringLiteral("settings ") + anchor.value_or(QStringLiteral("-"));
            // Every opening first points the window's delete-all action at the controller.
            emit SettingsWindowController::shared().deleteAllHistoryRequested();
        };
        o.clock = &clock;
        o.startUpdater = false;
        o.showStatusItem = false;
        o.openedFiles = std::make_shared<RecordingOpenedFiles>(&calls);
        return o;
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    FakeClock clock;
    QStringList calls;
    RecordingController* controller = nullptr;
    int backendInstalls = 0;
};

TEST_F(AppDelegateTest, ASecondInstanceStopsBeforeBuildingAnything)
{
    AppDelegate delegate(options(SingleInstance::Role::secondary));
    EXPECT_FALSE(delegate.applicationWillFinishLaunching({ QStringLiteral("lumavertmac://home") }));
    EXPECT_EQ(backendInstalls, 0);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AppDelegateTest, OnlyAPlainUserLaunchOpensTheMainWindow)
{
    struct Case
    {
        QStringList arguments;
        QString start;
    };
    const Case cases[] = {
        { {}, QStringLiteral("start, main window") },
        { { QStringLiteral("--login-item") }, QStringLiteral("start") },
        { { QStringLiteral("lumavertmac://meetings") }, QStringLiteral("start") },
        { { QStringLiteral("/home/u/talk.m4a") }, QStringLiteral("start") },
        { { QStringLiteral("not a url") }, QStringLiteral("start") }, // a file name with spaces
    };
    for (const Case& c : cases) {
        calls.clear();
        AppDelegate delegate(options());
        ASSERT_TRUE(delegate.applicationWillFinishLaunching(c.arguments));
        EXPECT_EQ(backendInstalls > 0, true);
        delegate.applicationDidFinishLaunching();
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.first(), c.start) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(AppDelegateTest, WhatArrivesWhileLaunchingIsCarriedOutOnceAfterLaunchInOrder)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching(
        { QStringLiteral("lumavertmac://settings/privacy"), QStringLiteral("/a/one.m4a") }));
    // Another launch hands over more before this one has finished.
    delegate.handleArguments({ QStringLiteral("lumavertmac://drafts/new"),
        QStringLiteral("file:///a/two%20b.m4a"), QStringLiteral("/a/three.m4a") });
    EXPECT_TRUE(calls.isEmpty());

    delegate.applicationDidFinishLaunching();
    settle();
    EXPECT_EQ(calls,
        (QStringList {
            "start", "settings privacy", "delete all history", "main drafts", "new draft" }));
    clock.advance(AppDelegate::launchFilesDelay - 1ms);
    EXPECT_EQ(calls.size(), 5);
    clock.advance(1ms);
    EXPECT_EQ(calls.size(), 6);
    EXPECT_EQ(
        calls.last(), QStringLiteral("import at launch /a/one.m4a,/a/two b.m4a,/a/three.m4a"));
    clock.advance(5s);
    settle();
    EXPECT_EQ(calls.size(), 6);
}

TEST_F(AppDelegateTest, OnceRunningUrlsAndFilesAreActedOnAtOnce)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    calls.clear();
    delegate.handleArguments({ QStringLiteral("lumavertmac://stop"), QStringLiteral("/x/a.wav"),
        QStringLiteral("/x/b.wav"), QStringLiteral("lumavertmac://Drafts") });
    // Files go in one call, synchronously; URL commands after the handler has returned.
    EXPECT_EQ(calls, QStringList { QStringLiteral("import /x/a.wav,/x/b.wav") });
    settle();
    EXPECT_EQ(calls, (QStringList { "import /x/a.wav,/x/b.wav", "intent" }));

    delegate.applicationShouldTerminate();
    EXPECT_EQ(calls.last(), QStringLiteral("finalize"));
}

TEST_F(AppDelegateTest, LaunchingAgainWithNothingToOpenOpensTheMainWindow)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    calls.clear();
    delegate.handleSecondLaunch({});
    EXPECT_EQ(calls, QStringList { QStringLiteral("main dictation") });
    // A start at login while it already runs stays in the background.
    calls.clear();
    delegate.handleSecondLaunch({ QString::fromLatin1(LoginItem::launchArgument) });
    EXPECT_TRUE(calls.isEmpty());

    // With something to open, that is what happens, and the window stays as it is.
    calls.clear();
    delegate.handleSecondLaunch({ QStringLiteral("/x/a.wav") });
    EXPECT_EQ(calls, QStringList { QStringLiteral("import /x/a.wav") });

    // A desktop shortcut's command runs its shortcut and leaves the window as it is; options
    // of no one's still bring it up.
    for (const char* option : { UrlCommands::toggleHandsFreeOption,
             ShortcutOptions::writingToolsOption, ShortcutOptions::toggleAskOption }) {
        calls.clear();
        delegate.handleSecondLaunch({ QString::fromLatin1(option) });
        settle();
        EXPECT_FALSE(calls.contains(QStringLiteral("main dictation"))) << option;
    }
    calls.clear();
    delegate.handleSecondLaunch({ QStringLiteral("--writing-tool") });
    EXPECT_EQ(calls, QStringList { QStringLiteral("main dictation") });
}

// A desktop shortcut runs the application with the toggle each time: the first run launches it,
// the later ones reach it as second launches; none opens the main window.
TEST_F(AppDelegateTest, TheHandsFreeToggleStartsAndFinishesWithoutTheMainWindow)
{
    const QString toggle = QString::fromLatin1(UrlCommands::toggleHandsFreeOption);
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({ toggle }));
    delegate.applicationDidFinishLaunching();
    settle();
    EXPECT_EQ(calls, (QStringList { "start", "hands-free" }));

    calls.clear();
    controller->doing.dictating = true;
    delegate.handleSecondLaunch({ toggle });
    settle();
    EXPECT_EQ(calls, QStringList { QStringLiteral("intent") });

    calls.clear();
    controller->doing.dictating = false;
    delegate.handleSecondLaunch({ toggle });
    settle();
    EXPECT_EQ(calls, QStringList { QStringLiteral("hands-free") });
}

TEST_F(AppDelegateTest, SettingsOpenTheSettingsWindowAtTheirAnchor)
{
    struct Case
    {
        QString url;
        QString opened;
    };
    const Case cases[] = {
        { QStringLiteral("lumavertmac://settings"), QStringLiteral("settings -") },
        { QStringLiteral("lumavertmac://settings/privacy"), QStringLiteral("settings privacy") },
        { QStringLiteral("lumavertmac://settings/a/b"), QStringLiteral("settings a") },
    };
    auto delegate = std::make_unique<AppDelegate>(options());
    ASSERT_TRUE(delegate->applicationWillFinishLaunching({}));
    delegate->applicationDidFinishLaunching();
    for (const Case& c : cases) {
        calls.clear();
        delegate->handleGetURL(c.url);
        settle();
        EXPECT_EQ(calls, (QStringList { c.opened, "delete all history" })) << c.url.toStdString();
    }
    // The connection goes with the delegate: the window never reaches a controller that is gone.
    delegate.reset();
    calls.clear();
    emit SettingsWindowController::shared().deleteAllHistoryRequested();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(AppDelegateTest, TheApplicationsOwnLinksOpenedFromInsideAreHandledInProcess)
{
    struct Case
    {
        QString url;
        QString done;
    };
    // What the settings' "Show setup again" and the views' links open.
    const Case cases[] = {
        { QStringLiteral("lumavertmac://onboarding"), QStringLiteral("onboarding") },
        { QStringLiteral("lumavertmac://settings/microphone"),
            QStringLiteral("settings microphone") },
        { QStringLiteral("lumavertmac://drafts"), QStringLiteral("main drafts") },
    };
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_TRUE(QDesktopServices::openUrl(QUrl(c.url)));
        settle();
        EXPECT_EQ(calls.value(0), c.done) << c.url.toStdString();
    }
}

TEST_F(AppDelegateTest, TheUpdaterAndTheUpdateCardSeeWhatTheUserIsDoing)
{
    AppDelegate::Options o = options();
    o.startUpdater = true;
    AppDelegate delegate(o);
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(delegate.updateCard(), nullptr);

    controller->doing.dictating = true;
    EXPECT_TRUE(Updater::shared().activity().dictating);
    // A ready update waits while the user dictates, and while a meeting is recorded.
    delegate.updateCard()->offerReady(UpdateInfo { "1.2.0", "120", std::nullopt });
    EXPECT_FALSE(delegate.updateCard()->content());
    controller->doing = {};
    controller->doing.meetingRecording = true;
    EXPECT_TRUE(Updater::shared().activity().meetingRecording);
    delegate.updateCard()->tick();
    EXPECT_FALSE(delegate.updateCard()->content());

    const QDateTime landed = clock.now();
    controller->doing = {};
    controller->doing.lastLanding = landed;
    EXPECT_EQ(Updater::shared().activity().lastLanding, landed);
    clock.advance(std::chrono::seconds(4));
    delegate.updateCard()->tick();
    EXPECT_TRUE(delegate.updateCard()->content());
}

// The icon goes up first: the controllers take most of a launch, and the tray waits for none of
// them. Its menu still offers what they wire once they are made.
TEST_F(AppDelegateTest, TheStatusItemIsMadeBeforeTheControllersAndOffersTheirItems)
{
    AppDelegate::Options o = options();
    o.showStatusItem = true;
    AppDelegate* launching = nullptr;
    bool itemFirst = false;
    o.makeDictationController = [&] {
        itemFirst = launching && launching->statusItem();
        auto made = std::make_unique<RecordingController>(&calls);
        controller = made.get();
        return made;
    };
    AppDelegate delegate(o);
    launching = &delegate;
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    settle();
    EXPECT_TRUE(itemFirst);
    ASSERT_TRUE(delegate.statusItem());
    for (const auto command :
        { StatusItemController::Command::quickDraft, StatusItemController::Command::newDraft })
        EXPECT_TRUE(delegate.statusItem()->action(command)->isVisible());
}

// The tray's "Dictation history" opens the dictation section, the history's page.
TEST_F(AppDelegateTest, TheTraysHistoryItemOpensTheHistoryPage)
{
    AppDelegate::Options o = options();
    o.showStatusItem = true;
    AppDelegate delegate(o);
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    settle();
    ASSERT_TRUE(delegate.statusItem());
    QAction* history = delegate.statusItem()->action(StatusItemController::Command::openHistory);
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(history->text(), QStringLiteral("Dictation history"));
    EXPECT_EQ(history->shortcut(), QKeySequence(QStringLiteral("Ctrl+Y")));
    calls.clear();
    history->trigger();
    settle();
    EXPECT_EQ(calls, QStringList { QStringLiteral("main dictation") });
}

TEST_F(AppDelegateTest, WithoutAPanelClosingTheLastWindowSaysHowToGetBack)
{
    if (QDBusConnection::sessionBus().interface()
        && QDBusConnection::sessionBus()
               .interface()
               ->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"))
               .value())
        GTEST_SKIP() << "a panel's watcher runs on this bus";
    AppDelegate::Options o = options();
    o.showStatusItem = true;
    AppDelegate delegate(o);
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.statusItem());
    EXPECT_FALSE(delegate.statusItem()->hasHost());
    const QString notice
        = QStringLiteral("notice %1 [-]").arg(QString::fromUtf8(TrayWiring::stillRunningNotice));

    // Only this test's windows are open: earlier tests of this process may leave theirs.
    for (QWindow* left : QGuiApplication::topLevelWindows())
        left->hide();
    settle();
    // A window hidden before it reached the screen (placed, then shown) was closed by nobody.
    calls.clear();
    {
        QWindow placed;
        placed.show();
        placed.hide();
        settle();
    }
    EXPECT_FALSE(calls.contains(notice)) << calls.join(u'|').toStdString();
    QWindow main;
    QWindow settings;
    QWindow pill;
    pill.setFlags(Qt::Tool | Qt::FramelessWindowHint);
    for (QWindow* window : { &main, &settings, &pill })
        window->show();
    // Only a window that reached the screen counts as closed by the user; a loaded X server
    // exposes it a while after show().
    ASSERT_TRUE(test::spinUntil([&] { return main.isExposed() && settings.isExposed(); }));
    calls.clear();
    // The pill coming and going, and a window closing while another stays, say nothing.
    pill.hide();
    settings.close();
    settle();
    EXPECT_FALSE(calls.contains(notice)) << calls.join(u'|').toStdString();
    main.close();
    settle();
    EXPECT_EQ(calls, QStringList { notice });
}

TEST_F(AppDelegateTest, QuittingWaitsForTheRecordingToCloseOnTheEventLoop)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(controller, nullptr);

    // The recording closes on the event loop, as the capture's tail and file close do.
    controller->closing = true;
    QTimer::singleShot(30, [this] { controller->closing = false; });
    QElapsedTimer waited;
    waited.start();
    delegate.applicationShouldTerminate();
    EXPECT_FALSE(controller->closing);
    EXPECT_EQ(calls.last(), QStringLiteral("finalize"));
    EXPECT_LT(waited.elapsed(), AppDelegate::recordingCloseLimit.count());
}

TEST_F(AppDelegateTest, QuittingGivesUpOnARecordingThatNeverCloses)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    controller->closing = true;
    test::LogLines log;
    QElapsedTimer waited;
    waited.start();
    delegate.applicationShouldTerminate();
    EXPECT_GE(waited.elapsed() + 50, AppDelegate::recordingCloseLimit.count());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("quitting before the recording was closed")));
}

TEST_F(AppDelegateTest, LaunchRunsTheMigrationsAndSetsTheIcon)
{
    test::freshDefaults();
    const auto defaults = UserDefaults::standard();
    defaults->set(QStringLiteral("toneProfiles"), QStringLiteral("[]"));
    const QJsonObject profile { { "name", "Ada" }, { "signOff", "" }, { "role", "" },
        { "company", "" }, { "email", "ada@example.org" }, { "phone", "" }, { "address", "" },
        { "website", "" }, { "notes", QJsonArray {} } };
    defaults->set(QStringLiteral("aboutMe"), QJsonDocument(profile).toJson(QJsonDocument::Compact));

    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    // The settings are in their current form before anything reads them.
    EXPECT_EQ(defaults->boolean(QStringLiteral("didApplyStylesDefault")), true);
    EXPECT_EQ(defaults->string(QStringLiteral("writingMode")), QStringLiteral("clean"));
    delegate.applicationDidFinishLaunching();

    EXPECT_FALSE(defaults->contains(QStringLiteral("toneProfiles")));
    EXPECT_FALSE(defaults->contains(QStringLiteral("aboutMe")));
    const auto snippets = SnippetStore::snippets();
    ASSERT_EQ(snippets.size(), 1);
    EXPECT_EQ(snippets.first().trigger, QStringLiteral("my email"));
    EXPECT_EQ(snippets.first().expansion, QStringLiteral("ada@example.org"));
    EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
}

TEST_F(AppDelegateTest, ALinkAsksForHandsFreeThroughThePillAndOnlyItsButtonStartsIt)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    calls.clear();
    delegate.handleGetURL(QStringLiteral("lumavertmac://start-hands-free"));
    settle();
    EXPECT_EQ(calls,
        QStringList { QStringLiteral("notice %1 [startHandsFree]")
                          .arg(QString::fromUtf8(UrlCommands::handsFreeOfferText)) });

    // Another action of the pill is not an answer to the offer.
    NotificationCenter::defaultCenter().post(
        RestingPill::actionNotification, QStringLiteral("undoEdit"));
    EXPECT_EQ(calls.size(), 1);
    NotificationCenter::defaultCenter().post(
        RestingPill::actionNotification, QStringLiteral("startHandsFree"));
    EXPECT_EQ(calls.last(), QStringLiteral("hands-free"));
    // Pressing again after the offer was taken starts nothing more.
    NotificationCenter::defaultCenter().post(
        RestingPill::actionNotification, QStringLiteral("startHandsFree"));
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(AppDelegateTest, TheTraysAskItemReachesTheAskController)
{
    SecretStore::install(std::make_shared<FakeSecretStore>());
    AppDelegate::Options o = options();
    o.showStatusItem = true;
    AppDelegate delegate(o);
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.statusItem() && delegate.ask());
    calls.clear();
    // Without a key the controller says what is missing, in the pill.
    delegate.statusItem()->action(StatusItemController::Command::openAskAI)->trigger();
    settle();
    EXPECT_EQ(
        calls, QStringList { QStringLiteral("notice Add your Gemini key to ask Lumavert. [-]") });
    SecretStore::install(nullptr);
}

// A source chip of the user's own opens only a stored draft, on the drafts page; other kinds
// and ids not stored open nothing, and the log never holds the id a model gave.
TEST_F(AppDelegateTest, AnAnswersOwnSourceOpensOnlyAStoredDraft)
{
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.ask() && delegate.drafts() && delegate.quickDraft());
    EXPECT_TRUE(delegate.referenceHighlight());
    const Draft cited(QUuid::createUuid(), QStringLiteral("The cited plan"), clock.now());
    delegate.drafts()->save(cited);
    delegate.drafts()->newDraft();
    const QUuid open = delegate.drafts()->current().id;
    const QString citedId = cited.id.toString(QUuid::WithoutBraces).toUpper();
    const QString unknownId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    calls.clear();

    test::LogLines logs;
    struct Case
    {
        LocalAsk::Kind kind;
        QString id;
    };
    const Case nothing[] = { { LocalAsk::Kind::draft, unknownId },
        { LocalAsk::Kind::draft, QStringLiteral("../Drafts") },
        { LocalAsk::Kind::meeting, citedId }, { LocalAsk::Kind::dictation, citedId } };
    for (const Case& c : nothing) {
        delegate.ask()->openSource(c.kind, c.id);
        settle();
        EXPECT_TRUE(calls.isEmpty()) << qPrintable(LocalAsk::rawValue(c.kind) + u' ' + c.id);
        EXPECT_FALSE(delegate.quickDraft()->isShown());
    }
    EXPECT_EQ(delegate.drafts()->current().id, open);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("Ask source")).size(), 4);
    EXPECT_EQ(logs.lines().filter(citedId, Qt::CaseInsensitive).size(), 0);
    EXPECT_EQ(logs.lines().filter(unknownId, Qt::CaseInsensitive).size(), 0);

    // A transcription's source opens the Transcribe page, which shows the list for an id of no
    // item.
    delegate.ask()->openSource(LocalAsk::Kind::transcription, citedId);
    settle();
    EXPECT_EQ(calls, QStringList { QStringLiteral("main transcribe") });
    calls.clear();

    delegate.ask()->openSource(LocalAsk::Kind::draft, citedId);
    settle();
    EXPECT_EQ(calls, QStringList { QStringLiteral("main drafts") });
    EXPECT_TRUE(delegate.quickDraft()->isShown());
    EXPECT_EQ(delegate.drafts()->current().id, cited.id);
    delegate.quickDraft()->putAway();
}

// "Ask your drafts…" on the drafts page: what was typed is on disk before Ask opens, and Ask
// answers from the drafts alone; without a key only the notice shows.
TEST_F(AppDelegateTest, TheDraftsPageAsksAboutTheDraftsAloneOnceTheyAreSaved)
{
    SecretStore::install(std::make_shared<FakeSecretStore>());
    AppDelegate delegate(options());
    ASSERT_TRUE(delegate.applicationWillFinishLaunching({}));
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(delegate.ask() && delegate.drafts());
    calls.clear();
    delegate.drafts()->askDrafts();
    settle();
    EXPECT_EQ(calls,
        QStringList {
            QStringLiteral("notice Add your Gemini key in Settings to ask about your notes [-]") });

    ASSERT_TRUE(KeychainStore::save(QStringLiteral("test-key")));
    delegate.drafts()->requestFocus();
    delegate.drafts()->setText(QStringLiteral("Call the plumber"), delegate.drafts()->currentId());
    QStringList onDisk;
    QObject::connect(delegate.ask(), &AskController::scopeChanged, delegate.ask(), [&] {
        for (const Draft& draft : DraftStore().loadAll())
            onDisk << draft.text;
    });
    delegate.drafts()->askDrafts();
    EXPECT_EQ(onDisk, QStringList { QStringLiteral("Call the plumber") });
    EXPECT_EQ(delegate.ask()->scope(), AskController::Scope::mine);
    EXPECT_EQ(delegate.ask()->scopeLabel(), QStringLiteral("your drafts"));
    delegate.ask()->escapePressed();
    settle();
    SecretStore::install(nullptr);
}
} // namespace
} // namespace lumavert
