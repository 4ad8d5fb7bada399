#include "core/meetings/TranslatedTranscript.h"

#include "core/meetings/MeetingStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace lumavert;
using Row = TranslatedTranscript::Row;

namespace {

const QString kOthers = TranslatedTranscript::others();

QStringList speakersOf(const TranslatedTranscript& t)
{
    QStringList out;
    for (const Row& row : t.rows)
        out << row.speaker + "|" + row.original + "|" + row.translated;
    return out;
}

} // namespace

TEST(TranslatedTranscript, HeardTextFindsItsRow)
{
    TranslatedTranscript t("fr");
    EXPECT_TRUE(std::isinf(t.lastAt) && t.lastAt < 0);
    t.hear("Hello", QStringLiteral("en"), "A", 3.0);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (Row { 0, "A", 3.0, "Hello", "", QStringLiteral("en") }));
    EXPECT_EQ(t.lastAt, 3.0);

    struct Step
    {
        QString text;
        QString speaker;
        double at;
        std::optional<QString> previous;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QStringList rows;
    };
    const Case cases[] = {
        { "a pause over 1.6 s opens a row for the same speaker",
            { { "a", "A", 3.0, {} }, { "b", "A", 4.0, {} }, { "c", "A", 5.7, {} } },
            { "A|ab|", "A|c|" } },
        { "an unnamed row is claimed by the first name",
            { { "a", kOthers, 3.0, {} }, { "b", "A", 3.5, {} } }, { "A|ab|" } },
        { "another name opens a row, Others does not",
            { { "a", "A", 3.0, {} }, { "b", "B", 3.5, {} }, { "c", kOthers, 4.0, {} } },
            { "A|a|", "B|bc|" } },
        { "the end of the previous speaker's sentence stays with them",
            { { "I am", "A", 3.0, {} }, { "fine. And you", "B", 3.5, QStringLiteral("A") } },
            { "A|I amfine.|", "B| And you|" } },
        { "no letter after the full stop: all to the new speaker",
            { { "I am", "A", 3.0, {} }, { "Okay.", "B", 3.5, QStringLiteral("A") } },
            { "A|I am|", "B|Okay.|" } },
        { "empty text changes nothing", { { "", "A", 3.0, {} } }, {} },
    };
    for (const Case& c : cases) {
        TranslatedTranscript transcript("fr");
        for (const Step& step : c.steps)
            transcript.hear(step.text, std::nullopt, step.speaker, step.at, step.previous);
        EXPECT_EQ(speakersOf(transcript), c.rows) << c.name;
        for (std::size_t i = 0; i < transcript.rows.size(); ++i)
            EXPECT_EQ(transcript.rows[i].id, qint64(i)) << c.name;
    }
}

TEST(TranslatedTranscript, TranslationsFindTheirRow)
{
    TranslatedTranscript first("en");
    first.addTranslation("Bonjour", 2.0);
    EXPECT_EQ(first.rows, (std::vector<Row> { { 0, kOthers, 2.0, "", "Bonjour", std::nullopt } }));
    EXPECT_TRUE(std::isinf(first.lastAt));
    first.hear("Hi", std::nullopt, "A", 2.5);
    EXPECT_EQ(first.rows.size(), 2u); // the next heard text opens its own row

    // B's row started 1 s ago; A's translation is mid-sentence.
    const auto twoRows = [] {
        TranslatedTranscript t("fr");
        t.hear("Hello", std::nullopt, "A", 10.0);
        t.addTranslation("Bonjour,", 10.5);
        t.hear("Hi", std::nullopt, "B", 11.0);
        return t;
    };
    struct Case
    {
        const char* name;
        QString text;
        double at;
        QString a;
        QString b;
    };
    const Case cases[] = {
        { "no sentence end: all to the previous row", " je suis", 12.0, "Bonjour, je suis", "" },
        { "split at the sentence end", u" l\u00e0. Et toi"_qs, 12.0, u"Bonjour, l\u00e0."_qs,
            " Et toi" },
        { "4 s after the row began: the last row", " je suis", 15.0, "Bonjour,", " je suis" },
    };
    for (const Case& c : cases) {
        TranslatedTranscript t = twoRows();
        t.addTranslation(c.text, c.at);
        ASSERT_EQ(t.rows.size(), 2u) << c.name;
        EXPECT_EQ(t.rows[0].translated, c.a) << c.name;
        EXPECT_EQ(t.rows[1].translated, c.b) << c.name;
        EXPECT_EQ(t.lastAt, c.at) << c.name;
    }
    TranslatedTranscript finished = twoRows();
    finished.rows[0].translated = "Bonjour.";
    finished.addTranslation(" Salut", 11.5);
    EXPECT_EQ(finished.rows[1].translated, " Salut");
}

