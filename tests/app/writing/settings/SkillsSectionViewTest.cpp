#include "app/shell/ShellModule.h"
#include "app/ui/AppearanceMode.h"
#include "app/writing/settings/SkillsSectionModel.h"
#include "app/writing/settings/WritingSettingsModule.h"
#include "app/writing/settings/WritingToolsPageModel.h"
#include "core/foundation/IntroState.h"
#include "platform/LanguageIdentifier.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeLanguageIdentifier.h"
#include "tests/app/ui/UiTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// The skills section and its sheet drawn light and dark with no QML warning; with
// LUMAVERT_SCREENSHOT_DIR set each is saved there for a person to look at.
class SkillsSectionViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        LanguageIdentifier::install(std::make_shared<FakeLanguageIdentifier>());
        IntroState().recordPlayed(QStringLiteral("writingTools"));
        write("weekly.md",
            "---\nname: Weekly update\ndescription: The Friday note to the team, with what "
            "shipped, what slipped and what comes next, in that order, never more than a "
            "screen long and never with blame in it\napps: com.apple.Notes\n---\nThree "
            "headings, short bullets.");
        write("empty.md", "---\nname: Quiet\ndescription:\n---\nKeep it short.");
        write("bold.md", "---\nname: <b>Bold</b> &amp; plain\n---\n<i>Stays as typed.</i>");
        store = { temp.path() + QStringLiteral("/Skills"), std::nullopt };
        store.setEnabled(true, QStringLiteral("starter.linkedin-post"));
        store.setEnabled(true, QStringLiteral("added.weekly"));
    }
    void TearDown() override
    {
        section.reset();
        page.reset();
        sharedStore().setAppearance(AppearanceMode::system);
        LanguageIdentifier::install(nullptr);
        UserDefaultsBackend::install(nullptr);
    }

    void write(const QString& name, const QByteArray& text) const
    {
        const QString path = temp.path() + QStringLiteral("/Skills/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    static QmlHarness harness(QSize size)
    {
        sharedStore();
        return QmlHarness(
            [](QQmlEngine& engine) {
                ShellModule::prepare(engine);
                WritingSettingsModule::prepare(engine);
            },
            size);
    }

    QQuickItem* loadSection(QmlHarness& h, bool snapshot)
    {
        section = std::make_unique<SkillsSectionModel>(store);
        h.engine().rootContext()->setContextProperty(QStringLiteral("sectionModel"), section.get());
        return h.load(
            QByteArray("import QtQuick\nimport Lumavert.Ui\nimport Lumavert.WritingSettings\n"
                       "Rectangle { anchors.fill: parent; color: Tokens.canvas\n"
                       " SkillsSection { objectName: 'section'; x: 40; y: 40;"
                       " width: parent.width - 80; model: sectionModel; snapshotMode: ")
            + (snapshot ? "true" : "false") + " } }\n");
    }

    static void save(QmlHarness& h, const QString& name, AppearanceMode mode)
    {
        const QString shots = qEnvironmentVariable("LUMAVERT_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        h.grab().save(QDir(shots).filePath(
            QStringLiteral("writing-tools-%1-%2.png").arg(name, AppearanceModes::rawValue(mode))));
    }

    static void expectNoWarnings()
    {
        EXPECT_TRUE(QmlHarness::messages().isEmpty())
            << QmlHarness::messages().join('\n').toStdString();
    }

    QTemporaryDir temp;
    SkillStore store;
    std::unique_ptr<SkillsSectionModel> section;
    std::unique_ptr<WritingToolsPageModel> page;
};

TEST_F(SkillsSectionViewTest, RowsShowDividersBadgesAndStillSwitches)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(800, 760));
        ASSERT_TRUE(loadSection(h, true));
        section->addSkill(temp.path() + QStringLiteral("/not-there.md"));
        h.settle();

        const QList<Skill>& skills = section->skills();
        ASSERT_EQ(skills.size(), 8);
        for (qsizetype i = 0; i < skills.size(); ++i) {
            SCOPED_TRACE(skills[i].id.toStdString());
            QQuickItem* row = h.find(QStringLiteral("skillRow-") + skills[i].id);
            ASSERT_TRUE(row);
            EXPECT_EQ(h.findIn(row, "divider")->isVisible(), i > 0);
            QQuickItem* still = h.findIn(row, "snapshotSwitch");
            EXPECT_TRUE(still->isVisible());
            EXPECT_EQ(still->property("isOn").toBool(), section->enabled().contains(skills[i].id));
            EXPECT_FALSE(h.findIn(row, "skillSwitch")->isVisible());
        }
        QQuickItem* weekly = h.find("skillRow-added.weekly");
        EXPECT_TRUE(h.findIn(weekly, "badge")->isVisible());
        EXPECT_FALSE(h.findIn(h.find("skillRow-starter.follow-up"), "badge")->isVisible());
        QQuickItem* bold = h.find("skillRow-added.bold");
        EXPECT_EQ(h.findIn(bold, "skillName")->property("textFormat").toInt(), Qt::PlainText);
        EXPECT_EQ(h.findIn(bold, "skillSummary")->property("textFormat").toInt(), Qt::PlainText);
        EXPECT_FALSE(h.findIn(h.find("skillRow-added.empty"), "skillSummary")->isVisible())
            << "no summary, no line";
        EXPECT_TRUE(h.find("skillsProblem")->isVisible());

        // Still pictures take no clicks.
        h.click(h.findIn(weekly, "snapshotSwitch"));
        EXPECT_TRUE(section->enabled().contains(QStringLiteral("added.weekly")));
        expectNoWarnings();
        save(h, QStringLiteral("skills"), mode);
    }
}

