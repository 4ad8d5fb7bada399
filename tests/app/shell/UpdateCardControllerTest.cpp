#include "app/shell/UpdateCardController.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using namespace std::chrono_literals;
using Kind = UpdateCardModel::Kind;

class UpdateCardControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clock.setWallTime(QDateTime(QDate(2026, 6, 10), QTime(14, 0), zone).toUTC());
        cards.setActivity([this] { return activity; });
        follow(cards);
    }
    // The pending record goes as the wiring removes it.
    void follow(UpdateCardController& controller)
    {
        QObject::connect(&controller, &UpdateCardController::pendingUpdateConsumed, [this] {
            pending.reset();
            ++removals;
        });
    }
    UpdateCardController::Launch launch(const char* build)
    {
        return { .version = QStringLiteral("2.5"),
            .build = QString::fromLatin1(build),
            .pendingUpdate = [this] { return pending; },
            .bundledNotes
            = [this](const QString& version, const QString& build) -> std::optional<QString> {
                asked << version + QLatin1Char('-') + build;
                return bundled;
            } };
    }
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        cards.tick();
    }

    const QTimeZone zone { "Europe/Berlin" };
    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
    UpdateCardController cards { defaults, clock, nullptr, zone };
    UpdatePrompt::Activity activity;
    std::optional<UpdateInfo> pending;
    std::optional<QString> bundled;
    QStringList asked;
    int removals = 0;
};

TEST_F(UpdateCardControllerTest, OnlyANewerBuildShowsTheUpdatedCard)
{
    const std::tuple<std::optional<qint64>, const char*, bool> cases[] = {
        { std::nullopt, "42", false }, // first launch ever
        { 42, "42", false },
        { 43, "42", false }, // a downgrade
        { 41, "42", true },
        { 41, "?", false },
    };
    for (const auto& [previous, build, shows] : cases) {
        auto store = std::make_shared<InMemoryUserDefaults>();
        if (previous)
            store->set(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey), *previous);
        UpdateCardController controller(store, clock, nullptr, zone);
        follow(controller);
        controller.noteLaunch(launch(build));
        EXPECT_EQ(controller.content().has_value(), shows) << build;
        EXPECT_EQ(store->integer(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey)),
            UpdateCardController::buildNumber(QString::fromLatin1(build)));
    }
    EXPECT_EQ(removals, 1) << "the pending record is left alone when nothing is new";
}

TEST_F(UpdateCardControllerTest, NotesComeFromThePendingRecordOfThisBuildElseTheBundle)
{
    defaults->set(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey), 41);
    pending = UpdateInfo { QStringLiteral("2.5"), QStringLiteral("42"),
        QStringLiteral("<p>Pending notes</p>") };
    cards.noteLaunch(launch("42"));
    ASSERT_TRUE(cards.content());
    EXPECT_EQ(cards.content()->kind, Kind::updated);
    EXPECT_EQ(cards.model().title(), QStringLiteral("Updated to Lumavert 2.5 (build 42)"));
    EXPECT_EQ(cards.model().summary(), QStringLiteral("Pending notes"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(cards.timerInterval(), 500ms);

    for (const auto& other :
        { UpdateInfo { QStringLiteral("2.6"), QStringLiteral("43"), QStringLiteral("x") },
            UpdateInfo { QStringLiteral("2.5"), QStringLiteral("42"), QString() } }) {
        auto store = std::make_shared<InMemoryUserDefaults>();
        store->set(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey), 41);
        UpdateCardController controller(store, clock, nullptr, zone);
        follow(controller);
        pending = other;
        asked.clear();
        controller.noteLaunch(launch("42"));
        EXPECT_EQ(asked, QStringList { QStringLiteral("2.5-42") });
        EXPECT_EQ(controller.model().summary(), QString()) << "no bundled notes, no summary";
    }
}

TEST_F(UpdateCardControllerTest, ABusyUserHidesTheCardWhichReturnsOnlyIfBrieflySeen)
{
    defaults->set(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey), 41);
    cards.noteLaunch(launch("42"));
    ASSERT_TRUE(cards.content());
    activity.dictating = true;
    advance(2s);
    EXPECT_FALSE(cards.content());
    EXPECT_TRUE(cards.queuedUpdated()) << "seen under 3 s: it comes back";
    EXPECT_EQ(
        defaults->integer(QString::fromLatin1(UpdateCardController::shownBuildKey)), std::nullopt);
    advance(15s);
    EXPECT_FALSE(cards.content());
    activity.dictating = false;
    advance(15s);
    ASSERT_TRUE(cards.content());

    advance(4s);
    activity.panelOpen = true;
    advance(500ms);
    EXPECT_FALSE(cards.content());
    EXPECT_FALSE(cards.queuedUpdated()) << "seen 3 s or more: gone for good";
    EXPECT_EQ(defaults->integer(QString::fromLatin1(UpdateCardController::shownBuildKey)), 42);
    activity.panelOpen = false;
    advance(15s);
    EXPECT_FALSE(cards.content());
    EXPECT_EQ(cards.timerInterval(), std::nullopt) << "nothing queued: the timer stops";
}

TEST_F(UpdateCardControllerTest, TheReadyCardWaitsForTheUpdatedOneAndComesOnceADay)
{
    defaults->set(QString::fromLatin1(UpdateCardController::lastLaunchedBuildKey), 41);
    activity.lastLanding = clock.now();
    cards.noteLaunch(launch("42"));
    EXPECT_FALSE(cards.content()) << "text landed just now";
    cards.offerReady({ QStringLiteral("2.6"), QStringLiteral("43"), std::nullopt });
    advance(3s);
    ASSERT_TRUE(cards.content());
    EXPECT_EQ(cards.content()->kind, Kind::updated);
    // Never up longer than 12 s and one tick.
    advance(12s);
    EXPECT_FALSE(cards.content());
    advance(15s);
    ASSERT_TRUE(cards.content());
    EXPECT_EQ(cards.content()->kind, Kind::ready);
    EXPECT_EQ(cards.model().title(), QStringLiteral("Lumavert 2.6 (build 43) is ready"));

    int installs = 0;
    QObject::connect(&cards, &UpdateCardController::installRequested, [&] { ++installs; });
    cards.model().install();
    EXPECT_EQ(installs, 1);
    cards.model().dismiss(); // "Later"
    EXPECT_FALSE(cards.content());
    advance(15s);
    advance(6h);
    EXPECT_FALSE(cards.content()) << "not again the same day";
    EXPECT_TRUE(cards.queuedReady());
    advance(12h); // the next morning
    EXPECT_TRUE(cards.content());
}

TEST_F(UpdateCardControllerTest, WhatsNewHidesTheCardAndOpensForItsUpdate)
{
    std::vector<std::pair<QString, bool>> opened;
    QObject::connect(&cards, &UpdateCardController::whatsNewRequested,
        [&](const UpdateInfo& update, bool installable) {
            opened.emplace_back(update.build, installable);
        });
    cards.offerReady({ QStringLiteral("2.6"), QStringLiteral("43"), std::nullopt });
    cards.model().whatsNew();
    EXPECT_FALSE(cards.content());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), std::make_pair(QStringLiteral("43"), true));
    cards.openWhatsNew();
    EXPECT_EQ(opened.size(), 1u);
}

} // namespace
} // namespace lumavert
