#include "core/history/HistoryWhy.h"

#include "platform/fake/FakeLanguageIdentifier.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

SessionMeta entry(const QString& spoken = {}, const QString& finished = {})
{
    SessionMeta meta(
        QUuid::createUuid(), QDateTime::currentDateTimeUtc(), SessionMeta::Status::inserted);
    if (!spoken.isNull())
        meta.rawTranscript = spoken;
    if (!finished.isNull())
        meta.cleanedTranscript = finished;
    return meta;
}

QStringList linesOf(const SessionMeta& meta, const QSet<QString>& learned = {})
{
    return HistoryWhy::lines(meta, learned);
}

} // namespace

TEST(HistoryWhy, EntryKindsSayOnlyWhatTheyWere)
{
    struct Case
    {
        const char* code;
        const char* line; // with the spoken text "make it shorter"
        bool needsText;
    };
    const Case cases[] = {
        { "voice_edit", "Your instruction: “make it shorter”", true },
        { "voice_edit_unchanged", "Your instruction: “make it shorter”", true },
        { "snippet", "Snippet “make it shorter” expanded", true },
        { "agent_answer", "You asked Lumavert: “make it shorter” — the answer isn't saved", true },
        { "agent_write", "What you told Lumavert: “make it shorter”", true },
        { "agent_offline", "What you told Lumavert: “make it shorter” — nothing was typed", true },
        { "ask", "You asked Lumavert — the answer isn't saved", false },
        { "ask_failed", "A question for Ask AI that couldn't be heard — it isn't retried", false },
        { "reply", "What you wanted to say in a reply to a voice message — nothing was typed",
            false },
        { "reply_offline", "A reply to a voice message that couldn't be heard — it isn't retried",
            false },
        { "instruction", "What you told writing tools to do: “make it shorter” — nothing was typed",
            true },
        { "instruction_failed",
            "An instruction for writing tools that couldn't be heard — it isn't retried", false },
        { "dictated_reply", "Your instruction: “make it shorter” — Lumavert wrote the reply",
            true },
    };
    for (const Case& c : cases) {
        SessionMeta meta
            = entry(QStringLiteral("  make it shorter \n"), QStringLiteral("Shorter."));
        meta.errorCode = QString::fromLatin1(c.code);
        meta.matchedStyle = QStringLiteral("casual"); // ignored for these entries
        EXPECT_EQ(linesOf(meta), QStringList { QString::fromUtf8(c.line) }) << c.code;
        meta.rawTranscript = QStringLiteral("   ");
        EXPECT_EQ(linesOf(meta).isEmpty(), c.needsText) << c.code;
    }
}

TEST(HistoryWhy, FailureCodesTakeTheGeneralPath)
{
    SessionMeta meta = entry();
    meta.errorCode = QStringLiteral("network");
    EXPECT_TRUE(linesOf(meta).isEmpty());
    meta.sanity = QStringLiteral("implausible");
    EXPECT_EQ(linesOf(meta),
        QStringList { "The transcription didn't match what you said, so "
                      "nothing was inserted" });
}

TEST(HistoryWhy, OnDeviceStyleAndChecks)
{
    SessionMeta meta = entry();
    meta.onDeviceModel = QStringLiteral("on-device/en_US");
    meta.matchedStyle = QStringLiteral("veryCasual");
    meta.sanity = QStringLiteral("verbatimRetry");
    EXPECT_EQ(linesOf(meta),
        (QStringList { "Typed on your computer while offline, with on-device speech "
                       "(English)",
            "Matched how you write in this chat: Very casual",
            "Re-transcribed word for word — the first try didn't match what you "
            "said" }));

    meta.onDeviceModel = QStringLiteral("apple-dictation/qq_ZZ");
    meta.matchedStyle = QStringLiteral("shouty");
    meta.sanity = QStringLiteral("falseAlarm");
    meta.targetAppName = QStringLiteral("Signal");
    EXPECT_EQ(linesOf(meta),
        QStringList { "Typed on your computer while offline, with on-device speech" });

    meta.onDeviceModel.reset();
    meta.matchedStyle = QStringLiteral("formal");
    EXPECT_EQ(linesOf(meta), QStringList { "Matched how you write in this Signal chat: Formal" });
}