TEST_F(SkillsSectionViewTest, LiveSwitchesWriteAndViewOpensTheSheet)
{
    auto h = harness(QSize(800, 760));
    ASSERT_TRUE(loadSection(h, false));
    QQuickItem* weekly = h.find("skillRow-added.weekly");
    ASSERT_TRUE(weekly);
    QQuickItem* live = h.findIn(weekly, "skillSwitch");
    ASSERT_TRUE(live->isVisible());
    EXPECT_FALSE(h.findIn(weekly, "snapshotSwitch")->isVisible());
    h.click(live);
    EXPECT_FALSE(section->enabled().contains(QStringLiteral("added.weekly")));
    EXPECT_FALSE(live->property("checked").toBool());
    EXPECT_EQ(h.find("skillRow-added.weekly"), weekly) << "a switch change keeps the rows";
    h.click(h.findIn(h.find("skillRow-starter.pitch-one-liner"), "skillSwitch"));
    EXPECT_TRUE(store.enabledIDs().contains(QStringLiteral("starter.pitch-one-liner")));

    h.click(h.findIn(h.find("skillRow-starter.follow-up"), "viewSkill"));
    ASSERT_TRUE(section->isShowing());
    EXPECT_EQ(section->showing()->id, QStringLiteral("starter.follow-up"));

    expectNoWarnings();
}

TEST_F(SkillsSectionViewTest, OnlyAnAddedSkillsMenuOffersRemove)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(800, 760));
        ASSERT_TRUE(loadSection(h, false));
        for (const QString& id :
            { QStringLiteral("starter.linkedin-post"), QStringLiteral("added.weekly") }) {
            SCOPED_TRACE(id.toStdString());
            QQuickItem* row = h.find(QStringLiteral("skillRow-") + id);
            auto* menu = row->findChild<QObject*>(QStringLiteral("skillMenu"));
            ASSERT_TRUE(menu);
            QMetaObject::invokeMethod(menu, "open");
            h.settle();
            auto* remove = menu->findChild<QQuickItem*>(QStringLiteral("removeSkill"));
            ASSERT_TRUE(remove);
            const bool added = id.startsWith(QStringLiteral("added."));
            EXPECT_EQ(remove->isVisible(), added);
            if (!added) {
                QMetaObject::invokeMethod(menu, "close");
                h.settle();
                continue;
            }
            save(h, QStringLiteral("skills-menu"), mode);
            // Triggered as the menu does: a click on a pop-up depends on the window system.
            QMetaObject::invokeMethod(remove, "triggered");
            EXPECT_TRUE(test::spinUntil([&] { return !h.find("skillRow-added.weekly"); }));
            EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/Skills/weekly.md")));
        }
        expectNoWarnings();
        write("weekly.md", "---\nname: Weekly update\n---\nAgain.");
    }
}

TEST_F(SkillsSectionViewTest, TheSheetShowsTheGuideUntilDone)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        sharedStore().setAppearance(mode);
        auto h = harness(QSize(900, 800));
        page = std::make_unique<WritingToolsPageModel>(
            [] { return QStringLiteral("Ctrl+Alt+Space"); }, nullptr);
        h.engine().rootContext()->setContextProperty(QStringLiteral("pageModel"), page.get());
        ASSERT_TRUE(h.load("import QtQuick\nimport Lumavert.WritingSettings\n"
                           "WritingToolsView { anchors.fill: parent; model: pageModel;"
                           " snapshotMode: true }\n"));
        ASSERT_TRUE(h.find("skillsSection"));
        EXPECT_FALSE(h.find("sheetName"));
        page->skills()->view(QStringLiteral("starter.linkedin-post"));
        h.settle();
        ASSERT_TRUE(h.find("sheetName"));
        EXPECT_EQ(h.find("sheetName")->property("text"), QStringLiteral("LinkedIn post"));
        EXPECT_EQ(
            h.find("sheetInstructions")->property("text"), page->skills()->showing()->instructions);
        expectNoWarnings();
        save(h, QStringLiteral("skill-sheet"), mode);

        if (mode == AppearanceMode::light) {
            QTest::keyClick(&h.window(), Qt::Key_Return);
        } else {
            h.click(h.find("sheetDone"));
        }
        h.settle();
        EXPECT_FALSE(page->skills()->isShowing());
        page.reset();
    }
}

} // namespace
} // namespace lumavert
