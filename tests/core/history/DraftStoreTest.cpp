#include "core/history/DraftStore.h"
#include "core/foundation/NotificationCenter.h"
#include "core/history/DraftText.h"
#include "tests/support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace lumavert;

namespace {

QDateTime at(qint64 secondsSince2001)
{
    return QDateTime::fromSecsSinceEpoch(978307200 + secondsSince2001, QTimeZone::utc());
}

Draft draft(const QString& text, qint64 updated = 100, bool pinned = false)
{
    Draft d(QUuid::createUuid(), text, at(10), at(updated));
    d.pinned = pinned;
    return d;
}

class DraftStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_observer = NotificationCenter::defaultCenter().observe(
            DraftStore::draftsChanged, [this](const QVariant&) { ++posts; });
    }
    void TearDown() override { NotificationCenter::defaultCenter().remove(m_observer); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(store.directory());
        QFile file(QDir(store.directory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString pathOf(const Draft& d) const
    {
        return QDir(store.directory()).filePath(Draft::fileName(d.id));
    }

    QTemporaryDir dir;
    DraftStore store { QDir(dir.path()).filePath(QStringLiteral("Drafts")) };
    int posts = 0;

private:
    NotificationCenter::ObserverId m_observer = 0;
};

} // namespace

TEST_F(DraftStoreTest, SaveAndLoadRoundTrip)
{
    EXPECT_TRUE(store.loadAll().empty()); // folder not there yet
    Draft first = draft(QStringLiteral("Shopping list\nmilk"), 100, true);
    first.created = first.created.addMSecs(250);
    Draft second = draft(QStringLiteral("Later one"), 200);
    store.save(first);
    store.save(second);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(store.loadAll(), (std::vector<Draft> { second, first }));

    QFile file(pathOf(first));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(o.keys(), (QStringList { "created", "id", "pinned", "text", "updated" }));
    EXPECT_EQ(o.value("id").toString(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(o.value("created").toDouble(), 10.25);
    EXPECT_TRUE(Draft::fileName(first.id).endsWith(QStringLiteral(".json")));
    EXPECT_EQ(Draft::fileName(first.id).size(), 41);
}

TEST_F(DraftStoreTest, BlankDraftsAreDeletedNotWritten)
{
    Draft d = draft(QStringLiteral(" \n\t "));
    store.save(d);
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(QFile::exists(pathOf(d)));

    d.text = QStringLiteral("words");
    store.save(d);
    ASSERT_TRUE(QFile::exists(pathOf(d)));
    d.text = QStringLiteral("\u2028 ");
    store.save(d);
    EXPECT_FALSE(QFile::exists(pathOf(d)));
    EXPECT_EQ(posts, 2);

    store.remove(d.id); // nothing left to remove
    EXPECT_EQ(posts, 2);
}

TEST_F(DraftStoreTest, BadFilesAreSkippedAndTheRestLoad)
{
    const Draft good = draft(QStringLiteral("good"));
    store.save(good);
    QJsonObject noPinned = draft(QStringLiteral("no pinned")).toJson();
    noPinned.remove(QStringLiteral("pinned"));
    QJsonObject noUpdated = draft(QStringLiteral("no updated")).toJson();
    noUpdated.remove(QStringLiteral("updated"));
    writeFile(QStringLiteral("a.json"), QJsonDocument(noPinned).toJson());
    writeFile(QStringLiteral("b.json"), QJsonDocument(noUpdated).toJson());
    writeFile(QStringLiteral("c.json"), "{ broken");
    writeFile(QStringLiteral("d.JSON"), QJsonDocument(draft("upper").toJson()).toJson());
    writeFile(QStringLiteral("e.txt"), QJsonDocument(draft("text").toJson()).toJson());

    const auto all = store.loadAll();
    ASSERT_EQ(all.size(), 2u);
    QStringList texts { all[0].text, all[1].text };
    texts.sort();
    EXPECT_EQ(texts, (QStringList { "good", "no pinned" }));
    for (const Draft& d : all)
        EXPECT_FALSE(d.pinned);
    EXPECT_TRUE(QFile::exists(QDir(store.directory()).filePath("c.json"))); // left in place
}

TEST_F(DraftStoreTest, LoadOrderIgnoresPinsButListOrderPutsThemFirst)
{
    const Draft pinnedOld = draft(QStringLiteral("old"), 100, true);
    const Draft newer = draft(QStringLiteral("new"), 300);
    const Draft middle = draft(QStringLiteral("middle"), 200);
    store.save(pinnedOld);
    store.save(newer);
    store.save(middle);
    const auto loaded = store.loadAll();
    EXPECT_EQ(loaded, (std::vector<Draft> { newer, middle, pinnedOld }));
    EXPECT_EQ(DraftText::ordered(loaded), (std::vector<Draft> { pinnedOld, newer, middle }));
}

TEST_F(DraftStoreTest, SaveIntoUnwritablePlaceFailsQuietly)
{
    writeFile(QStringLiteral("x"), "not a folder");
    DraftStore blocked(QDir(store.directory()).filePath(QStringLiteral("x")));
    EXPECT_FALSE(blocked.save(draft(QStringLiteral("text"))));
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(blocked.loadAll().empty());
}

TEST_F(DraftStoreTest, SaveOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    Draft d = draft(QStringLiteral("the first words"));
    ASSERT_TRUE(store.save(d));
    QFile before(pathOf(d));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    const int postsBefore = posts;
    test::LogLines log;

    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = previous;
    full.rlim_cur = 0; // any write that grows a file fails as on a full disk
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    d.text = QStringLiteral("the second words, longer");
    const bool saved = store.save(d);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(saved);
    EXPECT_EQ(posts, postsBefore);
    QFile after(pathOf(d));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(log.lines().filter("DraftStore: save failed").size(), 1);
    EXPECT_EQ(QDir(store.directory()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(DraftStoreTest, TwoFilesOfOneIdentifierLoadOnceTheNewer)
{
    const Draft older = draft(QStringLiteral("older copy"), 100);
    Draft newer = older;
    newer.text = QStringLiteral("newer copy");
    newer.updated = at(200);
    const Draft other = draft(QStringLiteral("other"), 150);
    store.save(other);
    // A copy left beside the file, under another name, sorting before and after it.
    writeFile(QStringLiteral("0 copy.json"), QJsonDocument(older.toJson()).toJson());
    writeFile(Draft::fileName(newer.id), QJsonDocument(newer.toJson()).toJson());
    writeFile(QStringLiteral("zz copy.json"), QJsonDocument(older.toJson()).toJson());
    EXPECT_EQ(store.loadAll(), (std::vector<Draft> { newer, other }));
}

TEST(DraftText, TitlesAndPreviews)
{
    const QString sixty(60, u'a');
    const QString flag = QStringLiteral("🇵🇹");
    struct Case
    {
        const char* name;
        QString text;
        QString title;
        QString preview;
        QString card;
    };
    const Case cases[] = {
        { "empty lines", "\n\n \r\n", "New draft", "", "" },
        { "sixty characters", sixty, sixty, "", "" },
        { "sixty-one characters", QString(59, u'a') + " bc", QString(59, u'a') + "…", "",
            QString(59, u'a') + " bc" },
        { "flags count as one character", QString(59, u'a') + flag + flag,
            QString(59, u'a') + flag + "…", "", QString(59, u'a') + flag + flag },
        { "tabs and double spaces", "one\t two  three\nsecond\u2029third", "one two three",
            "second third", "second third" },
        { "one line of 100", QString(100, u'b'), QString(60, u'b') + "…", "", QString(100, u'b') },
        { "one line of 300", QString(300, u'c'), QString(60, u'c') + "…", "",
            QString(280, u'c') + "…" },
        { "long preview", "t\n" + QString(139, u'p') + " q", "t", QString(139, u'p') + "…",
            QString(139, u'p') + "…" },
    };
    for (const Case& c : cases) {
        const Draft d = draft(c.text);
        EXPECT_EQ(DraftText::title(d), c.title) << c.name;
        EXPECT_EQ(DraftText::preview(d), c.preview) << c.name;
        EXPECT_EQ(DraftText::cardPreview(d), c.card) << c.name;
    }
    EXPECT_EQ(DraftText::wordCount(draft(" one\ttwo\n\nthree ")), 3);
    EXPECT_EQ(DraftText::lines(QStringLiteral("a\r\nb\u0085c\x0b d")),
        (QStringList { "a", "b", "c", "d" }));
}

TEST(DraftText, FittingDictatedText)
{
    auto common = [](const QString& word) { return word != QStringLiteral("paris"); };
    struct Case
    {
        const char* name;
        QString text, before, after, expected;
    };
    const Case cases[] = {
        { "mid-sentence, word follows", "  The meeting.", "We met, ", "went well", "the meeting" },
        { "start of draft keeps capital", "The end.", "  ", "", "The end." },
        { "after a full stop", "The end.", "Done. ", "", "The end." },
        { "after a colon", "The list", "Items:", "", "The list" },
        { "a name keeps its capital", "Paris is nice.", "I think", " ok", "Paris is nice" },
        { "one-letter word", "I agree.", "well,", "", "I agree." },
        { "all capitals", "NASA called", "and", "", "NASA called" },
        { "after a closing bracket", "The one", "(see)", "", "The one" },
        { "ellipsis stays", "Well...", "", "then", "Well..." },
        { "period before punctuation", "Done.", "", " !", "Done." },
        { "only white space", "  \n", "a", "b", "  \n" },
        { "start of a new line keeps capital", "The next", "first line\n", "", "The next" },
        { "spaces after a new line", "The next", "first line,\n  ", "", "The next" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraftText::fitForInsertion(c.text, c.before, c.after, common), c.expected)
            << c.name;
}

TEST(DraftText, SpacingDictatedText)
{
    struct Case
    {
        const char* name;
        QString text;
        std::optional<char32_t> before, after;
        QString expected;
    };
    const Case cases[] = {
        { "between two words", "the meeting", U',', U'w', " the meeting " },
        { "after an opening bracket", "note", U'(', U')', "note" },
        { "after a curly quote", "note", U'“', std::nullopt, "note" },
        { "after a space", "note", U' ', std::nullopt, "note" },
        { "at the edges", "note", std::nullopt, std::nullopt, "note" },
        { "text starting with punctuation", "…and", U'a', U'b', "…and " },
        { "text ending in a space", "word ", U'a', U'b', " word " },
        { "empty", "", U'a', U'b', "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraftText::spaceForInsertion(c.text, c.before, c.after), c.expected) << c.name;
}
