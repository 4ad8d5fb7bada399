#include "app/styles/SidebarChecklist.h"

#include "app/styles/FeatureIntroModel.h"
#include "app/styles/IntroKind.h"
#include "core/foundation/FeatureChecklist.h"
#include "core/foundation/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeSystemSettingsPanes.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Item = FeatureChecklist::Item;

// Every open-section and start-try posted while it lives, in order.
class Posts
{
public:
    Posts()
    {
        for (const char* name : { "ai.lumavert.openSection", "ai.lumavert.startTry" })
            m_ids.push_back(NotificationCenter::defaultCenter().observe(
                QString::fromLatin1(name), [this, name](const QVariant& object) {
                    seen.push_back(QString::fromLatin1(name) + ' ' + object.toString());
                }));
    }
    ~Posts()
    {
        for (quint64 id : m_ids)
            NotificationCenter::defaultCenter().remove(id);
    }
    std::vector<QString> seen;

private:
    std::vector<quint64> m_ids;
};

class SidebarChecklistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        previousPanes = SystemSettingsPanes::current();
        SystemSettingsPanes::install(panes);
    }
    void TearDown() override
    {
        SystemSettingsPanes::install(previousPanes);
        checklist.reset();
        clock.advance(1s);
        UserDefaultsBackend::install(nullptr);
    }
    SidebarChecklist& make(bool screenAllowed = true)
    {
        SidebarChecklist::Services services;
        services.clock = &clock;
        services.screenRecordingAllowed = [screenAllowed] { return screenAllowed; };
        checklist = std::make_unique<SidebarChecklist>(std::move(services));
        return *checklist;
    }

    FakeClock clock;
    std::unique_ptr<SidebarChecklist> checklist;
    std::shared_ptr<FakeSystemSettingsPanes> panes = std::make_shared<FakeSystemSettingsPanes>();
    std::shared_ptr<SystemSettingsPanes> previousPanes;
};

TEST_F(SidebarChecklistTest, anItemOpensItsSectionThenStartsItsTryAMomentLater)
{
    struct Case
    {
        Item item;
        const char* section;
        const char* tryId;
    };
    const Case cases[] = {
        { Item::dictate, "dictation", "dictation" },
        { Item::style, "style", "style" },
        { Item::writingTools, "writingTools", "writingTools" },
        { Item::agent, "dictation", "agent" },
        { Item::meeting, "meetings", "meetings" },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(FeatureChecklist::rawValue(c.item).toStdString());
        Posts posts;
        checklist->tryItem(FeatureChecklist::rawValue(c.item));
        EXPECT_EQ(posts.seen,
            std::vector<QString> { QStringLiteral("ai.lumavert.openSection ") + c.section });
        clock.advance(349ms);
        EXPECT_EQ(posts.seen.size(), 1u) << "the page gets its moment to open";
        clock.advance(1ms);
        EXPECT_EQ(posts.seen,
            (std::vector<QString> { QStringLiteral("ai.lumavert.openSection ") + c.section,
                QStringLiteral("ai.lumavert.startTry ") + c.tryId }));
    }
}

TEST_F(SidebarChecklistTest, theScreenItemAsksForAccessAndPostsNothing)
{
    for (bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        panes->opened.clear();
        make(allowed);
        Posts posts;
        checklist->tryItem(Item::screen);
        clock.advance(1s);
        EXPECT_TRUE(posts.seen.empty());
        EXPECT_EQ(panes->opened,
            allowed ? std::vector<SystemSettingsPanes::Pane> {}
                    : std::vector { SystemSettingsPanes::Pane::screenCapture });
        EXPECT_EQ(FeatureChecklist().isDone(Item::screen), allowed)
            << "access that is there completes the item";
    }
}

TEST_F(SidebarChecklistTest, theScreenItemIsDoneWhenTheListIsBuiltWithAccess)
{
    for (bool allowed : { false, true }) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        UserDefaultsBackend::install(std::make_shared<InMemoryUserDefaultsBackend>());
        make(allowed);
        EXPECT_EQ(FeatureChecklist().isDone(Item::screen), allowed);
        EXPECT_EQ(checklist->doneCount(), allowed ? 1 : 0);
        EXPECT_TRUE(panes->opened.empty()) << "nothing is asked until the user clicks";
    }
}

TEST_F(SidebarChecklistTest, onlyTheLatestStartCountsAndNoneOutlivesTheChecklist)
{
    make();
    {
        Posts posts;
        checklist->tryItem(Item::style);
        clock.advance(200ms);
        checklist->tryItem(Item::agent);
        clock.advance(1s);
        EXPECT_EQ(posts.seen,
            (std::vector<QString> { QStringLiteral("ai.lumavert.openSection style"),
                QStringLiteral("ai.lumavert.openSection dictation"),
                QStringLiteral("ai.lumavert.startTry agent") }));
    }
    Posts posts;
    checklist->tryItem(Item::dictate);
    checklist.reset();
    clock.advance(1s);
    EXPECT_EQ(
        posts.seen, std::vector<QString> { QStringLiteral("ai.lumavert.openSection dictation") });
    make();
    checklist->tryItem(QStringLiteral("nothing"));
    clock.advance(1s);
    EXPECT_EQ(posts.seen.size(), 1u) << "an unknown item starts nothing";
}

TEST_F(SidebarChecklistTest, theStartedTryOpensThePracticeOfTheOpenedPage)
{
    make(false);
    FeatureIntroModel styles(IntroKind::style, IntroExamples::set(QStringLiteral("en")));
    FeatureIntroModel dictation(IntroKind::dictation, IntroExamples::set(QStringLiteral("en")));
    checklist->tryItem(Item::style);
    EXPECT_FALSE(styles.practiceOpen());
    clock.advance(350ms);
    ASSERT_TRUE(styles.practiceOpen());
    EXPECT_EQ(styles.practice()->title, QStringLiteral("Try your style"));
    EXPECT_FALSE(dictation.practiceOpen());

    // Done in the practice field, the checklist counts the item.
    EXPECT_EQ(checklist->doneCount(), 0);
    styles.practiceTextChanged(QStringLiteral("Hello there."));
    EXPECT_EQ(checklist->doneCount(), 1);
    const QVariantMap style = checklist->items().at(1).toMap();
    EXPECT_EQ(style.value(QStringLiteral("raw")).toString(), QStringLiteral("style"));
    EXPECT_TRUE(style.value(QStringLiteral("done")).toBool());

    checklist->tryItem(Item::agent);
    clock.advance(350ms);
    ASSERT_TRUE(dictation.practiceOpen());
    EXPECT_EQ(dictation.practice()->title, QStringLiteral("Ask Lumavert"));
}

} // namespace
} // namespace lumavert