TEST(TranslatedTranscript, ALongTranslationClosesItsRowAtASentenceEnd)
{
    for (int length : { 320, 321 }) {
        TranslatedTranscript t("fr");
        t.hear("x", std::nullopt, "A", 1.0);
        t.addTranslation(QString(length - 1, u'w') + ".  ", 1.2);
        t.hear("y", std::nullopt, "A", 1.4);
        EXPECT_EQ(t.rows.size(), length == 321 ? 2u : 1u) << length;
    }
    EXPECT_EQ(TranslatedTranscript::sentenceBreak(u"Hi. \u3002 \u0634"_qs), 3);
    EXPECT_EQ(TranslatedTranscript::sentenceBreak(u"\u061f\U0001D400"_qs), 1);
    EXPECT_FALSE(TranslatedTranscript::sentenceBreak("Okay. 42!"));
    EXPECT_FALSE(TranslatedTranscript::sentenceBreak(""));
}

TEST(TranslatedTranscript, NonEmptyRowsAndTheFile)
{
    QTemporaryDir dir;
    const MeetingStore store(dir.path() + "/meetings");
    const QUuid id = QUuid::createUuid();
    EXPECT_FALSE(TranslatedTranscript::load(id, store));

    TranslatedTranscript t("zh-Hans");
    t.rows = { { 0, "A", 1.5, u"Ni h\u01ceo"_qs, "Hello", QStringLiteral("zh") },
        { 1, kOthers, 3.25, " \n", "\n ", std::nullopt }, { 2, "B", 4.0, "", "Yes", {} } };
    t.lastAt = 9;
    EXPECT_EQ(t.nonEmptyRows(), (std::vector<Row> { t.rows[0], t.rows[2] }));

    TranslatedTranscript::save(t, id, store);
    auto loaded = TranslatedTranscript::load(id, store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->target, t.target);
    EXPECT_EQ(loaded->rows, t.rows);
    EXPECT_TRUE(std::isinf(loaded->lastAt) && loaded->lastAt < 0);
    QFile file(store.fileURL(id, "translation.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\n')); // compact
    EXPECT_FALSE(bytes.contains("lastAt"));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const auto decode = [](const char* json) {
        return TranslatedTranscript::fromJson(QJsonDocument::fromJson(json).object());
    };
    const auto noLanguage = decode(R"({"target":"fr","rows":[{"id":0,"speaker":"A","start":1,)"
                                   R"("original":"a","translated":"b"}]})");
    ASSERT_TRUE(noLanguage);
    EXPECT_FALSE(noLanguage->rows[0].language);
    EXPECT_FALSE(decode(R"({"target":"fr","rows":[{"id":0,"speaker":"A","original":"a",)"
                        R"("translated":"b"}]})"));
    EXPECT_FALSE(decode(R"({"target":"fr","rows":[{"id":0.5,"speaker":"A","start":1,)"
                        R"("original":"a","translated":"b"}]})"));
    EXPECT_FALSE(decode(R"({"rows":[]})"));

    // A start JSON cannot hold writes nothing, so the good file stays.
    TranslatedTranscript bad = t;
    bad.rows[0].start = std::nan("");
    TranslatedTranscript::save(bad, id, store);
    EXPECT_EQ(TranslatedTranscript::load(id, store)->rows, t.rows);
}
