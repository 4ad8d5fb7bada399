#include "core/foundation/SnippetStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/foundation/SnippetEngine.h"
#include "platform/UserDefaults.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace lumavert;
using Error = SnippetStore::ValidationError;

namespace {

class SnippetStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::freshDefaults();
        m_observer = NotificationCenter::defaultCenter().observe(
            QStringLiteral("ai.lumavert.mac.setting-changed"),
            [this](const QVariant& object) { m_posted << object.toString(); });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    static QJsonArray storedArray()
    {
        const auto bytes = UserDefaults::standard()->data("snippets");
        EXPECT_TRUE(bytes.has_value());
        return QJsonDocument::fromJson(bytes.value_or(QByteArray())).array();
    }

    static QStringList asideKeys()
    {
        QStringList keys;
        for (const QString& key : UserDefaults::standard()->storedValues().keys()) {
            if (key.startsWith("snippets.corrupt-"))
                keys << key;
        }
        return keys;
    }

    static QByteArray object(const QString& id, const QString& trigger, bool withDate = true)
    {
        QString json = QStringLiteral("{\"id\":\"%1\",\"trigger\":\"%2\",\"expansion\":\"x\"")
                           .arg(id, trigger);
        if (withDate)
            json += QStringLiteral(",\"createdAt\":700000000.5");
        return (json + QLatin1Char('}')).toUtf8();
    }

    QStringList m_posted;
    NotificationCenter::ObserverId m_observer = 0;
};

const QString kIdA = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
const QString kIdB = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");

} // namespace

TEST_F(SnippetStoreTest, ValidationRulesInOrder)
{
    const QList<Snippet> existing { Snippet::make("my email.", "me@example.com") };
    // "é" written as e plus a combining accent is one character.
    const QString sixtyChars = QString(59, 'a') + QStringLiteral("e\u0301");
    struct Case
    {
        const char* name;
        QString trigger;
        QString expansion;
        std::optional<QUuid> editing;
        std::optional<Error> expected;
    };
    const Case cases[] = {
        { "punctuation only", " ?!… ", "text", {}, Error::emptyTrigger },
        { "empty trigger wins over empty expansion", "", "", {}, Error::emptyTrigger },
        { "60 characters", sixtyChars, "text", {}, std::nullopt },
        { "60 characters with spaces around", "  " + sixtyChars + "\n", "text", {}, std::nullopt },
        { "61 characters", sixtyChars + "b", "text", {}, Error::triggerTooLong },
        { "blank expansion", "home address", " \n\t ", {}, Error::emptyExpansion },
        { "5000 characters", "home address", QString(5000, 'x'), {}, std::nullopt },
        { "5001 characters", "home address", QString(5001, 'x'), {}, Error::expansionTooLong },
        { "same trigger in other capitals and punctuation", "My Email", "other", {},
            Error::duplicate },
        { "editing that same snippet", "my email", "other", existing[0].id, std::nullopt },
        { "editing another snippet", "my email", "other", QUuid::createUuid(), Error::duplicate },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnippetStore::validate(c.trigger, c.expansion, existing, c.editing), c.expected)
            << c.name;
}

TEST_F(SnippetStoreTest, ErrorSentences)
{
    EXPECT_EQ(SnippetStore::message(Error::emptyTrigger), "Add the phrase you'll say.");
    EXPECT_EQ(SnippetStore::message(Error::triggerTooLong), "Keep the phrase under 60 characters.");
    EXPECT_EQ(SnippetStore::message(Error::emptyExpansion), "Add the text to type.");
    EXPECT_EQ(
        SnippetStore::message(Error::expansionTooLong), "Snippets can be up to 5,000 characters.");
    EXPECT_EQ(
        SnippetStore::message(Error::duplicate), "You already have a snippet for that phrase.");
}

