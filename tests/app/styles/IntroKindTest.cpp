#include "app/styles/IntroKind.h"
#include "app/styles/FeatureIntroModel.h"
#include "core/foundation/DictionaryStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SettingsStore.h"
#include "core/foundation/SnippetStore.h"
#include "platform/UserDefaults.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

class IntroKindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
    }
    void TearDown() override { UserDefaultsBackend::install(nullptr); }

    const IntroExampleSet& examples = IntroExamples::set(QStringLiteral("en"));
};

TEST_F(IntroKindTest, RawValuesParseExactly)
{
    for (IntroKind kind : kAllIntroKinds)
        EXPECT_EQ(IntroKinds::fromRaw(IntroKinds::rawValue(kind)), kind);
    for (const char* raw : { "Dictation", "style ", "agent", "", "writingtools" })
        EXPECT_EQ(IntroKinds::fromRaw(QString::fromLatin1(raw)), std::nullopt) << raw;
    EXPECT_EQ(IntroKinds::detail(IntroKind::meetings), QStringLiteral("Made on your computer."));
    EXPECT_EQ(IntroKinds::detail(IntroKind::snippets), std::nullopt);
    EXPECT_EQ(IntroKinds::storyLength(IntroKind::snippets), 6.6);
}

TEST_F(IntroKindTest, PracticesPerKind)
{
    SettingsStore().setHotkeyKey(HotkeyKey::rightControl);
    struct Case
    {
        IntroKind kind;
        QString title;
        QString say;
        std::optional<FeatureChecklist::Item> item;
        bool hint;
    };
    const QString clean = examples.dictation.clean;
    const Case cases[] = {
        { IntroKind::dictation, "Try it", clean, FeatureChecklist::Item::dictate, false },
        { IntroKind::style, "Try your style", clean, FeatureChecklist::Item::style, false },
        { IntroKind::dictionary, "Try a name", examples.dictionary.corrected, std::nullopt, true },
        { IntroKind::snippets, "Try a snippet", examples.snippets.trigger, std::nullopt, true },
        { IntroKind::drafts, "Try a quick draft", examples.drafts.text, std::nullopt, false },
        { IntroKind::writingTools, "Try it", clean, FeatureChecklist::Item::dictate, false },
        { IntroKind::meetings, "Try it", clean, FeatureChecklist::Item::dictate, false },
        { IntroKind::transcribe, "Try it", clean, FeatureChecklist::Item::dictate, false },
    };
    for (const Case& c : cases) {
        const Practice p = IntroKinds::practice(c.kind, examples);
        const std::string kind = IntroKinds::rawValue(c.kind).toStdString();
        EXPECT_EQ(p.title, c.title) << kind;
        EXPECT_EQ(p.say, c.say) << kind;
        EXPECT_FALSE(p.say.isEmpty()) << kind;
        EXPECT_EQ(p.item, c.item) << kind;
        EXPECT_EQ(p.hint.has_value(), c.hint) << kind;
        EXPECT_EQ(p.keys, QStringList({ "Right Ctrl" })) << kind;
    }
}

TEST_F(IntroKindTest, StoredDictionaryAndSnippetsReplaceTheExamples)
{
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Siobhán")));
    ASSERT_TRUE(DictionaryStore::add(QStringLiteral("Nguyen")));
    const Practice name = IntroKinds::practice(IntroKind::dictionary, examples);
    EXPECT_EQ(name.say, DictionaryStore::entries().first().term);
    EXPECT_EQ(name.hint, std::nullopt);

    const Practice before = IntroKinds::practice(IntroKind::snippets, examples);
    EXPECT_EQ(before.say, examples.snippets.trigger);
    ASSERT_FALSE(SnippetStore::save(QStringLiteral("my address"), QStringLiteral("1 Main St"), {}));
    const Practice after = IntroKinds::practice(IntroKind::snippets, examples);
    EXPECT_EQ(after.say, QStringLiteral("my address"));
    EXPECT_EQ(after.hint, std::nullopt);
}

