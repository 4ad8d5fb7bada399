#include "app/shell/MainWindowModel.h"
#include "app/shell/ShellModule.h"
#include "app/shell/StatusCardModel.h"
#include "app/shell/UpdateCardModel.h"
#include "app/shell/WeeklyReportModel.h"
#include "app/shell/WhatsNewModel.h"
#include "app/ui/TalkKeyState.h"
#include "app/ui/Tokens.h"
#include "core/foundation/SettingsStore.h"
#include "platform/LanguageIdentifier.h"
#include "platform/fake/FakeInstalledApplications.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/FakePauseControl.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class ShellViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sharedStore().setAppearance(AppearanceMode::light);
        SettingsStore().setHotkeyKey(HotkeyKey::rightOption);
        // The styles page's intro picks its examples' language.
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        // And its app strips list the installed applications.
        InstalledApplications::install(std::make_shared<FakeInstalledApplications>());
    }
    void TearDown() override
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        LanguageIdentifier::install(nullptr);
        InstalledApplications::install(nullptr);
    }

    QmlHarness harness = [] {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) { ShellModule::prepare(engine); }, QSize(1000, 700));
    }();
    Tokens& tokens = *Tokens::create(nullptr, nullptr);
    FakePauseControl pause;
    MainWindowModel mainModel;
    StatusCardModel status { &pause };
    WhatsNewModel whatsNew;
    UpdateCardModel card;
    WeeklyReportModel report;

    QQuickItem* load(const char* body)
    {
        QQmlContext* context = harness.engine().rootContext();
        context->setContextProperty(QStringLiteral("mainModel"), &mainModel);
        context->setContextProperty(QStringLiteral("statusModel"), &status);
        context->setContextProperty(QStringLiteral("whatsNewModel"), &whatsNew);
        context->setContextProperty(QStringLiteral("cardModel"), &card);
        context->setContextProperty(QStringLiteral("reportModel"), &report);
        QByteArray qml = "import QtQuick\nimport Lumavert.Ui\nimport Lumavert.Shell\n";
        qml += body;
        QQuickItem* root = harness.load(qml);
        EXPECT_NE(root, nullptr) << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
        return root;
    }
    QQuickItem* item(const char* name)
    {
        QQuickItem* found = harness.find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool shown(const char* name)
    {
        QQuickItem* found = harness.find(QString::fromLatin1(name));
        return found && found->isVisible();
    }
    QString textOf(const char* name)
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    void click(QQuickItem* target)
    {
        ASSERT_TRUE(target);
        // Positioners lay out when the window is drawn.
        harness.grab();
        const QPointF centre
            = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // Moving there first leaves the last row's hover at once, not at the next frame.
        QTest::mouseMove(&harness.window(), centre.toPoint());
        QTest::mouseClick(&harness.window(), Qt::LeftButton, {}, centre.toPoint());
        harness.settle();
    }
    QQuickItem* mainView()
    {
        return load(
            "MainView { width: 1000; height: 700; model: mainModel; statusCard: statusModel }");
    }
};

TEST_F(ShellViews, SidebarRowsSelectTheirSectionAndOnlyTheSelectedRowIsFilled)
{
    ASSERT_TRUE(mainView());
    click(item("row_meetings"));
    EXPECT_EQ(mainModel.selection(), MainSection::meetings);
    EXPECT_EQ(textOf("windowTitle"), QStringLiteral("Meetings"));
    // Clicking the selected row keeps it.
    click(item("row_meetings"));
    EXPECT_EQ(mainModel.selection(), MainSection::meetings);

    click(item("row_insights"));
    EXPECT_EQ(mainModel.selection(), MainSection::insights);
    for (const char* raw : { "dictation", "drafts", "meetings", "transcribe", "writingTools",
             "style", "dictionary", "snippets" }) {
        QQuickItem* row = harness.find(QStringLiteral("row_") + QLatin1String(raw));
        ASSERT_TRUE(row) << raw;
        EXPECT_FALSE(row->property("selected").toBool()) << raw;
        QQuickItem* fill = harness.findIn(row, QStringLiteral("rowFill"));
        ASSERT_TRUE(fill);
        // A row left or pressed a moment ago fades out: on a loaded machine, a few frames late.
        test::spinUntil([&] { return fill->property("color").value<QColor>().alpha() == 0; }, 3000);
        EXPECT_EQ(fill->property("color").value<QColor>().alpha(), 0) << raw;
    }
}

