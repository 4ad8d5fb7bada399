#include "core/foundation/AppDestination.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/InstructionMemory.h"
#include "core/foundation/IntroState.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsRoute.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumavert;
using Item = FeatureChecklist::Item;

// ---- Sections and settings routes

struct RouteCase
{
    const char* word;
    std::optional<AppDestination> destination;
    SettingsTab tab;
};

class RouteWords : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(RouteWords, NormaliseThenMatchWholeAliases)
{
    const QString word = QString::fromUtf8(GetParam().word);
    EXPECT_EQ(AppDestinations::parse(word), GetParam().destination) << GetParam().word;
    EXPECT_EQ(SettingsRoute::parse(word), GetParam().tab) << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(Table, RouteWords,
    ::testing::Values(RouteCase { "", std::nullopt, SettingsTab::general },
        RouteCase { "   ", std::nullopt, SettingsTab::general },
        RouteCase { " TALK-KEY\t", std::nullopt, SettingsTab::dictation },
        RouteCase { "talk key", std::nullopt, SettingsTab::general },
        RouteCase { "override", std::nullopt, SettingsTab::general },
        RouteCase { "overrides", std::nullopt, SettingsTab::advanced },
        RouteCase { "advanced", std::nullopt, SettingsTab::account },
        RouteCase { "general", std::nullopt, SettingsTab::general },
        RouteCase { "WritingTools", AppDestination::writingTools, SettingsTab::advanced },
        RouteCase { "tools", AppDestination::writingTools, SettingsTab::advanced },
        RouteCase { "History", AppDestination::dictation, SettingsTab::general },
        RouteCase { "dictation", AppDestination::dictation, SettingsTab::dictation },
        RouteCase { "meeting", AppDestination::meetings, SettingsTab::meetings },
        RouteCase { "draft", AppDestination::drafts, SettingsTab::general },
        RouteCase { "voice-messages", AppDestination::transcribe, SettingsTab::general },
        RouteCase { "insights", std::nullopt, SettingsTab::general },
        RouteCase { "\nprivacy", std::nullopt, SettingsTab::general },
        RouteCase { "PRIVACY", std::nullopt, SettingsTab::privacy },
        RouteCase { "words", AppDestination::dictionary, SettingsTab::general }));

TEST(AppDestinationTest, RawValuesShortcutsAndPersonalGroup)
{
    EXPECT_FALSE(appDestinationFromRaw("writingtools"));
    EXPECT_EQ(appDestinationFromRaw("writingTools"), AppDestination::writingTools);
    EXPECT_FALSE(settingsTabFromRaw("General"));
    EXPECT_EQ(SettingsRoute::parse(std::nullopt), SettingsTab::general);
    QStringList digits;
    for (AppDestination d : kAllAppDestinations)
        digits << AppDestinations::shortcutDigit(d);
    EXPECT_EQ(digits.join(""), "12345678");
    EXPECT_FALSE(AppDestinations::isPersonal(AppDestination::writingTools));
    EXPECT_TRUE(AppDestinations::isPersonal(AppDestination::style));
    EXPECT_TRUE(AppDestinations::isPersonal(AppDestination::snippets));
}

TEST(MeetingSettingsSummaryTest, ThreeOrFourPhrases)
{
    EXPECT_EQ(MeetingSettingsSummary::line(true, std::nullopt, true, false),
        "Offers notes when a call starts · Notes in the meeting's language · Live transcript");
    EXPECT_EQ(MeetingSettingsSummary::line(false, QStringLiteral("German"), false, true),
        "Notes only when you start them · Notes in German · Transcript after the call · "
        "Names from your calendar");
    EXPECT_EQ(MeetingSettingsSummary::line(true, QString(""), true, false),
        "Offers notes when a call starts · Notes in  · Live transcript");
}

// ---- Checklist

namespace {

class ChecklistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        m_observer = NotificationCenter::defaultCenter().observe(
            FeatureChecklist::changedNotification, [this](const QVariant&) { ++m_posts; });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    int m_posts = 0;
    NotificationCenter::ObserverId m_observer = 0;
};

} // namespace

TEST_F(ChecklistTest, MarkDoneWritesSortedOncePostsOnceAndOnlyOnStandard)
{
    const FeatureChecklist checklist;
    checklist.markDone(Item::writingTools);
    checklist.markDone(Item::agent);
    checklist.markDone(Item::agent);
    EXPECT_EQ(m_posts, 2);
    EXPECT_EQ(UserDefaults::standard()->stringArray("featureChecklistDone"),
        (QStringList { "agent", "writingTools" }));

    const FeatureChecklist suite { QStringLiteral("ai.lumavert.test-checklist") };
    suite.markDone(Item::dictate);
    EXPECT_EQ(m_posts, 2);
    EXPECT_TRUE(suite.isDone(Item::dictate));
    EXPECT_FALSE(checklist.isDone(Item::dictate));
}

TEST_F(ChecklistTest, UnknownStoredTextsSurviveButAreNotCounted)
{
    auto defaults = UserDefaults::standard();
    defaults->set("featureChecklistDone", QStringList { "zzz", "dictate" });
    const FeatureChecklist checklist;
    EXPECT_EQ(checklist.doneCount(), 1);
    checklist.markDone(Item::style);
    EXPECT_EQ(
        defaults->stringArray("featureChecklistDone"), (QStringList { "dictate", "style", "zzz" }));
    defaults->set("featureChecklistDone", QStringLiteral("dictate"));
    EXPECT_EQ(checklist.doneCount(), 0);
    EXPECT_TRUE(checklist.doneItems().isEmpty());
}

