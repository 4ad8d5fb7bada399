#include "app/settings/SettingsPane.h"
#include "app/settings/SettingsSection.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct LandingCase
{
    std::optional<QString> anchor;
    SettingsTab tab;
    bool expanded;
};

class SettingsPaneLandingTest : public testing::TestWithParam<LandingCase>
{
};

// Where each opener's word lands once the window is shown, and whether the Advanced card opens.
TEST_P(SettingsPaneLandingTest, AnchorSelectsTabAndExpansion)
{
    const LandingCase& c = GetParam();
    SettingsPane pane(std::nullopt, false);
    pane.appear();
    pane.setAnchor(c.anchor);
    EXPECT_EQ(pane.tab(), c.tab) << c.anchor.value_or(QStringLiteral("<none>")).toStdString();
    EXPECT_EQ(pane.advancedExpanded(), c.expanded)
        << c.anchor.value_or(QStringLiteral("<none>")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Words, SettingsPaneLandingTest,
    testing::Values(LandingCase { QStringLiteral("microphone"), SettingsTab::dictation, false },
        LandingCase { QStringLiteral("talk-key"), SettingsTab::dictation, false },
        LandingCase { QStringLiteral("sound"), SettingsTab::dictation, false },
        LandingCase { QStringLiteral("sounds"), SettingsTab::dictation, false },
        LandingCase { QStringLiteral("keyboard"), SettingsTab::shortcuts, false },
        // The key once sat under Advanced: the word still opens it, on Account.
        LandingCase { QStringLiteral("advanced"), SettingsTab::account, false },
        LandingCase { QStringLiteral("gemini"), SettingsTab::account, false },
        LandingCase { QStringLiteral("signin"), SettingsTab::account, false },
        LandingCase { QStringLiteral("privacy"), SettingsTab::privacy, false },
        LandingCase { QStringLiteral("meeting"), SettingsTab::meetings, false },
        LandingCase { QStringLiteral("calendar"), SettingsTab::meetings, false },
        LandingCase { QStringLiteral("  Models\t"), SettingsTab::advanced, true },
        LandingCase { QStringLiteral("endpoint"), SettingsTab::advanced, true },
        LandingCase { QStringLiteral("writing-tools"), SettingsTab::advanced, false },
        // Line breaks are not trimmed, so this is an unknown word.
        LandingCase { QStringLiteral("models\n"), SettingsTab::general, false },
        LandingCase { QStringLiteral("palette"), SettingsTab::general, false },
        LandingCase { QStringLiteral("about"), SettingsTab::general, false },
        LandingCase { QStringLiteral("nonsense"), SettingsTab::general, false },
        LandingCase { QString(), SettingsTab::general, false }));

TEST(SettingsSectionTest, AnchorWordsToSections)
{
    const std::pair<std::optional<QString>, std::optional<SettingsSection>> cases[] = {
        { std::nullopt, std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral(" \t "), std::nullopt },
        { QStringLiteral("advanced"), SettingsSection::gemini },
        { QStringLiteral("API-KEY"), SettingsSection::gemini },
        { QStringLiteral("overrides"), SettingsSection::advanced },
        { QStringLiteral("mic"), SettingsSection::microphone },
        { QStringLiteral("colours"), SettingsSection::appearance },
        { QStringLiteral("about"), SettingsSection::about },
        { QStringLiteral(" Writing "), SettingsSection::writing },
        { QStringLiteral("calendar"), std::nullopt },
    };
    for (const auto& [word, section] : cases)
        EXPECT_EQ(SettingsSections::fromAnchor(word), section)
            << word.value_or(QStringLiteral("<none>")).toStdString();
    // Case names are exact; only anchors are folded.
    EXPECT_EQ(SettingsSections::fromRawValue(QStringLiteral("Gemini")), std::nullopt);
    for (const SettingsSection section : SettingsSections::allCases)
        EXPECT_EQ(SettingsSections::fromRawValue(SettingsSections::rawValue(section)), section);
}

TEST(SettingsPaneTest, RevealGoesHomeAndOpensOnlyAdvanced)
{
    const std::tuple<SettingsSection, SettingsTab, bool> cases[] = {
        { SettingsSection::advanced, SettingsTab::advanced, true },
        { SettingsSection::writing, SettingsTab::advanced, false },
        { SettingsSection::gemini, SettingsTab::account, false },
        { SettingsSection::microphone, SettingsTab::dictation, false },
        { SettingsSection::appearance, SettingsTab::general, false },
    };
    for (const auto& [section, tab, expanded] : cases) {
        SettingsPane pane(std::nullopt, false);
        pane.selectTab(QStringLiteral("privacy"));
        pane.reveal(section);
        EXPECT_EQ(pane.tab(), tab) << SettingsSections::rawValue(section).toStdString();
        EXPECT_EQ(pane.advancedExpanded(), expanded)
            << SettingsSections::rawValue(section).toStdString();
    }
}

TEST(SettingsPaneTest, AdvancedCardStartsOpenForOverridesOrItsAnchor)
{
    EXPECT_FALSE(SettingsPane(std::nullopt, false).advancedExpanded());
    EXPECT_FALSE(SettingsPane(QStringLiteral("advanced"), false).advancedExpanded());
    EXPECT_TRUE(SettingsPane(std::nullopt, true).advancedExpanded());
    EXPECT_TRUE(SettingsPane(QStringLiteral("model"), false).advancedExpanded());
    // Nothing but the card's own toggle closes it again.
    SettingsPane pane(QStringLiteral("model"), false);
    pane.appear();
    pane.setAnchor(QStringLiteral("privacy"));
    EXPECT_TRUE(pane.advancedExpanded());
}

// Each opening passes through no anchor and then the word, so the same word twice still lands.
TEST(SettingsPaneTest, SameAnchorAgainReselectsTabAndNoAnchorChangesNothing)
{
    SettingsPane pane(std::nullopt, false);
    pane.appear();
    pane.setAnchor(QStringLiteral("microphone"));
    pane.selectTab(QStringLiteral("privacy"));
    pane.setAnchor(std::nullopt);
    EXPECT_EQ(pane.tab(), SettingsTab::privacy);
    pane.setAnchor(QStringLiteral("microphone"));
    EXPECT_EQ(pane.tab(), SettingsTab::dictation);
    pane.selectTab(QStringLiteral("not-a-tab"));
    EXPECT_EQ(pane.tab(), SettingsTab::dictation);
}

TEST(SettingsPaneTest, AnchorWaitsForFirstShowing)
{
    SettingsPane pane(std::nullopt, false);
    pane.setAnchor(QStringLiteral("shortcuts"));
    EXPECT_EQ(pane.tab(), SettingsTab::general);
    pane.appear();
    EXPECT_EQ(pane.tab(), SettingsTab::shortcuts);
}

// A theme change re-creates the window's content; it comes back on General, not the anchor.
TEST(SettingsPaneTest, PendingAppearanceReturnWinsOverAnchorOnce)
{
    SettingsPane::pendingAppearanceReturn = true;
    SettingsPane pane(QStringLiteral("privacy"), false);
    pane.appear();
    EXPECT_EQ(pane.tab(), SettingsTab::general);
    EXPECT_TRUE(pane.returningToAppearance());
    EXPECT_FALSE(SettingsPane::pendingAppearanceReturn);
    pane.appearanceReturned();
    EXPECT_FALSE(pane.returningToAppearance());
    pane.appear();
    EXPECT_EQ(pane.tab(), SettingsTab::privacy);
}

TEST(SettingsPaneTest, TabsInBarOrderWithTitlesAndIcons)
{
    SettingsPane pane(std::nullopt, false);
    const QVariantList tabs = pane.tabs();
    ASSERT_EQ(tabs.size(), 7);
    EXPECT_EQ(tabs.first().toMap().value(QStringLiteral("title")).toString(), "General");
    EXPECT_EQ(tabs.at(4).toMap().value(QStringLiteral("icon")).toString(), "person.crop.circle");
    EXPECT_EQ(tabs.last().toMap().value(QStringLiteral("tab")).toString(), "advanced");
    pane.selectTab(QStringLiteral("meetings"));
    EXPECT_EQ(pane.title(), "Meetings");
}

} // namespace
} // namespace lumavert