TEST_F(ShellViews, GoingFromOnePageGivenByAddressToAnotherShowsTheSecond)
{
    QTemporaryDir dir;
    const auto write = [&](const QString& name) {
        QFile file(dir.filePath(name + QStringLiteral(".qml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nItem { objectName: \"" + name.toUtf8() + "\" }\n");
        return QUrl::fromLocalFile(file.fileName()).toString();
    };
    const QVariantMap pages { { QStringLiteral("drafts"),
                                  QVariantMap { { QStringLiteral("source"), write("draftsGiven") },
                                      { QStringLiteral("properties"),
                                          QVariantMap { { QStringLiteral("visible"), true } } } } },
        { QStringLiteral("insights"),
            QVariantMap { { QStringLiteral("source"), write("insightsGiven") },
                { QStringLiteral("properties"),
                    QVariantMap { { QStringLiteral("visible"), true } } } } } };
    QQuickItem* view = mainView();
    ASSERT_TRUE(view);
    view->setProperty("pages", pages);
    click(item("row_drafts"));
    EXPECT_TRUE(shown("draftsGiven"));
    click(item("row_insights"));
    EXPECT_TRUE(shown("insightsGiven"));
    EXPECT_FALSE(shown("draftsGiven"));
    click(item("row_drafts"));
    EXPECT_TRUE(shown("draftsGiven"));
    EXPECT_TRUE(QmlHarness::messages().isEmpty())
        << QmlHarness::messages().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ShellViews, CtrlDigitsSelectTheSidebarSections)
{
    ASSERT_TRUE(mainView());
    // Window shortcuts act only in the focused window, which X11 makes so asynchronously.
    harness.window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    const std::pair<Qt::Key, MainSection> keys[] = {
        { Qt::Key_3, MainSection::meetings },
        { Qt::Key_8, MainSection::snippets },
        { Qt::Key_1, MainSection::dictation },
        { Qt::Key_6, MainSection::style },
    };
    for (const auto& [key, section] : keys) {
        QTest::keyClick(&harness.window(), key, Qt::ControlModifier);
        harness.settle();
        EXPECT_EQ(mainModel.selection(), section) << int(key);
    }
    QTest::keyClick(&harness.window(), Qt::Key_9, Qt::ControlModifier);
    harness.settle();
    EXPECT_EQ(mainModel.selection(), MainSection::style);
}

TEST_F(ShellViews, CtrlCommaOpensTheSettingsAsTheMenusSay)
{
    ASSERT_TRUE(mainView());
    std::vector<std::optional<QString>> anchors;
    QObject::connect(&mainModel, &MainWindowModel::settingsRequested,
        [&](const std::optional<QString>& anchor) { anchors.push_back(anchor); });
    harness.window().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.window()));
    QTest::keyClick(&harness.window(), Qt::Key_Comma, Qt::ControlModifier);
    harness.settle();
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.front(), std::nullopt);
}

TEST_F(ShellViews, TheHeaderStandsOnceAndTheUpdateRowFollowsTheUpdate)
{
    ASSERT_TRUE(mainView());
    int headers = 0;
    std::function<void(QQuickItem*)> count = [&](QQuickItem* node) {
        if (node->objectName() == QLatin1String("groupHeader") && node->isVisible())
            ++headers;
        for (QQuickItem* child : node->childItems())
            count(child);
    };
    count(harness.root());
    EXPECT_EQ(headers, 1);

    EXPECT_FALSE(shown("updateRow"));
    std::vector<std::optional<QString>> anchors;
    int updates = 0;
    QObject::connect(&mainModel, &MainWindowModel::settingsRequested,
        [&](const std::optional<QString>& anchor) { anchors.push_back(anchor); });
    QObject::connect(&mainModel, &MainWindowModel::updateRequested, [&] { ++updates; });
    mainModel.setUpdateReady(true);
    harness.settle();
    ASSERT_TRUE(shown("updateRow"));
    click(item("updateRow"));
    EXPECT_EQ(updates, 1);
    click(item("settingsRow"));
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.front(), std::nullopt);
}