TEST_F(SnippetStoreTest, SaveStoresTrimmedTextsAsJsonDataAndPosts)
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_EQ(SnippetStore::save("  my email \n", "\n me@example.com  "), std::nullopt);
    EXPECT_EQ(m_posted, QStringList { "snippets" });

    const QJsonArray array = storedArray();
    ASSERT_EQ(array.size(), 1);
    const QJsonObject object = array[0].toObject();
    EXPECT_EQ(object.keys(), (QStringList { "createdAt", "expansion", "id", "trigger" }));
    EXPECT_EQ(object["trigger"].toString(), "my email");
    EXPECT_EQ(object["expansion"].toString(), "me@example.com");
    const QString id = object["id"].toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    const double seconds = object["createdAt"].toDouble();
    EXPECT_GT(seconds, double(before.toSecsSinceEpoch() - 978307200));

    const QList<Snippet> read = SnippetStore::snippets();
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].id, QUuid::fromString(id));
    EXPECT_EQ(read[0].trigger, "my email");
}

TEST_F(SnippetStoreTest, RefusedSaveStoresAndPostsNothing)
{
    ASSERT_EQ(SnippetStore::save("my email", "a@b.c"), std::nullopt);
    const auto stored = UserDefaults::standard()->data("snippets");
    m_posted.clear();
    EXPECT_EQ(SnippetStore::save("MY EMAIL!", "other"), Error::duplicate);
    EXPECT_EQ(UserDefaults::standard()->data("snippets"), stored);
    EXPECT_TRUE(m_posted.isEmpty());
}

TEST_F(SnippetStoreTest, EditingKeepsIdentityDateAndPlace)
{
    ASSERT_EQ(SnippetStore::save("first", "1"), std::nullopt);
    ASSERT_EQ(SnippetStore::save("second", "2"), std::nullopt);
    ASSERT_EQ(SnippetStore::save("third", "3"), std::nullopt);
    const QList<Snippet> before = SnippetStore::snippets();

    EXPECT_EQ(SnippetStore::save("Second!", "two", before[1].id), std::nullopt);
    QList<Snippet> after = SnippetStore::snippets();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[1].id, before[1].id);
    EXPECT_EQ(after[1].createdAt, before[1].createdAt);
    EXPECT_EQ(after[1].trigger, "Second!");
    EXPECT_EQ(after[1].expansion, "two");
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);

    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(SnippetStore::save("fourth", "4", unknown), std::nullopt);
    after = SnippetStore::snippets();
    ASSERT_EQ(after.size(), 4);
    EXPECT_NE(after[3].id, unknown);
    EXPECT_EQ(after[3].trigger, "fourth");
}

TEST_F(SnippetStoreTest, RemoveWritesEvenWhenNothingMatched)
{
    ASSERT_EQ(SnippetStore::save("first", "1"), std::nullopt);
    ASSERT_EQ(SnippetStore::save("second", "2"), std::nullopt);
    const QList<Snippet> before = SnippetStore::snippets();
    m_posted.clear();
    SnippetStore::remove(before[0].id);
    EXPECT_EQ(SnippetStore::snippets(), QList<Snippet> { before[1] });
    SnippetStore::remove(QUuid::createUuid());
    EXPECT_EQ(SnippetStore::snippets(), QList<Snippet> { before[1] });
    EXPECT_EQ(m_posted, (QStringList { "snippets", "snippets" }));
}

TEST_F(SnippetStoreTest, UnreadableValuesReadAsEmpty)
{
    auto defaults = UserDefaults::standard();
    EXPECT_TRUE(SnippetStore::snippets().isEmpty());
    for (const QVariant& value : { QVariant(QStringLiteral("[]")), QVariant(QByteArray("not json")),
             QVariant(QByteArray("{\"id\":1}")), QVariant(qint64(4)) }) {
        defaults->set("snippets", value);
        EXPECT_TRUE(SnippetStore::snippets().isEmpty()) << value.toString().toStdString();
    }
}

