#include "core/insights/InsightsShareCard.h"

#include "core/insights/ProductLink.h"

#include "tests/core/insights/InsightsFixtures.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

using Card = InsightsShareCard;
using test::amsterdam;
using test::local;

const QDateTime kNow = local(QDate(2026, 4, 3), QTime(12, 0));

InsightsReport weekWith(qint64 words, double savedSeconds = 0)
{
    InsightsReport report;
    report.period = InsightsPeriod::week;
    report.since = local(QDate(2026, 3, 28), QTime(0, 0));
    if (words > 0)
        report.dictation = InsightsReport::Dictation { words, 3, 0, std::nullopt, 0 };
    report.saved.dictation = savedSeconds;
    return report;
}

std::vector<Card::Kind> kinds(const std::vector<Card>& deck)
{
    std::vector<Card::Kind> out;
    for (const Card& card : deck)
        out.push_back(card.kind);
    return out;
}

TEST(InsightsShareCardTest, TooLittleGivesNoDeckAndAHundredWordsASummary)
{
    EXPECT_TRUE(Card::cards(weekWith(99, 599), kNow, amsterdam()).empty());
    const auto deck = Card::cards(weekWith(100), kNow, amsterdam());
    ASSERT_EQ(kinds(deck), std::vector<Card::Kind> { Card::Kind::summary });
    const Card& summary = deck.front();
    EXPECT_EQ(summary.headline, QStringLiteral("My week with Lumavert"));
    EXPECT_EQ(summary.hero, std::nullopt);
    EXPECT_EQ(summary.heroLabel, std::nullopt);
    EXPECT_EQ(summary.shareText, QStringLiteral("My Lumavert this week") + ProductLink::suffix());
    EXPECT_EQ(summary.fileName, QStringLiteral("Lumavert summary 2026-04-03.png"));
    EXPECT_EQ(summary.period, QString::fromUtf8("Mar 28 \u2013 Apr 3"));
    EXPECT_EQ(summary.rows, (std::vector<Card::Row> { { "words dictated", "100", std::nullopt } }));
}

TEST(InsightsShareCardTest, TimeGivenBack)
{
    EXPECT_EQ(kinds(Card::cards(weekWith(100, 29), kNow, amsterdam())),
        std::vector<Card::Kind> { Card::Kind::summary });
    InsightsReport report = weekWith(100, 30);
    auto deck = Card::cards(report, kNow, amsterdam());
    ASSERT_EQ(
        kinds(deck), (std::vector<Card::Kind> { Card::Kind::summary, Card::Kind::timeSaved }));
    EXPECT_EQ(deck[0].hero, QStringLiteral("1 m"));
    EXPECT_EQ(deck[0].heroLabel, QStringLiteral("time given back"));
    EXPECT_EQ(deck[0].shareText,
        QStringLiteral("Lumavert gave me back 1 m this week") + ProductLink::suffix());

    report.saved = { 3000, 600, 20 };
    deck = Card::cards(report, kNow, amsterdam());
    const Card& saved = deck[1];
    EXPECT_EQ(saved.headline, QStringLiteral("Time given back"));
    EXPECT_EQ(saved.heroLabel, QStringLiteral("of typing"));
    // The 20 seconds of edits make no row but count in the fractions.
    EXPECT_EQ(saved.rows,
        (std::vector<Card::Row> {
            { "Dictation", "50 m", 3000.0 / 3620 }, { "Written for me", "10 m", 600.0 / 3620 } }));
    EXPECT_EQ(saved.shareText,
        QStringLiteral("1 h of typing given back this week") + ProductLink::suffix());
}

TEST(InsightsShareCardTest, SummaryRows)
{
    InsightsReport report = weekWith(0, 900);
    report.period = InsightsPeriod::allTime;
    report.since = local(QDate(2025, 11, 2), QTime(9, 0));
    report.answers = InsightsReport::Answers {};
    report.written = InsightsReport::Written { 2, 10, 0 };
    report.transcribe = InsightsReport::Transcribe { 1, 60, 0, 0, 1 };
    const auto deck = Card::cards(report, kNow, amsterdam());
    ASSERT_FALSE(deck.empty());
    EXPECT_EQ(deck[0].headline, QStringLiteral("My Lumavert so far"));
    EXPECT_EQ(deck[0].period, QStringLiteral("Since November 2025"));
    EXPECT_EQ(deck[0].rows,
        (std::vector<Card::Row> { { "replies and emails written", "2", std::nullopt },
            { "questions answered", "0", std::nullopt },
            { "voice note read", "1", std::nullopt } }));
}

// The transcription row names what was read: two videos are no voice notes.
TEST(InsightsShareCardTest, TheTranscriptionRowNamesWhatWasRead)
{
    const struct
    {
        int items;
        int voiceMessages;
        const char* label;
    } cases[] = { { 2, 2, "voice notes read" }, { 2, 0, "recordings read" },
        { 3, 1, "recordings read" }, { 1, 0, "recording read" } };
    for (const auto& c : cases) {
        InsightsReport report = weekWith(0, 900);
        report.transcribe = InsightsReport::Transcribe { c.items, 60, 0, 0, c.voiceMessages };
        const auto deck = Card::cards(report, kNow, amsterdam());
        ASSERT_FALSE(deck.empty());
        ASSERT_FALSE(deck[0].rows.empty());
        EXPECT_EQ(deck[0].rows.back(),
            (Card::Row { QString::fromLatin1(c.label), QString::number(c.items), std::nullopt }))
            << c.items << " items, " << c.voiceMessages << " voice messages";
    }
}