TEST_F(ShellViews, HelpAndPauseMenusActThroughTheirItems)
{
    ASSERT_TRUE(mainView());
    std::vector<std::optional<QString>> anchors;
    int setups = 0;
    QObject::connect(&mainModel, &MainWindowModel::settingsRequested,
        [&](const std::optional<QString>& anchor) { anchors.push_back(anchor); });
    QObject::connect(&mainModel, &MainWindowModel::setupRequested, [&] { ++setups; });
    // Menus open in the window's overlay, outside the view's own tree.
    QQuickItem* overlay = harness.window().contentItem();
    click(item("helpRow"));
    click(harness.findIn(overlay, QStringLiteral("shortcutsItem")));
    ASSERT_EQ(anchors.size(), 1u);
    EXPECT_EQ(anchors.front(), QStringLiteral("shortcuts"));
    click(item("helpRow"));
    click(harness.findIn(overlay, QStringLiteral("setupItem")));
    EXPECT_EQ(setups, 1);

    click(item("pauseButton"));
    click(harness.findIn(overlay, QStringLiteral("pause_2")));
    EXPECT_EQ(pause.duration(), PauseControl::Duration::indefinitely);
    EXPECT_EQ(textOf("pauseLabel"), QStringLiteral("Paused"));
}

TEST_F(ShellViews, PagesNotHereYetAndTheMissingHistoryShowTheirEmptyStates)
{
    ASSERT_TRUE(mainView());
    auto pageText = [&](const char* name) {
        QQuickItem* page = item("page")->property("item").value<QQuickItem*>();
        EXPECT_TRUE(page);
        QQuickItem* text = page ? harness.findIn(page, QString::fromLatin1(name)) : nullptr;
        return text ? text->property("text").toString() : QString();
    };
    EXPECT_EQ(pageText("emptyTitle"), QStringLiteral("Dictation"));
    mainModel.setHistoryAvailable(false);
    harness.settle();
    EXPECT_EQ(item("page")->property("item").value<QQuickItem*>()->objectName(),
        QStringLiteral("historyUnavailable"));
    EXPECT_EQ(pageText("emptyTitle"), QStringLiteral("Your dictations are unavailable"));
    EXPECT_EQ(pageText("emptyDescription"),
        QStringLiteral("Lumavert couldn't open its history database. Dictation still works."));
    mainModel.setSelection(MainSection::drafts);
    harness.settle();
    EXPECT_EQ(pageText("emptyTitle"), QStringLiteral("Drafts"));
}

TEST_F(ShellViews, EachGivenPageIsMadeAfreshWhenItsSectionIsChosen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QVariantMap pages;
    for (const char* name : { "drafts", "snippets" }) {
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick\nItem { property string given }\n");
        file.close();
        pages.insert(QString::fromLatin1(name),
            QVariantMap { { QStringLiteral("source"), QUrl::fromLocalFile(path).toString() },
                { QStringLiteral("properties"),
                    QVariantMap { { QStringLiteral("given"), QString::fromLatin1(name) } } } });
    }
    QQuickItem* view = mainView();
    ASSERT_TRUE(view);
    view->setProperty("pages", pages);
    const auto shownPage = [&]() -> QQuickItem* {
        auto* given = item("page")->property("item").value<QQuickItem*>();
        return given ? given->property("item").value<QQuickItem*>() : nullptr;
    };
    mainModel.setSelection(MainSection::drafts);
    harness.settle();
    QQuickItem* first = shownPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->property("given").toString(), QStringLiteral("drafts"));
    // From one given page straight to another.
    mainModel.setSelection(MainSection::snippets);
    harness.settle();
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->property("given").toString(), QStringLiteral("snippets"));
    mainModel.setSelection(MainSection::drafts);
    harness.settle();
    ASSERT_TRUE(shownPage());
    EXPECT_EQ(shownPage()->property("given").toString(), QStringLiteral("drafts"));
    // Chosen again in the sidebar while it shows: afresh too (an open meeting leaves for the list).
    shownPage()->setProperty("seen", true);
    mainModel.select(QStringLiteral("drafts"));
    harness.settle();
    ASSERT_TRUE(shownPage());
    EXPECT_FALSE(shownPage()->property("seen").isValid());
    EXPECT_EQ(shownPage()->property("given").toString(), QStringLiteral("drafts"));
}

