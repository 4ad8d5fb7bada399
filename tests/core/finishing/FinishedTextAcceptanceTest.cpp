#include "core/finishing/FinishedTextAcceptance.h"

#include <gtest/gtest.h>

using namespace lumavert;

namespace {

FinishingPlan organizePlan()
{
    FinishingPlan plan;
    plan.organize = true;
    return plan;
}

FinishingPlan polishPlan()
{
    FinishingPlan plan;
    plan.polish = true;
    return plan;
}

FinishingPlan terminalPlan()
{
    FinishingPlan plan = organizePlan();
    plan.terminal = true;
    return plan;
}

FinishingPlan translatePlan(const QString& tag)
{
    FinishingPlan plan;
    plan.translateTo = tag;
    return plan;
}

QStringList numbered(const QString& stem, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << stem + QChar(u'a' + i % 26) + QChar(u'a' + i / 26);
    return list;
}

} // namespace

TEST(FinishedTextAcceptance, AcceptsOrRejectsReplies)
{
    struct Case
    {
        const char* name;
        QString reply;
        QString input;
        FinishingPlan plan;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        { "tags and inner spaces go", "<out>  Hello there.  </out>", "hello there", organizePlan(),
            "Hello there." },
        { "unclosed tag runs to the end", "Here you go <out> Hello there.\n", "hello there",
            organizePlan(), "Hello there." },
        { "no tags: cleaned reply", "\"Hello there.\"", "hello there", organizePlan(),
            "Hello there." },
        { "empty tags", "<out></out>", "hello there", organizePlan(), std::nullopt },
        { "blank tags", "<out>  \n </out>", "hello there", polishPlan(), std::nullopt },
        { "code fence added", "<out>```\nhello there\n```</out>", "hello there", organizePlan(),
            std::nullopt },
        { "assistant opener", "<out>Sure! Here is the list: apples, pears</out>",
            "make me a list apples pears", organizePlan(), std::nullopt },
        { "opener spoken by the person", "<out>Sure, here is the list: apples, pears</out>",
            "sure here is the list apples pears", organizePlan(),
            "Sure, here is the list: apples, pears" },
        { "polish: agreement spoken", "<out>Certainly, I can do that tomorrow.</out>",
            "yeah I can do that tomorrow", polishPlan(), "Certainly, I can do that tomorrow." },
        { "organize: agreement is no excuse", "<out>Certainly, I can do that tomorrow.</out>",
            "yeah I can do that tomorrow", organizePlan(), std::nullopt },
        { "code line added", "<out>set the value\nlet x = 5;</out>", "set the value x to 5",
            organizePlan(), std::nullopt },
        { "code line spoken", "<out>let x = 5;</out>", "let x = 5;", organizePlan(), "let x = 5;" },
        { "terminal: backticks", "<out>run `make test` now</out>", "run make test now",
            terminalPlan(), std::nullopt },
        { "terminal: bold", "<out>run **make test** now</out>", "run make test now", terminalPlan(),
            std::nullopt },
        { "backticks outside a terminal", "<out>run `make test` now</out>", "run make test now",
            organizePlan(), "run `make test` now" },
        { "question lost", "<out>Are you free? Can we talk.</out>", "are you free? can we talk?",
            organizePlan(), std::nullopt },
        { "questions kept or added", "<out>Are you free? Can we talk? Now?</out>",
            "are you free? can we talk? now", organizePlan(), "Are you free? Can we talk? Now?" },
        { "identifier lost", "<out>Call me at 555 0199 about build v2.</out>",
            "call me at 555 0199 about build_v2", organizePlan(), std::nullopt },
        { "number lost", "<out>Call me at 555 about build_v2.</out>",
            "call me at 555 0199 about build_v2", organizePlan(), std::nullopt },
        { "tokens kept", "<out>Call me at 555 0199 about build_v2.</out>",
            "call me at 555 0199 about build_v2", organizePlan(),
            "Call me at 555 0199 about build_v2." },
        { "spoken list laid out",
            "<out>Write a script that:\n1. Reads the CSV.\n2. Drops empty rows.</out>",
            "write a script that first reads the csv second drops empty rows", organizePlan(),
            "Write a script that:\n1. Reads the CSV.\n2. Drops empty rows." },
        { "words dropped", "<out>Write a script.</out>",
            "write a script that reads the csv and drops empty rows", organizePlan(),
            std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finishing::accept(c.reply, c.input, c.plan), c.accepted) << c.name;
}

TEST(FinishedTextAcceptance, LayoutLengthLimit)
{
    const QStringList input = numbered(QStringLiteral("w"), 20);
    const QString dictation = input.join(u' ');
    // 20 × 1.15 + 2 = 25 words at most; repeats keep every share at 1.
    const QString twentyFive = (input + input.mid(0, 5)).join(u' ');
    const QString twentySix = (input + input.mid(0, 6)).join(u' ');
    EXPECT_EQ(Finishing::accept(twentyFive, dictation, organizePlan()), twentyFive);
    EXPECT_EQ(Finishing::accept(twentySix, dictation, organizePlan()), std::nullopt);
}

TEST(FinishedTextAcceptance, LayoutRejectsAnAddedLine)
{
    const QStringList input = numbered(QStringLiteral("w"), 60);
    const QString dictation = input.join(u' ');
    // Overall 60 of 65 output words are the person's (0.92), but one line is all new.
    const QString reply = dictation + QStringLiteral("\nplease also consider every option");
    EXPECT_EQ(Finishing::accept(reply, dictation, organizePlan()), std::nullopt);
    // The same words spread over the text's own lines pass the per-line test.
    const QString spread = input.mid(0, 30).join(u' ') + QStringLiteral(" please also\n")
        + input.mid(30).join(u' ') + QStringLiteral(" consider every option");
    EXPECT_EQ(Finishing::accept(spread, dictation, organizePlan()), spread);
}

TEST(FinishedTextAcceptance, TranslatedQuestionsInTheirOwnSigns)
{
    struct Case
    {
        const char* name;
        QString tag;
        QString reply;
        QString input;
        bool accepted;
    };
    const Case cases[] = {
        { "Greek semicolon", "el-GR", "<out>Έρχεσαι αύριο;</out>", "are you coming tomorrow?",
            true },
        { "Greek question mark", "el-GR", "<out>Έρχεσαι αύριο\u037E</out>",
            "are you coming tomorrow?", true },
        { "Greek without a question", "el-GR", "<out>Έρχεσαι αύριο.</out>",
            "are you coming tomorrow?", false },
        { "Armenian", "hy-AM", "<out>Ու\u055Eր ես գնում հիմա</out>", "where are you going now?",
            true },
        { "Amharic", "am-ET", "<out>ነገ ትመጣለህ\u1367</out>", "are you coming tomorrow?", true },
        { "Spanish", "es-ES", "<out>¿Vienes mañana?</out>", "are you coming tomorrow?", true },
    };
    for (const Case& c : cases) {
        const auto result = Finishing::accept(c.reply, c.input, translatePlan(c.tag));
        EXPECT_EQ(result.has_value(), c.accepted) << c.name;
    }
}

TEST(FinishedTextAcceptance, WordsSplitIdentifiers)
{
    struct Case
    {
        QString text;
        bool split;
        QStringList words;
    };
    const Case cases[] = {
        { "parseJSONFile", true, { "parse", "jsonfile" } },
        { "v2Update", true, { "v2", "update" } },
        { "file_name.txt", true, { "file", "name", "txt" } },
        { "file_name.txt", false, { "file", "name", "txt" } },
        { "parseJSONFile", false, { "parsejsonfile" } },
        { "Step two, then TEN!", false, { "step", "2", "then", "10" } },
        { "room ٤٢ and ۷", false, { "room", "42", "and", "7" } },
        { "", true, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finishing::words(c.text, c.split), c.words) << c.text.toStdString();
}

TEST(FinishedTextAcceptance, MustKeepTokens)
{
    struct Case
    {
        QString input;
        QStringList tokens;
    };
    const Case cases[] = {
        { "call me at 555 0199 about build_v2", { "555", "0199", "build_v2" } },
        { "it costs 5 dollars", {} },
        { "open src/main.cpp and fix parseJson.", { "src/main.cpp", "parsejson" } },
        { "see report.pdf or the U.S. office", { "report.pdf", "u.s" } },
        { "(42) and \"build_v2\"!", { "42", "build_v2" } },
        { "کد ۱۲۳۴ را بفرست", { "1234" } },
        { "من با Google کار می‌کنم", { "google" } },
        { "I work with Google", {} },
        { "Привет Google и Яндекс", { "google" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Finishing::mustKeepTokens(c.input), c.tokens) << c.input.toStdString();
}

TEST(FinishedTextAcceptance, ShareOfWords)
{
    const QSet<QString> set { "a", "b" };
    EXPECT_DOUBLE_EQ(Finishing::share({}, set), 1.0);
    EXPECT_DOUBLE_EQ(Finishing::share({ "a", "a", "c", "d" }, set), 0.5);
    EXPECT_DOUBLE_EQ(Finishing::share({ "c" }, {}), 0.0);
}
