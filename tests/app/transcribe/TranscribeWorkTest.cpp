#include "tests/app/transcribe/VoiceMessageFixture.h"

#include "core/foundation/KeychainStore.h"
#include "core/meetings/LanguageTags.h"
#include "platform/SecretStore.h"
#include "platform/fake/FakeSecretStore.h"

namespace lumavert::test {
namespace {

class TranscribeWorkTest : public VoiceMessageTest
{
protected:
    void SetUp() override
    {
        VoiceMessageTest::SetUp();
        SecretStore::install(secrets);
        ASSERT_TRUE(KeychainStore::save(QStringLiteral("AIza-test-key")));
        TranscribeWork::Services services;
        services.store = store;
        services.notesClients = clients;
        services.languages = languages;
        work = std::make_unique<TranscribeWork>(std::move(services));
    }
    void TearDown() override
    {
        KeychainStore::deleteKey(false);
        SecretStore::install(nullptr);
    }

    std::shared_ptr<FakeSecretStore> secrets = std::make_shared<FakeSecretStore>();
    std::unique_ptr<TranscribeWork> work;
};

TEST_F(TranscribeWorkTest, ATranslationIsSavedAndMarksItsItemWhileItRuns)
{
    const QUuid id = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
    script.hold = true;
    work->translate(id, QStringLiteral("de-DE"));
    EXPECT_TRUE(work->translating().contains(id));
    work->translate(id, QStringLiteral("fr-FR"));
    EXPECT_EQ(script.calls.size(), 1u) << "one translation per item, whatever the language";
    EXPECT_TRUE(script.calls[0]->prompt.contains(QStringLiteral("German")));
    EXPECT_EQ(script.calls[0]->timeout, 90);

    work->summarize(id);
    EXPECT_EQ(script.calls.size(), 2u) << "a summary may run beside it";
    script.answer(0, QStringLiteral("Translation: Hallo."));
    ASSERT_TRUE(settle([&] { return work->translating().isEmpty(); }));
    EXPECT_EQ(stored(id).savedTranslation(QStringLiteral("de-AT"))->text, QStringLiteral("Hallo."));
    EXPECT_TRUE(work->summarizing().contains(id));
    EXPECT_FALSE(work->problems().contains(id));
}

TEST_F(TranscribeWorkTest, ASavedTranslationInTheSameLanguageIsKept)
{
    const QUuid id = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
    change(id, [](Meeting& meeting) {
        meeting.saveTranslation(QStringLiteral("Salut."), QStringLiteral("fr-CA"));
    });
    languages->recentList = { QStringLiteral("de-DE") };
    work->translate(id, QStringLiteral("fr-FR"));
    EXPECT_TRUE(script.calls.empty());
    EXPECT_TRUE(work->translating().isEmpty());
    EXPECT_EQ(languages->recentList.front(), QStringLiteral("fr-FR")) << "still remembered";
}

TEST_F(TranscribeWorkTest, ProblemsOfAnItem)
{
    struct Case
    {
        const char* name;
        bool summary;
        bool key;
        TextScript::Text answer;
        QString problem;
    };
    const QString empty = QStringLiteral("Gemini came back empty. Try again.");
    const QString unreachable = QStringLiteral("Couldn't reach Gemini. Try again.");
    const auto failed = [](Failure::Case kind) -> TextScript::Text {
        return tl::make_unexpected(MeetingNotesClient::Error(Failure::of(kind)));
    };
    const std::vector<Case> cases {
        { "no key, translate", false, false, QStringLiteral("x"),
            QStringLiteral("Add your Gemini key in Settings to translate.") },
        { "no key, summarize", true, false, QStringLiteral("x"),
            QStringLiteral("Add your Gemini key in Settings to summarize.") },
        { "empty translation", false, true, QStringLiteral("```text\n```"), empty },
        { "empty summary", true, true, QStringLiteral("Summary:"), empty },
        { "rejected key", false, true, failed(Failure::Case::rejectedKey), unreachable },
        { "quota", true, true, failed(Failure::Case::quota), unreachable },
    };
    for (const Case& c : cases) {
        if (!c.key)
            KeychainStore::deleteKey(false);
        else
            KeychainStore::save(QStringLiteral("AIza-test-key"));
        const QUuid id = save({ 20, QStringLiteral("es-ES"), QStringLiteral("Hola.") });
        script.calls.clear();
        script.answers = { c.answer };
        if (c.summary)
            work->summarize(id);
        else
            work->translate(id, QStringLiteral("ja-JP"));
        ASSERT_TRUE(settle([&] { return work->problems().contains(id); })) << c.name;
        EXPECT_EQ(work->problems().value(id), c.problem) << c.name;
        EXPECT_EQ(script.calls.size(), c.key ? 1u : 0u) << c.name;
        EXPECT_TRUE(work->translating().isEmpty() && work->summarizing().isEmpty()) << c.name;
        const Meeting record = stored(id);
        EXPECT_FALSE(record.translations.has_value()) << c.name;
        EXPECT_FALSE(record.gist.has_value()) << c.name;
    }
    // The next start clears the problem.
    KeychainStore::save(QStringLiteral("AIza-test-key"));
    const QUuid id = save({});
    script.answers = { failed(Failure::Case::offline) };
    work->summarize(id);
    ASSERT_TRUE(work->problems().contains(id));
    script.hold = true;
    work->translate(id, QStringLiteral("de-DE"));
    EXPECT_FALSE(work->problems().contains(id));
}

TEST_F(TranscribeWorkTest, TheSummaryIsWrittenInALanguageTheUserReads)
{
    languages->preferredList = { QStringLiteral("de") };
    languages->recentList = {};
    struct Case
    {
        std::optional<QString> spoken;
        QString language;
        QString name;
    };
    const std::vector<Case> cases {
        { QStringLiteral("de-DE"), QStringLiteral("de-DE"), QStringLiteral("German") },
        // Not read by the user: the default target for it.
        { QStringLiteral("it-IT"), QStringLiteral("de-DE"), QStringLiteral("German") },
        { std::nullopt, QStringLiteral("de-DE"), QStringLiteral("German") },
    };
    for (const Case& c : cases) {
        const QUuid id = save({ 20, c.spoken, QStringLiteral("Ciao.") });
        script.calls.clear();
        script.answers = { QStringLiteral("Ciao says hi.") };
        work->summarize(id);
        ASSERT_TRUE(settle([&] { return work->summarizing().isEmpty(); }));
        ASSERT_EQ(script.calls.size(), 1u);
        EXPECT_TRUE(script.calls[0]->prompt.contains(c.name));
        EXPECT_EQ(stored(id).gist, QStringLiteral("Ciao says hi."));
        EXPECT_EQ(stored(id).gistLanguage, c.language)
            << c.spoken.value_or(QStringLiteral("none")).toStdString();
    }
    // Nothing the user reads but English.
    languages->preferredList = { QStringLiteral("en-GB") };
    const QUuid english = save({ 20, QStringLiteral("it-IT"), QStringLiteral("Ciao.") });
    work->summarize(english);
    ASSERT_TRUE(settle([&] { return work->summarizing().isEmpty(); }));
    EXPECT_EQ(
        stored(english).gistLanguage, LanguageTags::supportedLanguage(QStringLiteral("en-GB")));
}

TEST_F(TranscribeWorkTest, AFinishedJobOfADeletedItemSavesAndShowsNothing)
{
    const QUuid id = save({});
    script.hold = true;
    work->translate(id, QStringLiteral("de-DE"));
    store.remove(id);
    script.answer(0, QStringLiteral("Hallo."));
    ASSERT_TRUE(settle([&] { return work->translating().isEmpty(); }));
    EXPECT_FALSE(store.load(id).has_value());
    EXPECT_FALSE(work->problems().contains(id));

    work->translate(QUuid::createUuid(), QStringLiteral("de-DE"));
    EXPECT_EQ(script.calls.size(), 1u) << "an unknown item";
}

} // namespace
} // namespace lumavert::test
