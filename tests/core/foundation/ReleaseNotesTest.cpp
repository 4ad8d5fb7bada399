#include "core/foundation/ReleaseNotes.h"
#include "core/foundation/ReleaseInfo.h"
#include "core/foundation/UpdatePrompt.h"

#include <gtest/gtest.h>

using namespace lumavert;
using ReleaseNotes::Block;
using Kind = ReleaseNotes::Block::Kind;

TEST(ReleaseInfoTest, MissingDictionaryAndBlankChannel)
{
    EXPECT_EQ(ReleaseInfo::fromInfoDictionary(std::nullopt),
        (ReleaseInfo::Info { "?", "?", std::nullopt }));
    ReleaseInfo::installInfoDictionary(QVariantMap { { "CFBundleShortVersionString", "2.4.1" },
        { "CFBundleVersion", "812" }, { "LumavertChannel", "  " } });
    const auto info = ReleaseInfo::current();
    EXPECT_EQ(info.channel, QString("  "));
    EXPECT_EQ(
        ReleaseInfo::versionLabel(info.version, info.build, info.channel), "Version 2.4.1 (812)");
    EXPECT_EQ(
        ReleaseInfo::versionLabel("2.4.1", "812", QString("\tbeta ")), "Version 2.4.1 beta (812)");
    ReleaseInfo::installInfoDictionary(QVariantMap { { "CFBundleVersion", qint64(812) } });
    EXPECT_EQ(ReleaseInfo::current().build, "?");
    ReleaseInfo::installInfoDictionary(std::nullopt);
}

struct FeedCase
{
    const char* feed;
    const char* key;
    bool configured;
};

class UpdateFeed : public ::testing::TestWithParam<FeedCase>
{
};

TEST_P(UpdateFeed, NeedsHttpsWithAHostAndAKey)
{
    const auto text = [](const char* s) {
        return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt;
    };
    EXPECT_EQ(ReleaseInfo::updatesConfigured(text(GetParam().feed), text(GetParam().key)),
        GetParam().configured)
        << (GetParam().feed ? GetParam().feed : "(none)");
}

INSTANTIATE_TEST_SUITE_P(Table, UpdateFeed,
    ::testing::Values(FeedCase { "https://updates.example.com/feed.xml", "k", true },
        FeedCase { " https://updates.example.com/a\t", "k", true },
        FeedCase { "http://updates.example.com/feed.xml", "k", false },
        FeedCase { "HTTPS://updates.example.com/feed.xml", "k", false },
        FeedCase { "https:///feed.xml", "k", false },
        FeedCase { "https://updates.example.com", " \t", false },
        FeedCase { "https://updates.example.com", nullptr, false },
        FeedCase { nullptr, "k", false }, FeedCase { "not a url at all", "k", false }));

struct NotesCase
{
    const char* name;
    QString notes;
    QList<Block> blocks;
};

class ReleaseNoteBlocks : public ::testing::TestWithParam<NotesCase>
{
};

TEST_P(ReleaseNoteBlocks, BuildsDisplayBlocks)
{
    EXPECT_EQ(ReleaseNotes::blocks(GetParam().notes), GetParam().blocks);
}

INSTANTIATE_TEST_SUITE_P(Table, ReleaseNoteBlocks,
    ::testing::Values(
        NotesCase { "htmlSkipsEmptyItems", "<ul><li>Faster <b>start</b></li><li> </li></ul>",
            { { Kind::bullet, "Faster start" } } },
        NotesCase { "htmlCapitalHeadingAndEntities",
            "<H2 class=\"x\">What&rsquo;s new</H2>\n<p>Tom &amp; Jerry\n  &lt;3 &amp;lt;</p>",
            { { Kind::heading, "What’s new" }, { Kind::paragraph, "Tom & Jerry <3 &lt;" } } },
        NotesCase { "htmlMarkupStaysText", "<p>&lt;img src=x&gt;</p>",
            { { Kind::paragraph, "<img src=x>" } } },
        NotesCase { "textMixed", "## Title\n- one\nplain a\nplain b\n\nlast",
            { { Kind::heading, "Title" }, { Kind::bullet, "one" },
                { Kind::paragraph, "plain a plain b" }, { Kind::paragraph, "last" } } },
        NotesCase { "textOnlyHashesAndBareDash", "###\n-\n• dot",
            { { Kind::heading, "" }, { Kind::paragraph, "-" }, { Kind::bullet, "dot" } } },
        NotesCase { "textParagraphEndsAtHeading", "a\nb\n# H\nc",
            { { Kind::paragraph, "a b" }, { Kind::heading, "H" }, { Kind::paragraph, "c" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReleaseNotesTest, SummaryTakesTheFirstParagraphAndCutsAtTheLimit)
{
    EXPECT_EQ(
        ReleaseNotes::summary("<h1>New</h1><P class=a>Quicker <i>dictation</i>\n&amp; more</p>"),
        QString("Quicker dictation & more"));
    EXPECT_EQ(ReleaseNotes::summary("# Title\n\n- bullet\n\n  First   real\nparagraph  \n\nsecond"),
        QString("First real paragraph"));
    EXPECT_FALSE(ReleaseNotes::summary("# Only\n\n- bullets\n\n• here"));
    EXPECT_FALSE(ReleaseNotes::summary("<p> </p>"));

    const QString exact(140, QLatin1Char('x'));
    EXPECT_EQ(ReleaseNotes::summary(exact), exact);
    const QString longer = QString(138, QLatin1Char('y')) + QStringLiteral(" zz");
    const auto cut = ReleaseNotes::summary(longer);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, QString(138, QLatin1Char('y')) + QStringLiteral("…"));
}

TEST(UpdatePromptTest, CardGating)
{
    using namespace UpdatePrompt;
    const QTimeZone zone("Europe/Berlin");
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0), zone);
    const Activity quiet;
    const QDateTime earlierToday(QDate(2026, 3, 2), QTime(0, 30), zone);
    const QDateTime yesterday(QDate(2026, 3, 1), QTime(23, 59), zone);

    EXPECT_TRUE(shouldShow(Card::ready, quiet, std::nullopt, now, zone));
    EXPECT_FALSE(shouldShow(Card::ready, quiet, earlierToday, now, zone));
    EXPECT_TRUE(shouldShowReady(quiet, yesterday, now, zone));
    EXPECT_TRUE(shouldShow(Card::updated, quiet, earlierToday, now, zone));
    // 00:30 Berlin is the day before in UTC.
    EXPECT_TRUE(shouldShow(Card::ready, quiet, earlierToday, now, QTimeZone::utc()));

    for (Activity busy : { Activity { true, false, false, {} }, Activity { false, true, false, {} },
             Activity { false, false, true, {} } }) {
        EXPECT_FALSE(shouldShow(Card::updated, busy, std::nullopt, now, zone));
        EXPECT_FALSE(isQuiet(busy, now));
    }
    EXPECT_FALSE(isQuiet(Activity { false, false, false, now.addMSecs(-2999) }, now));
    EXPECT_TRUE(isQuiet(Activity { false, false, false, now.addSecs(-3) }, now));
    EXPECT_FALSE(isQuiet(Activity { false, false, false, now.addSecs(60) }, now));

    EXPECT_FALSE(isNewerBuild(812, std::nullopt));
    EXPECT_TRUE(isNewerBuild(812, 811));
    EXPECT_FALSE(isNewerBuild(812, 812));
}
