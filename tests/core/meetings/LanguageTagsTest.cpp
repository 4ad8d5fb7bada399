#include "core/meetings/LanguageTags.h"
#include "core/meetings/Meeting.h"

#include <gtest/gtest.h>

namespace lumavert::test {
namespace {

using LanguageTags::baseCode;

TEST(LanguageTagsTest, BaseCodeReadsTagsAndDesktopLocaleNames)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("pt-BR"), QStringLiteral("pt") },
        { QStringLiteral("EN"), QStringLiteral("en") },
        { QStringLiteral("zh-Hant-TW"), QStringLiteral("zh") },
        { QStringLiteral("de_DE"), QStringLiteral("de") },
        { QStringLiteral("de_DE.UTF-8"), QStringLiteral("de") },
        { QStringLiteral("sr_RS@latin"), QStringLiteral("sr") },
        { QStringLiteral("ca_ES.UTF-8@valencia"), QStringLiteral("ca") },
        { QStringLiteral("-fr"), QStringLiteral("fr") },
        { QStringLiteral("--"), QStringLiteral("--") },
        { QString(), QString() },
    };
    for (const auto& [tag, base] : cases)
        EXPECT_EQ(baseCode(tag), base) << tag.toStdString();
}

TEST(LanguageTagsTest, ForeignMeansNeitherAPreferredNorARecentBaseLanguage)
{
    const QStringList preferred { QStringLiteral("de_DE.UTF-8"), QStringLiteral("en-GB") };
    const QStringList recent { QStringLiteral("fr-CA") };
    struct Case
    {
        std::optional<QString> tag;
        bool foreign;
    };
    const std::vector<Case> cases {
        { std::nullopt, false },
        { QStringLiteral("de-AT"), false },
        { QStringLiteral("en-US"), false },
        { QStringLiteral("fr-FR"), false },
        { QStringLiteral("FR"), false },
        { QStringLiteral("es-ES"), true },
        { QStringLiteral("fa"), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageTags::isForeign(c.tag, preferred, recent), c.foreign)
            << c.tag.value_or(QStringLiteral("none")).toStdString();
    EXPECT_TRUE(LanguageTags::isForeign(QStringLiteral("en"), {}, {})) << "no languages at all";
}

TEST(LanguageTagsTest, SuggestionsMapDesktopLanguagesToOfferedTagsOnce)
{
    const QStringList suggested = LanguageTags::suggestedLanguages(
        { QStringLiteral("de_DE.UTF-8"), QStringLiteral("C"), QStringLiteral("fa") },
        { QStringLiteral("es-419"), QStringLiteral("de-DE") });
    const QString persian
        = LanguageTags::supportedLanguage(QStringLiteral("fa")).value_or(QString());
    EXPECT_EQ(LanguageTags::baseCode(persian), QStringLiteral("fa"));
    QStringList expected { QStringLiteral("de-DE"), persian, QStringLiteral("es-419"),
        QStringLiteral("en-US") };
    expected.removeDuplicates();
    EXPECT_EQ(suggested, expected) << "\"C\" names no language; each tag once, first place kept";

    // Nobody is offered a language that is neither theirs nor English.
    EXPECT_EQ(LanguageTags::suggestedLanguages({}, {}), QStringList { QStringLiteral("en-US") });
    EXPECT_EQ(LanguageTags::suggestedLanguages({ QStringLiteral("en_GB.UTF-8") }, {}),
        (QStringList { *LanguageTags::supportedLanguage(QStringLiteral("en_GB.UTF-8")),
            QStringLiteral("en-US") }));
}

TEST(LanguageTagsTest, DefaultTargetIsTheFirstSuggestionInAnotherLanguage)
{
    const QStringList suggested { QStringLiteral("de-DE"), QStringLiteral("en-US"),
        QStringLiteral("fa-IR") };
    struct Case
    {
        std::optional<QString> spoken;
        QStringList suggested;
        QString target;
    };
    const std::vector<Case> cases {
        { std::nullopt, suggested, QStringLiteral("de-DE") },
        { QStringLiteral("de-AT"), suggested, QStringLiteral("en-US") },
        { QStringLiteral("es"), suggested, QStringLiteral("de-DE") },
        { std::nullopt, {}, QStringLiteral("en-US") },
        // Only English to offer: English still.
        { QStringLiteral("en-GB"), { QStringLiteral("en-US"), QStringLiteral("en-GB") },
            QStringLiteral("en-US") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LanguageTags::defaultTarget(c.spoken, c.suggested), c.target)
            << c.spoken.value_or(QStringLiteral("none")).toStdString();
}

Meeting::Segment said(const QString& speaker, const QString& text)
{
    return { speaker, text, std::nullopt };
}

TEST(MeetingMessageTextTest, NamesSpeakersOnlyWhenTwoOrMoreTalk)
{
    Meeting meeting;
    EXPECT_EQ(meeting.messageText(), QString());

    meeting.transcript = { said(QStringLiteral("Ana"), QStringLiteral("Hi.")),
        said(QStringLiteral("Ana"), QStringLiteral("See you.")) };
    EXPECT_EQ(meeting.messageText(), QStringLiteral("Hi. See you."));

    meeting.transcript[1].speaker = QStringLiteral("Ben");
    EXPECT_EQ(meeting.messageText(), QStringLiteral("Ana: Hi.\nBen: See you."));

    // An unnamed speaker is a speaker of its own.
    meeting.transcript[1].speaker.clear();
    EXPECT_EQ(meeting.messageText(), QStringLiteral("Ana: Hi.\n: See you."));
}

TEST(MeetingMessageTextTest, RemovingATranslationMatchesItsTagExactly)
{
    Meeting meeting;
    meeting.removeTranslation(QStringLiteral("fr-FR"));
    EXPECT_FALSE(meeting.translations.has_value()) << "an absent list stays absent";

    meeting.translations = std::vector<Meeting::SavedTranslation> { { QStringLiteral("fr-FR"),
                                                                        QStringLiteral("Salut") },
        { QStringLiteral("de-DE"), QStringLiteral("Hallo") } };
    meeting.removeTranslation(QStringLiteral("fr-CA"));
    meeting.removeTranslation(QStringLiteral("FR-fr"));
    EXPECT_EQ(meeting.translations->size(), 2u);
    meeting.removeTranslation(QStringLiteral("fr-FR"));
    ASSERT_EQ(meeting.translations->size(), 1u);
    EXPECT_EQ(meeting.translations->front().language, QStringLiteral("de-DE"));

    meeting.setGist(QStringLiteral("Ana says hi."), QStringLiteral("en-US"));
    EXPECT_EQ(meeting.gist, QStringLiteral("Ana says hi."));
    EXPECT_EQ(meeting.gistLanguage, QStringLiteral("en-US"));
}

} // namespace
} // namespace lumavert::test
