#include "app/shell/UrlCommands.h"

#include "core/foundation/NotificationCenter.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/InMemoryUserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

// Records every effect as a short line, so a case states all it expects in one list.
struct Recorder
{
    bool controller = true;
    QStringList effects;

    UrlCommands::ControllerExists controllerExists()
    {
        return [this] { return controller; };
    }

    void follow(UrlCommands& commands)
    {
        QObject::connect(&commands, &UrlCommands::mainRequested,
            [this](MainSection section) { effects << QStringLiteral("main ") + toRaw(section); });
        QObject::connect(&commands, &UrlCommands::settingsRequested,
            [this](const std::optional<QString>& anchor) {
                effects << QStringLiteral("settings ") + anchor.value_or(QStringLiteral("-"));
            });
        QObject::connect(&commands, &UrlCommands::transcribeRequested,
            [this] { effects << QStringLiteral("transcribe"); });
        QObject::connect(&commands, &UrlCommands::newDraftRequested,
            [this] { effects << QStringLiteral("new draft"); });
        QObject::connect(&commands, &UrlCommands::onboardingRequested,
            [this] { effects << QStringLiteral("onboarding"); });
        QObject::connect(
            &commands, &UrlCommands::handsFreeRequested, [this](SessionPurpose purpose) {
                effects << QStringLiteral("hands-free ") + toRaw(purpose);
            });
        QObject::connect(&commands, &UrlCommands::intentRequested, [this](HotkeyIntent intent) {
            effects << (intent == HotkeyIntent::finalize ? QStringLiteral("finalize")
                                                         : QStringLiteral("other intent"));
        });
    }
};

class UrlCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { recorder.follow(commands); }

    QStringList run(const QString& raw)
    {
        recorder.effects.clear();
        commands.parseURLCommand(raw);
        // The command runs after the handler that received the URL has returned.
        EXPECT_TRUE(recorder.effects.isEmpty()) << raw.toStdString();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return recorder.effects;
    }

    std::shared_ptr<UserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    FakeClock clock;
    Recorder recorder;
    UrlCommands commands { recorder.controllerExists(), defaults, clock };
};

TEST_F(UrlCommandsTest, EachCommandHasItsEffect)
{
    struct Case
    {
        const char* url;
        QStringList effects;
    };
    const Case cases[] = {
        { "lumavertmac://settings/privacy", { "settings privacy" } },
        { "lumavertmac://settings", { "settings -" } },
        { "lumavertmac://settings/a/b", { "settings a" } },
        { "lumavertmac://home", { "main dictation" } },
        { "lumavertmac://history", { "main dictation" } },
        { "lumavertmac://dictionary", { "main dictionary" } },
        { "lumavertmac://words", { "main dictionary" } },
        { "lumavertmac://snippets", { "main snippets" } },
        { "lumavertmac://styles", { "main style" } },
        { "lumavertmac://meetings", { "main meetings" } },
        { "lumavertmac://transcribe", { "transcribe" } },
        { "lumavertmac:drafts", { "main drafts" } },
        { "lumavertmac://drafts/new", { "main drafts", "new draft" } },
        { "lumavertmac://drafts/New", { "main drafts" } },
        { "lumavertmac://stop", { "finalize" } },
        // Unknown: case matters, and a path-style command keeps its slash.
        { "lumavertmac://Drafts", {} },
        { "lumavertmac://STOP", {} },
        { "lumavertmac:drafts/new", {} },
        { "lumavertmac://style", {} },
        { "lumavertmac://settings%2Fprivacy", {} },
        { "not a url", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.url)), c.effects) << c.url;
}

TEST_F(UrlCommandsTest, WithoutTheControllerNothingButTheOnboardingJumpHappens)
{
    recorder.controller = false;
    QVariantList jumps;
    const auto id = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(UrlCommands::onboardingJumpNotification),
        [&](const QVariant& step) { jumps << step; });
    QSignalSpy offers(&commands, &UrlCommands::handsFreeOfferRequested);

    for (const char* url : { "lumavertmac://settings", "lumavertmac://home",
             "lumavertmac://transcribe", "lumavertmac://drafts/new", "lumavertmac://stop",
             "lumavertmac://start-hands-free", "lumavertmac://onboarding/2" })
        EXPECT_EQ(run(QString::fromUtf8(url)), QStringList {}) << url;
    EXPECT_EQ(offers.size(), 0);
    clock.advance(UrlCommands::onboardingJumpDelay);
    EXPECT_EQ(jumps, QVariantList { QVariant(qint64(2)) });
    NotificationCenter::defaultCenter().remove(id);
}