TEST_F(SnippetStoreTest, OneDamagedEntryCostsOnlyItself)
{
    const QByteArray raw = "[" + object(kIdA, "first") + "," + object(kIdB, "no date", false)
        + ",7," + object(kIdB, "third") + "]";
    UserDefaults::standard()->set("snippets", raw);
    const QList<Snippet> read = SnippetStore::snippets();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].trigger, "first");
    EXPECT_EQ(read[0].createdAt, QDateTime(QDate(2023, 3, 8), QTime(20, 26, 40, 500), Qt::UTC));
    EXPECT_EQ(read[1].trigger, "third");
    EXPECT_TRUE(asideKeys().isEmpty()) << "reading alone sets nothing aside";
}

TEST_F(SnippetStoreTest, TheRawValueIsKeptAsideBeforeTheFirstWriteOverIt)
{
    const QByteArray raw = "[" + object(kIdA, "first") + "," + object(kIdB, "broken", false) + "]";
    auto defaults = UserDefaults::standard();
    defaults->set("snippets", raw);

    ASSERT_EQ(SnippetStore::save("second", "2"), std::nullopt);
    const QStringList aside = asideKeys();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(defaults->data(aside[0]), raw);
    const qint64 seconds = aside[0].mid(QStringLiteral("snippets.corrupt-").size()).toLongLong();
    EXPECT_LE(std::abs(seconds - QDateTime::currentSecsSinceEpoch()), 5);

    // The list that was readable survives the write; the next write has nothing to keep.
    const QList<Snippet> read = SnippetStore::snippets();
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].trigger, "first");
    SnippetStore::remove(read[0].id);
    EXPECT_EQ(asideKeys(), aside);
}

TEST_F(SnippetStoreTest, AValueOfTheWrongTypeIsKeptAsideToo)
{
    auto defaults = UserDefaults::standard();
    defaults->set("snippets", QStringLiteral("[{\"trigger\":\"text, not data\"}]"));
    ASSERT_EQ(SnippetStore::save("home", "1 Main St"), std::nullopt);
    const QStringList aside = asideKeys();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(defaults->string(aside[0]), "[{\"trigger\":\"text, not data\"}]");
}

TEST(SnippetEngine, Normalisation)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "My E-mail!", "my e mail" },
        { "my e mail", "my e mail" },
        { "  Tabs\tand\nlines\u2028too ", "tabs and lines too" },
        { "$5 + 10%", "5 10" },
        { "?!…", "" },
        { "ÉCOLE", "école" },
        { "كتاب", "کتاب" },
        { "علي", "علی" },
        { "مكتبة", "مکتبه" },
        { "أحمد إلى آخر", "احمد الی اخر" },
        { "مُحَمَّد", "محمد" },
        { "ـكتـاب", "کتاب" },
        { "می\u200Cخواهم", "می خواهم" },
        { "۱۲۳ ٤٥٦", "123 456" },
        { "\u200Fabc\u2066", "abc" },
    };
    for (const auto& [text, normalized] : cases)
        EXPECT_EQ(SnippetEngine::normalize(text), normalized) << text.toStdString();
}

TEST(SnippetEngine, OnlyAWholeDictationMatches)
{
    const QList<Snippet> snippets { Snippet::make("my email", "me@example.com"),
        Snippet::make("My email!", "second@example.com"), Snippet::make("میخواهم", "solid"),
        Snippet::make("کتاب من", "book") };
    const std::vector<std::pair<QString, std::optional<QString>>> cases {
        { "My email.", "me@example.com" },
        { "send it to my email", std::nullopt },
        { "...", std::nullopt },
        { "", std::nullopt },
        { "كتاب من", "book" },
        { "می\u200Cخواهم", std::nullopt }, // the joiner counts as a space
        { "میخواهم", "solid" },
    };
    for (const auto& [dictated, expansion] : cases)
        EXPECT_EQ(SnippetEngine::expansion(dictated, snippets), expansion)
            << dictated.toStdString();
}
