#include "app/shell/UrlCommand.h"

#include <gtest/gtest.h>

namespace lumavert {
namespace {

struct ParseCase
{
    const char* raw;
    const char* command;
    const char* argument; // nullptr: none
};

class UrlCommandParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(UrlCommandParse, SplitsCommandAndArgument)
{
    const ParseCase& c = GetParam();
    const auto parsed = UrlCommand::parse(QString::fromUtf8(c.raw));
    ASSERT_TRUE(parsed) << c.raw;
    EXPECT_EQ(parsed->command, QString::fromUtf8(c.command)) << c.raw;
    if (c.argument)
        EXPECT_EQ(parsed->argument, QString::fromUtf8(c.argument)) << c.raw;
    else
        EXPECT_EQ(parsed->argument, std::nullopt) << c.raw;
}

INSTANTIATE_TEST_SUITE_P(Urls, UrlCommandParse,
    ::testing::Values(ParseCase { "lumavertmac://settings/privacy", "settings", "privacy" },
        ParseCase { "lumavertmac://settings", "settings", nullptr },
        ParseCase { "lumavertmac://settings/", "settings", nullptr },
        ParseCase { "lumavertmac://settings/a/b", "settings", "a" },
        ParseCase { "lumavertmac:drafts", "drafts", nullptr },
        ParseCase { "lumavertmac:drafts/new", "drafts/new", "new" },
        ParseCase { "lumavertmac://drafts/new", "drafts", "new" },
        ParseCase { "lumavertmac:///home/", "home", "home" },
        // Case survives: QUrl alone would report "drafts".
        ParseCase { "lumavertmac://Drafts", "Drafts", nullptr },
        ParseCase { "LUMAVERTMAC://START-HANDS-FREE", "START-HANDS-FREE", nullptr },
        // Query and fragment never reach the command or its argument.
        ParseCase { "lumavertmac://settings/privacy?x=1#top", "settings", "privacy" },
        ParseCase { "lumavertmac://stop?then=start-hands-free", "stop", nullptr },
        ParseCase { "lumavertmac://onboarding/3", "onboarding", "3" },
        ParseCase { "lumavertmac://settings/about%20me", "settings", "about me" },
        ParseCase { "lumavertmac://user@stop:99", "stop", nullptr },
        ParseCase { "lumavertmac://settings//privacy", "settings", "privacy" }));

TEST(UrlCommand, TextThatIsNotAUrlGivesNothing)
{
    for (const char* raw : { "", "settings", "lumavertmac://set tings", "lumavertmac://a\nb",
             "://home", "lumavertmac://ho%zzme" }) {
        EXPECT_EQ(UrlCommand::parse(QString::fromUtf8(raw)), std::nullopt) << raw;
    }
}

TEST(UrlCommand, AHugeUrlIsParsedWithoutTrouble)
{
    const QString anchor(100000, QLatin1Char('a'));
    const auto parsed = UrlCommand::parse(QStringLiteral("lumavertmac://settings/") + anchor);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->argument, anchor);
}

} // namespace
} // namespace lumavert