TEST(HistoryWhy, FinishingAndTranslation)
{
    const QStringList rules { "teh → the", "kubernetis → Kubernetes" };
    const QSet<QString> learned { "kubernetes" };

    SessionMeta organized
        = entry(QStringLiteral("um so like teh plan"), QStringLiteral("The plan"));
    organized.finishing = QStringLiteral("organize+polish");
    organized.appliedRules = rules;
    organized.targetAppName = QStringLiteral("ChatGPT");
    EXPECT_EQ(linesOf(organized, learned),
        (QStringList { "Polished for ChatGPT", "Organized as a prompt for ChatGPT",
            "Spelling from Words: teh → the, kubernetis → Kubernetes" }));

    SessionMeta translated = organized;
    translated.translatedTo = QStringLiteral("fa-AF");
    translated.translation = QStringLiteral("done");
    EXPECT_EQ(linesOf(translated, learned),
        (QStringList { "Polished for ChatGPT", "Written in Dari for ChatGPT, organized as a prompt",
            "Spelling from Words: teh → the, kubernetis → Kubernetes" }));

    SessionMeta timedOut = entry(QStringLiteral("well I think so"), QStringLiteral("I think so"));
    timedOut.finishing = QStringLiteral("organize+translate");
    timedOut.translatedTo = QStringLiteral("fr");
    timedOut.translation = QStringLiteral("timeout");
    timedOut.appliedRules = rules;
    EXPECT_EQ(linesOf(timedOut, learned),
        (QStringList { "Couldn't write it in French — inserted as you said it",
            "Spelling from Words: teh → the, kubernetis → Kubernetes (learned)",
            "Removed “well”" }));
}

TEST(HistoryWhy, RemovedAndRewordedWords)
{
    struct Case
    {
        const char* name;
        QString spoken;
        QString finished;
        QStringList rules;
        QStringList expected;
    };
    const Case cases[] = {
        { "three cut runs", "um we so go uh now", "we go now", {}, { "Removed “um”, “so”, “uh”" } },
        { "four cut runs, punctuation trimmed", "um, we so go uh now like.", "we go now", {},
            { "Removed “um”, “so”, “uh” and 1 more" } },
        { "a run of cut words is one entry", "um so uh we go", "we go", {},
            { "Removed “um so uh”" } },
        { "heard side of a rule is not removed", "Teh plan works", "The plan works",
            { "teh → the" }, { "Spelling from Words: teh → the" } },
        { "one new word", "it works", "it really works", {}, { "Reworded 1 word" } },
        { "a new word twice counts twice", "it works", "truly it truly works", {},
            { "Reworded 2 words" } },
        { "written side of a rule is not reworded", "we use kubernetis", "we use Kubernetes",
            { "kubernetis → Kubernetes" }, { "Spelling from Words: kubernetis → Kubernetes" } },
    };
    for (const Case& c : cases) {
        SessionMeta meta = entry(c.spoken, c.finished);
        if (!c.rules.isEmpty())
            meta.appliedRules = c.rules;
        EXPECT_EQ(linesOf(meta), c.expected) << c.name;
    }
    EXPECT_EQ(HistoryWhy::tagLearned(QStringLiteral("no arrow"), { "no arrow" }),
        QStringLiteral("no arrow (learned)"));
}

namespace {

// A recogniser answering from a table of whole texts.
HistoryWhy::Recognizer recognizerOf(
    const QHash<QString, HistoryWhy::Hypothesis>& answers, int* calls = nullptr)
{
    return [answers, calls](const QString& text) -> std::optional<HistoryWhy::Hypothesis> {
        if (calls)
            ++*calls;
        if (!answers.contains(text))
            return std::nullopt;
        return answers.value(text);
    };
}

} // namespace

TEST(HistoryWhy, LanguageOfAText)
{
    const QString persianish = QStringLiteral("من به خانه رفتم گ");
    const QString arabic = QStringLiteral("ذهبت إلى البيت");
    const auto recognizer = recognizerOf({
        { "two words", { "en", 0.99 } },
        { "just below the bar", { "en", 0.59 } },
        { "right at the bar", { "de", 0.6 } },
        { persianish, { "ur", 0.8 } },
        { arabic, { "ar", 0.9 } },
    });
    int calls = 0;
    const auto counting = recognizerOf({ { "two words", { "en", 0.99 } } }, &calls);
    EXPECT_EQ(HistoryWhy::language(QStringLiteral("two words"), counting), std::nullopt);
    EXPECT_EQ(calls, 0); // too short to ask
    EXPECT_EQ(HistoryWhy::language(QStringLiteral("just below the bar"), recognizer), std::nullopt);
    EXPECT_EQ(HistoryWhy::language(QStringLiteral("right at the bar"), recognizer), "de");
    EXPECT_EQ(HistoryWhy::language(persianish, recognizer), "fa");
    EXPECT_EQ(HistoryWhy::language(arabic, recognizer), "ar");
    EXPECT_EQ(HistoryWhy::language(QStringLiteral("nobody knows this"), recognizer), std::nullopt);
}