TEST_F(IntroKindTest, AskPracticeKeys)
{
    const std::pair<HotkeyKey, QStringList> cases[] = {
        { HotkeyKey::fn, { "fn", "Ctrl" } },
        { HotkeyKey::rightCommand, { "Right Super", "Ctrl" } },
        { HotkeyKey::rightOption, { "Right Alt", "Ctrl" } },
        { HotkeyKey::rightControl, { "Right Ctrl", "Shift" } },
    };
    for (const auto& [key, keys] : cases) {
        const Practice p = Practice::agent(key);
        EXPECT_EQ(p.keys, keys);
        EXPECT_EQ(p.title, "Ask Lumavert");
        EXPECT_EQ(p.item, FeatureChecklist::Item::agent);
    }
}

TEST_F(IntroKindTest, DictationStoryStepTimes)
{
    const std::pair<int, QList<double>> cases[] = {
        { 0, { 0.1, 1.2, 1.8, 2.4, 4.2 } },
        { 3, { 0.1, 0.8, 1.25, 1.7, 2.55, 3.15, 3.75, 5.55 } },
    };
    for (const auto& [segments, expected] : cases) {
        const QList<double> delays = DictationStory::stepDelays(segments);
        ASSERT_EQ(delays.size(), expected.size()) << segments;
        for (qsizetype i = 0; i < delays.size(); ++i)
            EXPECT_NEAR(delays[i], expected[i], 1e-9) << segments << " " << i;
    }
}

TEST_F(IntroKindTest, StartTryReachesOnlyItsOwnIntro)
{
    auto post = [](const QVariant& object) {
        NotificationCenter::defaultCenter().post(
            QString::fromLatin1(IntroKinds::startTryNotification), object);
    };
    FeatureIntroModel dictation(IntroKind::dictation, examples);
    FeatureIntroModel style(IntroKind::style, examples);
    FeatureIntroModel tools(IntroKind::writingTools, examples);
    tools.setOwnTry(true);
    QSignalSpy toolsTry(&tools, &FeatureIntroModel::tryRequested);

    post(QStringLiteral("agent"));
    ASSERT_TRUE(dictation.practice());
    EXPECT_EQ(dictation.practice()->title, "Ask Lumavert");
    EXPECT_FALSE(style.practice()) << "only the dictation page answers the Ask try";

    post(QStringLiteral("dictation"));
    EXPECT_EQ(dictation.practice()->title, "Try it") << "the dictation try, not the Ask one";

    post(QStringLiteral("writingTools"));
    EXPECT_EQ(toolsTry.count(), 1);
    EXPECT_FALSE(tools.practice()) << "the page's own action, never the practice";

    for (const QVariant& ignored : { QVariant(), QVariant(3), QVariant(QStringLiteral("meetings")),
             QVariant(QStringLiteral("Style")) })
        post(ignored);
    EXPECT_FALSE(style.practice());

    post(QStringLiteral("style"));
    ASSERT_TRUE(style.practice());
    style.closePractice();
    EXPECT_FALSE(style.practiceOpen());
}

TEST_F(IntroKindTest, ModesAndTheChecklistItem)
{
    FeatureIntroModel style(IntroKind::style, examples);
    EXPECT_EQ(style.mode(), IntroState::Mode::play);
    style.storyPlayed();
    EXPECT_EQ(style.mode(), IntroState::Mode::line);
    style.hideIntro();
    EXPECT_EQ(style.mode(), IntroState::Mode::hidden) << "hidden and played: hidden wins";
    style.setForcedMode(IntroState::Mode::play);
    EXPECT_EQ(style.mode(), IntroState::Mode::play) << "the intro sheet always plays";

    style.tryIt();
    style.practiceTextChanged(QStringLiteral("  \n"));
    EXPECT_FALSE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
    style.practiceTextChanged(QStringLiteral("Hello"));
    EXPECT_TRUE(FeatureChecklist().isDone(FeatureChecklist::Item::style));
}

} // namespace
} // namespace lumavert