TEST_F(ShellViews, ThingsToTryDictatingAndAskingOpenTheirPracticeOnTheDictationPage)
{
    ASSERT_TRUE(mainView());
    const std::pair<const char*, const char*> cases[] = {
        { "checklist_dictate", "Try it" },
        { "checklist_agent", "Ask Lumavert" },
    };
    for (const auto& [row, title] : cases) {
        SCOPED_TRACE(row);
        mainModel.setSelection(MainSection::style);
        harness.settle();
        click(item(row));
        EXPECT_EQ(mainModel.selection(), MainSection::dictation);
        // The try starts a moment after the page opens; its sheet shows the intro's practice.
        QObject* intro = nullptr;
        EXPECT_TRUE(test::spinUntil([&] {
            QQuickItem* page = item("page")->property("item").value<QQuickItem*>();
            QQuickItem* found
                = page ? harness.findIn(page, QStringLiteral("dictationIntro")) : nullptr;
            intro = found ? found->property("model").value<QObject*>() : nullptr;
            return intro && intro->property("practiceOpen").toBool();
        }));
        ASSERT_TRUE(intro);
        EXPECT_EQ(intro->property("practice").toMap().value(QStringLiteral("title")),
            QString::fromLatin1(title));
        QMetaObject::invokeMethod(intro, "closePractice");
        harness.settle();
    }
}

TEST_F(ShellViews, ThingsToTryShowsEveryItemWhole)
{
    ASSERT_TRUE(mainView());
    harness.grab();
    for (const char* raw : { "dictate", "style", "writingTools", "agent", "screen", "meeting" }) {
        QQuickItem* label = harness.find(QStringLiteral("checklistLabel_") + QLatin1String(raw));
        ASSERT_TRUE(label) << raw;
        EXPECT_FALSE(label->property("truncated").toBool())
            << label->property("text").toString().toStdString();
    }
}

TEST_F(ShellViews, StatusCardSwitchesBetweenTheTalkKeyAndThePause)
{
    ASSERT_TRUE(mainView());
    EXPECT_TRUE(shown("activeRow"));
    EXPECT_FALSE(shown("pausedRow"));
    EXPECT_EQ(harness.findIn(item("talkKey"), QStringLiteral("label"))->property("text"),
        QStringLiteral("Right Alt"));

    status.pause(int(PauseControl::Duration::indefinitely));
    harness.settle();
    ASSERT_TRUE(shown("pausedRow"));
    EXPECT_FALSE(shown("activeRow"));
    EXPECT_EQ(textOf("pauseLabel"), QStringLiteral("Paused"));
    click(item("resume"));
    EXPECT_FALSE(pause.isPaused());
    EXPECT_TRUE(shown("activeRow"));

    // A timed pause that runs out brings the talk key back by itself.
    status.pause(int(PauseControl::Duration::oneHour));
    harness.settle();
    EXPECT_TRUE(shown("pausedRow"));
    pause.expire();
    harness.settle();
    EXPECT_TRUE(shown("activeRow"));

    // A key nothing hears is not offered: the card says so, whole, and names no key.
    TalkKeyState::shared().setUnavailable(true);
    harness.settle();
    // Positioners lay out when the window is drawn.
    harness.grab();
    EXPECT_FALSE(shown("talkKey"));
    EXPECT_EQ(textOf("talkKeyLine"), QStringLiteral("Talk key isn't available"));
    EXPECT_FALSE(item("talkKeyLine")->property("truncated").toBool());
    EXPECT_LE(item("talkKeyLine")
                  ->mapToItem(item("pauseButton"), QPointF(item("talkKeyLine")->width(), 0))
                  .x(),
        0)
        << "the line runs under the pause button";
    TalkKeyState::shared().setUnavailable(false);
    harness.settle();
    EXPECT_TRUE(shown("talkKey"));
    EXPECT_EQ(textOf("talkKeyLine"), QStringLiteral("Hold to talk"));
}