TEST(HistoryWhy, DominantLanguageAndBadges)
{
    const auto recognizer = recognizerOf({
        { "ich bin hier", { "de", 0.9 } },
        { "wir sind da", { "de", 0.9 } },
        { "je suis là", { "fr", 0.9 } },
        { "nous sommes là", { "fr", 0.9 } },
        { "אני כאן עכשיו", { "he", 0.95 } },
        { "words of nowhere", { "zz", 0.95 } },
    });
    EXPECT_EQ(
        HistoryWhy::dominantLanguage(
            { "je suis là", "ich bin hier", "nous sommes là", "wir sind da", "short" }, recognizer),
        "de");
    EXPECT_EQ(HistoryWhy::dominantLanguage(
                  { "je suis là", "nous sommes là", "ich bin hier" }, recognizer),
        "fr");
    EXPECT_EQ(HistoryWhy::dominantLanguage({ "short", "" }, recognizer), std::nullopt);

    EXPECT_EQ(
        HistoryWhy::languageTag(QStringLiteral("ich bin hier"), "de", recognizer), std::nullopt);
    EXPECT_EQ(HistoryWhy::languageTag(QStringLiteral("אני כאן עכשיו"), "de", recognizer),
        (LanguageTag { "he", "עברית", true }));
    EXPECT_EQ(HistoryWhy::languageTag(QStringLiteral("je suis là"), std::nullopt, recognizer),
        (LanguageTag { "fr", "Français", false }));
    EXPECT_EQ(HistoryWhy::languageTag(QStringLiteral("words of nowhere"), "de", recognizer),
        (LanguageTag { "zz", "zz", false }));
}

TEST(HistoryWhy, DetectsOverThePlatformIdentifier)
{
    const QString persian = QStringLiteral("من به خانه رفتم و چای خوردم");
    const QString arabic = QStringLiteral("ذهبت إلى البيت اليوم");
    auto identifier = std::make_shared<FakeLanguageIdentifier>();
    identifier->setHypotheses("je suis là", { { "fr", 0.9 }, { "en", 0.05 } });
    identifier->setHypotheses("just below the bar", { { "de", 0.59 } });
    identifier->setHypotheses("right at the bar", { { "de", 0.6 } });
    identifier->setHypotheses("two words", { { "fr", 0.99 } });
    identifier->setHypotheses("ich bin hier", { { "de", 0.95 } });
    identifier->setHypotheses(persian, { { "ar", 0.8 } });
    identifier->setHypotheses(arabic, { { "ar", 0.9 } });
    identifier->setHypotheses("words of nowhere", { { "zz", 0.95 } });
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);

    struct Case
    {
        const char* name;
        QString text;
        std::optional<QString> usual;
        QLocale names;
        std::optional<LanguageTag> expected;
    };
    const std::vector<Case> cases {
        { "named in the current locale", "je suis là", "en", english,
            LanguageTag { "fr", "French", false } },
        { "capitalised in that locale", "je suis là", "en", german,
            LanguageTag { "fr", "Französisch", false } },
        { "two words or fewer", "two words", "en", english, std::nullopt },
        { "below 0.6", "just below the bar", "en", english, std::nullopt },
        { "at 0.6", "right at the bar", "en", english, LanguageTag { "de", "German", false } },
        { "the usual language", "ich bin hier", "de", english, std::nullopt },
        { "Persian letters", persian, "en", english, LanguageTag { "fa", "Persian", true } },
        { "Persian letters, usually Persian", persian, "fa", english, std::nullopt },
        { "Arabic stays Arabic", arabic, "en", english, LanguageTag { "ar", "Arabic", true } },
        { "no usual language", "ich bin hier", std::nullopt, english,
            LanguageTag { "de", "German", false } },
        { "no name for the code", "words of nowhere", "en", english,
            LanguageTag { "zz", "zz", false } },
        { "no hypothesis", "nobody knows this", "en", english, std::nullopt },
    };
    for (const Case& c : cases) {
        const auto recognizer = HistoryWhy::remembering(identifier);
        EXPECT_EQ(HistoryWhy::detect(c.text, c.usual, recognizer, c.names), c.expected) << c.name;
    }
    EXPECT_FALSE(identifier->askedTexts().contains("two words")); // too short to ask

    const int asked = int(identifier->askedTexts().size());
    const auto once = HistoryWhy::remembering(identifier);
    HistoryWhy::detect("je suis là", "en", once, english);
    HistoryWhy::detect("je suis là", "de", once, english);
    EXPECT_EQ(identifier->askedTexts().size(), asked + 1);
}