TEST_F(ChecklistTest, VisibilityFollowsHiddenAllDoneAndSeen)
{
    const FeatureChecklist checklist;
    EXPECT_TRUE(checklist.isVisible());
    for (Item item : FeatureChecklist::allItems) {
        if (item == Item::meeting)
            break;
        checklist.markDone(item);
    }
    EXPECT_EQ(checklist.doneCount(), 5);
    checklist.noteAllDoneSeen();
    EXPECT_FALSE(UserDefaults::standard()->boolean("featureChecklistSawAllDone"));
    checklist.markDone(Item::meeting);
    EXPECT_TRUE(checklist.isAllDone());
    EXPECT_TRUE(checklist.isVisible());
    checklist.noteAllDoneSeen();
    EXPECT_FALSE(checklist.isVisible());

    const FeatureChecklist fresh { QStringLiteral("ai.lumavert.test-hidden") };
    fresh.hide();
    EXPECT_FALSE(fresh.isVisible());
}

TEST(ChecklistTextTest, TalkKeyTextsNameTheLinuxDefault)
{
    EXPECT_FALSE(FeatureChecklist::detail(Item::dictate).contains("fn"));
    EXPECT_FALSE(FeatureChecklist::detail(Item::agent).contains("fn"));
    EXPECT_EQ(FeatureChecklist::itemFromRaw("writingTools"), Item::writingTools);
    EXPECT_FALSE(FeatureChecklist::itemFromRaw("WritingTools"));
}

// ---- Instruction memory

TEST(InstructionMemoryTest, ThirdUseOffersTheInstructionAsGiven)
{
    test::freshDefaults();
    const InstructionMemory memory;
    EXPECT_FALSE(memory.record("Make it sound friendlier."));
    EXPECT_FALSE(memory.record("   make it sound friendlier"));
    EXPECT_EQ(memory.record("  Make It Sound Friendlier!\n"), QString("Make It Sound Friendlier!"));
    EXPECT_EQ(memory.record("make it sound friendlier"), QString("make it sound friendlier"));
    memory.dismiss("MAKE IT SOUND FRIENDLIER");
    EXPECT_FALSE(memory.record("Make it sound friendlier."));
    EXPECT_EQ(UserDefaults::standard()
                  ->dictionary("instructionCounts")
                  ->value("make it sound friendlier"),
        QVariant(qint64(4)));
}

TEST(InstructionMemoryTest, BlankOrPunctuationOnlyStoresNothing)
{
    test::freshDefaults();
    EXPECT_FALSE(InstructionMemory().record(" ...!? \n"));
    EXPECT_FALSE(UserDefaults::standard()->contains("instructionCounts"));
    EXPECT_EQ(InstructionMemory::normalizedKey("«Shorter, please»"), "shorter, please");
}

TEST(InstructionMemoryTest, OverTwoHundredKeysDropsSingleUses)
{
    test::freshDefaults();
    QVariantMap counts;
    for (int i = 0; i < 200; ++i)
        counts.insert(QStringLiteral("k%1").arg(i), qint64(i < 10 ? 2 : 1));
    UserDefaults::standard()->set("instructionCounts", counts);
    EXPECT_FALSE(InstructionMemory().record("brand new"));
    const QVariantMap after = *UserDefaults::standard()->dictionary("instructionCounts");
    EXPECT_EQ(after.size(), 10);
    EXPECT_FALSE(after.contains("brand new"));
}

TEST(InstructionMemoryTest, ANonIntegerCountDiscardsTheDictionary)
{
    test::freshDefaults();
    UserDefaults::standard()->set(
        "instructionCounts", QVariantMap { { "shorter", qint64(2) }, { "odd", "x" } });
    EXPECT_FALSE(InstructionMemory().record("shorter"));
    EXPECT_EQ(*UserDefaults::standard()->dictionary("instructionCounts"),
        (QVariantMap { { "shorter", qint64(1) } }));
}

// ---- Intro state

TEST(IntroStateTest, PlayLineAndHiddenModes)
{
    test::freshDefaults();
    const IntroState state;
    EXPECT_EQ(state.mode("drafts"), IntroState::Mode::play);
    state.recordPlayed("drafts");
    EXPECT_EQ(state.mode("drafts"), IntroState::Mode::line);
    state.hide("meetings");
    EXPECT_EQ(state.mode("meetings"), IntroState::Mode::hidden);
    state.unhide("meetings");
    EXPECT_EQ(state.mode("meetings"), IntroState::Mode::line);
    state.hide("b");
    state.recordPlayed("b");
    EXPECT_EQ(UserDefaults::standard()->stringArray("introPlayed"),
        (QStringList { "b", "drafts", "meetings" }));
    EXPECT_EQ(UserDefaults::standard()->stringArray("introHidden"), QStringList { "b" });
}

TEST(IntroStateTest, UnreadableKeysReadAsEmptyAndSuitesAreSeparate)
{
    test::freshDefaults();
    UserDefaults::standard()->set("introHidden", QStringLiteral("drafts"));
    EXPECT_EQ(IntroState().mode("drafts"), IntroState::Mode::play);
    const IntroState suite { QStringLiteral("ai.lumavert.test-intro") };
    suite.hide("drafts");
    EXPECT_EQ(suite.mode("drafts"), IntroState::Mode::hidden);
    EXPECT_EQ(IntroState().mode("drafts"), IntroState::Mode::play);
}