TEST_F(ShellViews, WhatsNewShowsBlocksAsPlainTextAndItsButtonsFollowInstallable)
{
    int closes = 0;
    int installs = 0;
    QObject::connect(&whatsNew, &WhatsNewModel::closeRequested, [&] { ++closes; });
    QObject::connect(&whatsNew, &WhatsNewModel::installRequested, [&] {
        EXPECT_EQ(closes, 1) << "closes before it installs";
        ++installs;
    });
    whatsNew.setContent({ QStringLiteral("2.4.1"), QStringLiteral("812"),
                            QStringLiteral("<h2>New</h2><p>A &lt;b&gt;bold&lt;/b&gt; claim</p>"
                                           "<li><img src=x>Fixed</li>") },
        true);
    ASSERT_TRUE(load("WhatsNewView { width: 520; height: 560; model: whatsNewModel }"));
    EXPECT_EQ(textOf("heading_0"), QStringLiteral("New"));
    EXPECT_EQ(textOf("paragraph_1"), QStringLiteral("A <b>bold</b> claim"));
    EXPECT_EQ(item("paragraph_1")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(textOf("bullet_2"), QStringLiteral("Fixed"));
    EXPECT_FALSE(shown("noNotes"));
    EXPECT_EQ(textOf("closeButton"), QStringLiteral("Later"));
    click(item("installButton"));
    EXPECT_EQ(installs, 1);

    whatsNew.setContent({ QStringLiteral("2.4.0"), QStringLiteral("806"), std::nullopt }, false);
    harness.settle();
    EXPECT_TRUE(shown("noNotes"));
    EXPECT_FALSE(shown("installButton"));
    EXPECT_EQ(textOf("closeButton"), QStringLiteral("Close"));
    EXPECT_EQ(whatsNew.title(), QStringLiteral("What's new in Lumavert 2.4.0 (build 806)"));
    QTest::keyClick(&harness.window(), Qt::Key_Escape);
    EXPECT_EQ(closes, 2);
    whatsNew.install();
    EXPECT_EQ(installs, 1);
}

TEST_F(ShellViews, UpdateCardNamesTheBuildAndShowsASummaryOnlyWhenThereIsOne)
{
    int installs = 0;
    int dismissals = 0;
    QObject::connect(&card, &UpdateCardModel::installRequested, [&] { ++installs; });
    QObject::connect(&card, &UpdateCardModel::dismissRequested, [&] { ++dismissals; });
    ASSERT_TRUE(load("UpdateCardView { width: 480; height: 140; model: cardModel }"));
    EXPECT_FALSE(shown("card"));

    card.setContent(UpdateCardModel::Content {
        UpdateCardModel::Kind::ready, { QStringLiteral("2.5"), QStringLiteral("42"), {} } });
    harness.settle();
    ASSERT_TRUE(shown("card"));
    // The floating panels' still rim lies over the card.
    ASSERT_TRUE(shown("floatingRim"));
    EXPECT_FALSE(item("floatingRim")->property("fastLayer").toBool());
    EXPECT_FALSE(item("floatingRim")->property("living").toBool());
    EXPECT_EQ(textOf("cardTitle"), QStringLiteral("Lumavert 2.5 (build 42) is ready"));
    EXPECT_FALSE(shown("summary"));
    EXPECT_EQ(textOf("dismissButton"), QStringLiteral("Later"));
    click(item("installButton"));
    EXPECT_EQ(installs, 1);

    card.setContent(UpdateCardModel::Content { UpdateCardModel::Kind::updated,
        { QStringLiteral("2.5"), QStringLiteral("42"),
            QStringLiteral("<p>Quicker <i>start</i> &amp; fewer pauses.</p>") } });
    harness.settle();
    EXPECT_EQ(textOf("cardTitle"), QStringLiteral("Updated to Lumavert 2.5 (build 42)"));
    EXPECT_TRUE(shown("summary"));
    EXPECT_EQ(textOf("summary"), QStringLiteral("Quicker start & fewer pauses."));
    EXPECT_FALSE(shown("installButton"));
    EXPECT_EQ(textOf("dismissButton"), QStringLiteral("Close"));
    click(item("dismissButton"));
    EXPECT_EQ(dismissals, 1);
    card.install();
    EXPECT_EQ(installs, 1);
}

TEST_F(ShellViews, ThemeMenuMarksTheChosenModeAndShowsTheAppearanceDrawn)
{
    ASSERT_TRUE(mainView());
    auto iconName = [&] { return item("themeIcon")->property("name").toString(); };
    EXPECT_EQ(iconName(), QStringLiteral("sun.max"));
    sharedStore().setAppearance(AppearanceMode::system);
    AppearanceFacts dark;
    dark.colorScheme = AppearanceFacts::ColorScheme::dark;
    fakeDesktop().setFacts(dark);
    harness.settle();
    // The view tree was rebuilt by the theme change.
    EXPECT_EQ(iconName(), QStringLiteral("moon"));
    QQuickItem* menu = item("themeMenu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("help").toString(), QStringLiteral("Theme: System default"));
    click(menu);
    // Menus open in the window's overlay, outside the view's own tree.
    QQuickItem* overlay = harness.window().contentItem();
    QQuickItem* system = harness.findIn(overlay, QStringLiteral("theme_system"));
    QQuickItem* light = harness.findIn(overlay, QStringLiteral("theme_light"));
    ASSERT_TRUE(system && light);
    EXPECT_TRUE(system->property("marked").toBool());
    EXPECT_FALSE(light->property("marked").toBool());
    click(light);
    EXPECT_EQ(sharedStore().appearance(), AppearanceMode::light);
    EXPECT_EQ(iconName(), QStringLiteral("sun.max"));
    fakeDesktop().setFacts({});
}

TEST_F(ShellViews, WeeklyReportShowsItsSaveFailure)
{
    report.setActions({ .chooseSavePath = [](const QString&) {
        return std::optional<QString>(QStringLiteral("/nonexistent-folder/report.html"));
    } });
    report.show(QStringLiteral("report-2026-12-14"), QStringLiteral("<h1>Your week</h1>"));
    ASSERT_TRUE(load("WeeklyReportView { width: 820; height: 600; model: reportModel }"));
    EXPECT_FALSE(shown("saveError"));
    EXPECT_GT(item("reportPage")->height(), 0);
    const QStringList before = QmlHarness::messages();
    click(item("htmlButton"));
    ASSERT_TRUE(shown("saveError"));
    EXPECT_EQ(textOf("saveErrorText"), QStringLiteral("Couldn't save the report."));
    // The failure is logged too; that warning is expected here.
    EXPECT_GT(QmlHarness::messages().size(), before.size());
    QmlHarness::messages() = before;
}

TEST_F(ShellViews, WeeklyReportPageTakesTheThemesColours)
{
    report.show(QStringLiteral("report-2026-12-14"),
        QStringLiteral("<h1>Your week in Lumavert</h1><table><tr><td>Words dictated</td>"
                       "<td><b>1,204</b></td></tr></table>"));
    ASSERT_TRUE(load("WeeklyReportView { width: 820; height: 600; model: reportModel }"));
    QQuickItem* page = item("reportPage");
    ASSERT_TRUE(page);
    for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        const QImage shot = harness.grab();
        const QRectF area = page->mapRectToScene(QRectF(0, 0, page->width(), 200));
        // The paper well below the text, and the darkest or lightest mark of the heading.
        const QColor paper = shot.pixelColor(area.center().toPoint() + QPoint(0, 180));
        EXPECT_EQ(paper.rgb(), tokens.canvas().rgb()) << int(mode);
        int contrast = 0;
        for (int y = int(area.top()); y < int(area.top()) + 90; ++y) {
            for (int x = int(area.left()) + 20; x < int(area.left()) + 400; ++x)
                contrast = std::max(
                    contrast, std::abs(shot.pixelColor(x, y).lightness() - paper.lightness()));
        }
        EXPECT_GT(contrast, 150) << "the heading hardly shows in mode " << int(mode);
    }
    sharedStore().setAppearance(AppearanceMode::light);
}

TEST_F(ShellViews, LibraryControlsShowTheirStates)
{
    ASSERT_TRUE(load(R"(Column {
        property string query
        LibrarySearchField {
            objectName: "field"; width: 280; prompt: "Search"; text: parent.query
            onEdited: (text) => parent.query = text
        }
        FilterChip { objectName: "onChip"; title: "All"; on: true }
        FilterChip { objectName: "offChip"; title: "A very long filter title indeed" }
        QuietIconButton { objectName: "quiet"; symbol: "magnifyingglass"; label: "Search" }
    })"));
    QQuickItem* root = harness.root();
    EXPECT_FALSE(shown("clearButton"));
    EXPECT_TRUE(shown("placeholder"));
    root->setProperty("query", QStringLiteral("   "));
    harness.settle();
    EXPECT_TRUE(shown("clearButton")) << "spaces still count as a search";
    click(item("clearButton"));
    EXPECT_EQ(root->property("query").toString(), QString());
    EXPECT_FALSE(shown("clearButton"));

    QQuickItem* input = item("searchInput");
    input->forceActiveFocus();
    QTest::keyClick(&harness.window(), Qt::Key_A);
    QTest::keyClick(&harness.window(), Qt::Key_B);
    harness.settle();
    EXPECT_EQ(root->property("query").toString(), QStringLiteral("ab"));

    auto capsule = [&](const char* chip) {
        return harness.findIn(item(chip), QStringLiteral("capsule"))
            ->property("color")
            .value<QColor>();
    };
    EXPECT_EQ(capsule("onChip"), tokens.primary());
    EXPECT_EQ(capsule("offChip"), tokens.surface());
    EXPECT_EQ(harness.findIn(item("onChip"), QStringLiteral("chipTitle"))
                  ->property("color")
                  .value<QColor>(),
        tokens.inkOnPrimary());
    EXPECT_EQ(
        harness.findIn(item("offChip"), QStringLiteral("chipTitle"))->property("lineCount").toInt(),
        1);
    EXPECT_FALSE(shown("chipSymbol"));

    QQuickItem* quiet = item("quiet");
    QQuickItem* circle = harness.findIn(quiet, QStringLiteral("circle"));
    EXPECT_EQ(circle->property("color").value<QColor>(), tokens.surface());
    const QPoint centre = quiet->mapToScene(QPointF(17, 17)).toPoint();
    QTest::mouseMove(&harness.window(), centre);
    harness.settle();
    EXPECT_EQ(circle->property("color").value<QColor>(), tokens.group());
    QTest::mousePress(&harness.window(), Qt::LeftButton, {}, centre);
    harness.settle();
    EXPECT_EQ(circle->property("color").value<QColor>(), tokens.selection());
    QTest::mouseRelease(&harness.window(), Qt::LeftButton, {}, centre);

    sharedStore().setAppearance(AppearanceMode::dark);
    harness.settle();
    EXPECT_EQ(capsule("onChip"), tokens.primary());
    EXPECT_TRUE(tokens.dark());
}

} // namespace
} // namespace lumavert