// A desktop shortcut's toggle: no offer (only the user's own programs pass options), and what it
// does depends on whether a dictation is under way when it runs, not when it was asked.
TEST_F(UrlCommandsTest, TheToggleStartsHandsFreeOrFinishesTheDictationUnderWay)
{
    bool dictating = false;
    commands.setDictating([&] { return dictating; });
    QSignalSpy offers(&commands, &UrlCommands::handsFreeOfferRequested);
    struct Case
    {
        const char* name;
        bool controller;
        bool dictatingWhenItRuns;
        QStringList effects;
    };
    const Case cases[] = {
        { "idle", true, false, { "hands-free dictation" } },
        { "dictating", true, true, { "finalize" } },
        { "no controller yet", false, false, {} },
        { "no controller, dictating", false, true, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.controller = c.controller;
        recorder.effects.clear();
        dictating = !c.dictatingWhenItRuns;
        commands.toggleHandsFree();
        EXPECT_TRUE(recorder.effects.isEmpty());
        dictating = c.dictatingWhenItRuns;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(recorder.effects, c.effects);
    }
    EXPECT_EQ(offers.size(), 0);
}

TEST_F(UrlCommandsTest, OnboardingShowsAtOnceAndJumpsOnlyForADecimalStep)
{
    QVariantList jumps;
    const auto id = NotificationCenter::defaultCenter().observe(
        QString::fromLatin1(UrlCommands::onboardingJumpNotification),
        [&](const QVariant& step) { jumps << step; });

    const struct
    {
        const char* url;
        std::optional<qint64> jump;
    } cases[] = {
        { "lumavertmac://onboarding/3", 3 },
        { "lumavertmac://onboarding/+4", 4 },
        { "lumavertmac://onboarding/-1", -1 },
        { "lumavertmac://onboarding/x", std::nullopt },
        { "lumavertmac://onboarding/3x", std::nullopt },
        { "lumavertmac://onboarding/%203", std::nullopt },
        { "lumavertmac://onboarding/99999999999999999999", std::nullopt },
        { "lumavertmac://onboarding", std::nullopt },
    };
    for (const auto& c : cases) {
        jumps.clear();
        EXPECT_EQ(run(QString::fromUtf8(c.url)), QStringList { QStringLiteral("onboarding") })
            << c.url;
        clock.advance(UrlCommands::onboardingJumpDelay - std::chrono::milliseconds(1));
        EXPECT_TRUE(jumps.isEmpty()) << c.url;
        clock.advance(std::chrono::milliseconds(1));
        if (c.jump)
            EXPECT_EQ(jumps, QVariantList { QVariant(*c.jump) }) << c.url;
        else
            EXPECT_TRUE(jumps.isEmpty()) << c.url;
    }
    NotificationCenter::defaultCenter().remove(id);
}

TEST_F(UrlCommandsTest, HandsFreeFromAUrlWaitsForTheUserToAccept)
{
    QSignalSpy offers(&commands, &UrlCommands::handsFreeOfferRequested);
    EXPECT_EQ(run(QStringLiteral("lumavertmac://start-hands-free")), QStringList {});
    EXPECT_EQ(offers.size(), 1);
    EXPECT_TRUE(commands.handsFreeOfferPending());

    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects, QStringList { QStringLiteral("hands-free dictation") });
    // One offer starts one dictation, however often it is accepted.
    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects.size(), 1);

    run(QStringLiteral("lumavertmac://start-hands-free"));
    commands.declineHandsFreeOffer();
    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects, QStringList {});
}

TEST_F(UrlCommandsTest, HandsFreeStartsAtOnceOnlyWhenTheUserAllowedIt)
{
    QSignalSpy offers(&commands, &UrlCommands::handsFreeOfferRequested);
    defaults->set(QString::fromLatin1(UrlCommands::allowHandsFreeKey), false);
    EXPECT_EQ(run(QStringLiteral("lumavertmac://start-hands-free")), QStringList {});
    defaults->set(QString::fromLatin1(UrlCommands::allowHandsFreeKey), QStringLiteral("yes"));
    EXPECT_EQ(run(QStringLiteral("lumavertmac://start-hands-free")), QStringList {});
    EXPECT_EQ(offers.size(), 2);

    defaults->set(QString::fromLatin1(UrlCommands::allowHandsFreeKey), true);
    EXPECT_EQ(run(QStringLiteral("lumavertmac://start-hands-free")),
        QStringList { QStringLiteral("hands-free dictation") });
    EXPECT_EQ(offers.size(), 2);
}

TEST_F(UrlCommandsTest, AnOfferAcceptedAfterTheControllerWentAwayStartsNothing)
{
    run(QStringLiteral("lumavertmac://start-hands-free"));
    recorder.controller = false;
    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects, QStringList {});
}

TEST_F(UrlCommandsTest, AnOfferLapsesWithItsNotice)
{
    run(QStringLiteral("lumavertmac://start-hands-free"));
    clock.advance(UrlCommands::handsFreeOfferLife);
    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects, QStringList { QStringLiteral("hands-free dictation") });

    run(QStringLiteral("lumavertmac://start-hands-free"));
    clock.advance(UrlCommands::handsFreeOfferLife + std::chrono::milliseconds(1));
    commands.acceptHandsFreeOffer();
    EXPECT_EQ(recorder.effects, QStringList {});
    EXPECT_FALSE(commands.handsFreeOfferPending());
}

} // namespace
} // namespace lumavert