TEST(InsightsShareCardTest, AppsSpeedLanguagesAndStreaks)
{
    InsightsReport report = weekWith(1000);
    report.dictation->wpm = 59;
    report.apps = { { "Mail", QStringLiteral("org.gnome.Evolution"), 625, 0.625 },
        { "Notes", std::nullopt, 250, 0.25 }, { "2 more", std::nullopt, 125, 0.125 } };
    report.languages = { { "en", "English", 0.7 }, { "other", "Other", 0.3 } };
    report.currentStreak = 1;
    report.longestStreak = 4;
    auto deck = Card::cards(report, kNow, amsterdam());
    ASSERT_EQ(kinds(deck),
        (std::vector<Card::Kind> {
            Card::Kind::summary, Card::Kind::apps, Card::Kind::speed, Card::Kind::streak }));
    EXPECT_EQ(deck[1].rows, (std::vector<Card::Row> { { "Mail", "63%", 0.625 } }));
    EXPECT_EQ(deck[1].hero, std::nullopt);
    EXPECT_EQ(deck[1].heroLabel, std::nullopt);
    EXPECT_EQ(deck[2].hero, QStringLiteral("59 wpm"));
    EXPECT_TRUE(deck[2].rows.empty());
    EXPECT_EQ(
        deck[2].shareText, QStringLiteral("I talk at 59 words a minute") + ProductLink::suffix());
    EXPECT_EQ(deck[3].headline, QStringLiteral("My best streak"));
    EXPECT_EQ(deck[3].hero, QStringLiteral("4 days"));
    EXPECT_TRUE(deck[3].rows.empty());

    report.dictation->wpm = 60;
    report.apps = { { "Notes", std::nullopt, 250, 1 } };
    report.languages
        = { { "en", "English", 0.5 }, { "nl", "Dutch", 0.3 }, { "other", "Other", 0.2 } };
    report.currentStreak = 5;
    report.longestStreak = 5;
    deck = Card::cards(report, kNow, amsterdam());
    ASSERT_EQ(kinds(deck),
        (std::vector<Card::Kind> {
            Card::Kind::summary, Card::Kind::speed, Card::Kind::languages, Card::Kind::streak }));
    EXPECT_EQ(deck[1].rows,
        (std::vector<Card::Row> {
            { "faster than typing", QString::fromUtf8("1.5\u00D7"), std::nullopt } }));
    EXPECT_EQ(deck[2].hero, QStringLiteral("2"));
    EXPECT_EQ(deck[2].rows.size(), 3u);
    EXPECT_EQ(
        deck[2].shareText, QStringLiteral("I dictate in 2 languages") + ProductLink::suffix());
    EXPECT_EQ(deck[3].headline, QStringLiteral("Days in a row"));
    EXPECT_TRUE(deck[3].rows.empty());
    report.longestStreak = 9;
    EXPECT_EQ(Card::cards(report, kNow, amsterdam())[3].rows,
        (std::vector<Card::Row> { { "best streak", "9 days", std::nullopt } }));
}

TEST(InsightsShareCardTest, PeriodLabels)
{
    InsightsReport report = weekWith(100);
    report.since = local(QDate(2026, 3, 3), QTime(0, 0));
    EXPECT_EQ(Card::periodLabel(report, local(QDate(2026, 3, 9), QTime(8, 0)), amsterdam()),
        QString::fromUtf8("Mar 3 \u2013 9"));
    report.since.reset();
    EXPECT_EQ(Card::periodLabel(report, kNow, amsterdam()), QString());
}

TEST(InsightsShareCardTest, KindsByRawValue)
{
    for (const Card::Kind kind : Card::allKinds)
        EXPECT_EQ(Card::kindFromRaw(Card::rawValue(kind)), kind);
    EXPECT_EQ(Card::kindFromRaw(QStringLiteral("Summary")), std::nullopt);
    EXPECT_EQ(Card::rawValue(Card::Kind::timeSaved), QStringLiteral("timeSaved"));
}

TEST(InsightsShareCardTest, DatesAreUsEnglishInTheCalendarsZone)
{
    // 23:30 UTC on 31 March is already 1 April in Amsterdam.
    const QDateTime late(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(
        Card::formatDate(late, QStringLiteral("MMM d"), amsterdam()), QStringLiteral("Apr 1"));
    EXPECT_EQ(Card::formatDate(late, QStringLiteral("EEEEE"), amsterdam()), QStringLiteral("W"));
    EXPECT_EQ(Card::formatDate(late, QStringLiteral("yyyy-MM-dd"), amsterdam()),
        QStringLiteral("2026-04-01"));
}

} // namespace
} // namespace lumavert
