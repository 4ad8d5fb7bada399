#include "core/meetings/MeetingLibraryIndex.h"

#include "base/Text.h"
#include "core/meetings/MeetingStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace lumavert {
namespace {

QDateTime at(int day)
{
    return QDateTime(QDate(2026, 3, day), QTime(9, 0), Qt::UTC);
}

Meeting record(const QString& title, int day, std::vector<Meeting::Segment> transcript = {})
{
    Meeting m(QUuid::createUuid(), at(day), true);
    m.title = title;
    m.status = Meeting::Status::ready();
    m.transcript = std::move(transcript);
    return m;
}

// A store whose records hold the words a search can trip over: diacritics, letters that fold
// to two, a word in each field, text with line feeds, quotes and the index's own syntax words.
class MeetingLibraryIndexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Meeting plan = record(QStringLiteral("Café budget"), 2,
            { { "You", "Shall we ship the Straße plan on Friday?", 1.0 },
                { "Speaker 1", "Friday works, \"quoted\" AND fine", 2.0 },
                { "Speaker 2", "a line\nwith a feed and naïve résumé", 3.0 } });
        plan.summary = QStringLiteral("We agreed to ship the beta.");
        plan.keyPoints = QStringList { QStringLiteral("Beta is ready"), QStringLiteral("ΣΊΣΥΦΟΣ") };
        plan.decisions = QStringList { QStringLiteral("Ship on Friday") };
        plan.actionItems = { QStringLiteral("Robin: send the deck"), QStringLiteral("Sam: call") };
        plan.folder = QStringLiteral("Clients");
        plan.calendarTitle = QStringLiteral("Weekly");
        Meeting untitled = record(QString(), 3,
            { { "Ann", "the zeppelin lands at noon", 1.0 },
                { "Bo", "ﬁnal offer: 🙂 emoji e\u0301cole", 2.0 } });
        untitled.summary = QStringLiteral("Hiring plan, budget of Q3.");
        untitled.hasVideo = true;
        untitled.sourceName = QStringLiteral("call.mp4");
        Meeting voice
            = record(QStringLiteral("Voice note"), 4, { { "You", "remember the milk", 1.0 } });
        voice.setKind(Meeting::Kind::voiceMessage);
        voice.isDemo = true;
        Meeting failed = record(QStringLiteral("Broken"), 1);
        failed.status = Meeting::Status::failed(QStringLiteral("The key was refused."));
        failed.summary = QStringLiteral("x");
        std::vector<Meeting::Segment> long_;
        for (int i = 0; i < 400; ++i)
            long_.push_back(
                { "Speaker 1", QStringLiteral("filler line %1 about nothing").arg(i), double(i) });
        long_.push_back({ "Speaker 2", "the very last word is OR (star*)", 500.0 });
        Meeting lengthy = record(QStringLiteral("Long one"), 5, long_);
        for (Meeting* m : { &plan, &untitled, &voice, &failed, &lengthy })
            ASSERT_TRUE(store.save(*m).has_value());
        store.saveMyNotes(MyNotes { { { QStringLiteral("bring a pencil"), 5.0 },
                              { QStringLiteral("ask about Zürich"), std::nullopt } } },
            untitled.id);
    }

    std::vector<Meeting> records() const { return store.loadAll(); }
    static std::vector<QUuid> ids(const std::vector<Meeting>& records)
    {
        std::vector<QUuid> list;
        for (const Meeting& m : records)
            list.push_back(m.id);
        return list;
    }
    // Every query answers as the library's own search over the records read whole.
    void expectSearchesAsTheLibrary(MeetingLibraryIndex& index, const char* when)
    {
        const std::vector<Meeting> all = records();
        const auto notes = [&](const Meeting& m) { return store.loadMyNotes(m.id).text(); };
        const char* queries[] = { "budget", "BUDGET cafe", "b", "e", "zz", "ss", "strasse",
            "STRAßE plan", "fi", "final", "σίσυφος", "\"quoted\"", "\"", "and", "AND fine", "OR",
            "(star*)", "star", "you:", "speaker 1", "speaker 2: a", "naive resume", "ecole", "🙂",
            "ü", "zurich", "pencil zeppelin", "zeppelin", "noon friday", "feed", "line with",
            "filler line 399", "last word", "milk", "beta ship", "Q3.", "x", "refused", "  ",
            "no such words", "robin: send" };
        for (const char* query : queries) {
            const auto found = index.search(QString::fromUtf8(query), ids(all), {});
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, MeetingLibrary::search(QString::fromUtf8(query), all, notes))
                << when << ": " << query;
        }
    }

    QTemporaryDir dir;
    MeetingStore store { dir.filePath(QStringLiteral("meetings")) };
    QString path = MeetingLibraryIndex::defaultPath(store);
};

TEST_F(MeetingLibraryIndexTest, ListsAndSearchesAsTheRecordsReadWhole)
{
    MeetingLibraryIndex index(store, path);
    EXPECT_TRUE(index.listings().empty());
    std::vector<Meeting> listed;
    index.refresh([&](MeetingLibraryChange change) {
        EXPECT_TRUE(change.removed.empty());
        listed.insert(listed.end(), change.listed.begin(), change.listed.end());
        return true;
    });
    const auto byStart
        = [](const Meeting& a, const Meeting& b) { return a.startedAt > b.startedAt; };
    std::vector<Meeting> expected;
    for (const Meeting& m : records())
        expected.push_back(MeetingLibrary::listing(m));
    std::stable_sort(listed.begin(), listed.end(), byStart);
    EXPECT_EQ(listed, expected);
    expectSearchesAsTheLibrary(index, "first reading");

    // Opened again, it lists and searches from its file alone.
    MeetingLibraryIndex reopened(store, path);
    std::vector<Meeting> kept = reopened.listings();
    std::stable_sort(kept.begin(), kept.end(), byStart);
    EXPECT_EQ(kept, expected);
    expectSearchesAsTheLibrary(reopened, "reopened");
    bool read = false;
    reopened.refresh([&](MeetingLibraryChange) { return read = true; });
    EXPECT_FALSE(read) << "nothing changed on disk";

    // The file is the user's alone.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & 0x0077, 0);
    // The store's own listing does not take the index's folder for a record.
    EXPECT_EQ(store.loadAll().size(), 5u);
}

// A record that changed, went or came, and notes that changed, while no list was open: the
// next reading finds them by their files; one record read on its own does the same.
TEST_F(MeetingLibraryIndexTest, FollowsRecordsAndNotesThatChanged)
{
    {
        MeetingLibraryIndex index(store, path);
        index.refresh([](MeetingLibraryChange) { return true; });
    }
    std::vector<Meeting> all = records();
    const Meeting& plan = all[3];
    ASSERT_EQ(plan.title, "Café budget");
    store.update(plan.id, [](Meeting& m) {
        m.transcript = { { "Ann", "now about the zeppelin only", 1.0 } };
        m.title = QStringLiteral("Renamed");
    });
    const QUuid gone = all[0].id;
    store.remove(gone);
    store.saveMyNotes(
        MyNotes { { { QStringLiteral("pick up the Friday deck"), std::nullopt } } }, all[1].id);
    Meeting added = record(QStringLiteral("New one"), 6, { { "You", "budget zeppelin", 1.0 } });
    ASSERT_TRUE(store.save(added).has_value());

    MeetingLibraryIndex index(store, path);
    EXPECT_EQ(index.listings().size(), 5u);
    QSet<QUuid> listed;
    QSet<QUuid> removed;
    index.refresh([&](MeetingLibraryChange change) {
        for (const Meeting& m : change.listed)
            listed.insert(m.id);
        for (const QUuid& id : change.removed)
            removed.insert(id);
        return true;
    });
    EXPECT_EQ(listed, (QSet<QUuid> { plan.id, all[1].id, added.id }));
    EXPECT_EQ(removed, (QSet<QUuid> { gone }));
    expectSearchesAsTheLibrary(index, "read again");

    // One record at a time, as the store's notices ask.
    store.update(added.id, [](Meeting& m) { m.transcript.clear(); });
    const MeetingLibraryChange one = index.refresh(added.id);
    ASSERT_EQ(one.listed.size(), 1u);
    EXPECT_TRUE(one.listed[0].transcript.empty());
    store.remove(plan.id);
    EXPECT_EQ(index.refresh(plan.id).removed, std::vector<QUuid> { plan.id });
    expectSearchesAsTheLibrary(index, "one record");
    MeetingLibraryIndex again(store, path);
    EXPECT_EQ(again.listings().size(), 4u);
    expectSearchesAsTheLibrary(again, "reopened after single reads");
}

TEST_F(MeetingLibraryIndexTest, StartsOverFromADamagedOrOutdatedFile)
{
    const auto rebuilt = [&](const char* when) {
        MeetingLibraryIndex index(store, path);
        std::size_t count = index.listings().size();
        index.refresh([&](MeetingLibraryChange change) {
            count += change.listed.size();
            return true;
        });
        EXPECT_EQ(count, 5u) << when;
        expectSearchesAsTheLibrary(index, when);
    };
    rebuilt("new");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("SQLite format 3") + QByteArray(8192, '\x5a'));
    }
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    rebuilt("damaged");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        sqlite3_exec(
            db, "UPDATE meta SET value = 'older' WHERE key = 'version'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    rebuilt("of another version");
    QFile::remove(path);
    rebuilt("missing");

    // Where no file can be made, the records are read and searched all the same.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    rebuilt("no file");
}

// The plain reading of the snippet, character by character, against the one that reads only
// as far as its window.
QString plainSnippet(const QString& raw, const QString& word)
{
    const QStringList characters = Text::graphemes(QString(raw).replace(u'\n', u' '));
    QString folded;
    std::vector<qsizetype> owner;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString f = Text::foldCaseAndDiacritics(characters[i]);
        folded += f;
        owner.insert(owner.end(), std::size_t(f.size()), i);
    }
    const QString needle = Text::foldCaseAndDiacritics(word);
    const qsizetype found = needle.isEmpty() ? -1 : folded.indexOf(needle);
    const qsizetype count = characters.size();
    if (found < 0)
        return characters.mid(0, 80).join(QString());
    const qsizetype first = owner[std::size_t(found)];
    const qsizetype last = owner[std::size_t(found + needle.size() - 1)] + 1;
    qsizetype start = std::max<qsizetype>(first - 30, 0);
    qsizetype end = std::min<qsizetype>(last + 50, count);
    for (qsizetype i = start; start > 0 && i < first; ++i) {
        if (characters[i] == u" ") {
            start = i + 1;
            break;
        }
    }
    for (qsizetype i = end - 1; end < count && i >= last; --i) {
        if (characters[i] == u" ") {
            end = i;
            break;
        }
    }
    QString excerpt = characters.mid(start, end - start).join(QString());
    while (!excerpt.isEmpty() && (excerpt.front() == u' ' || excerpt.front() == u'\t'))
        excerpt.remove(0, 1);
    while (!excerpt.isEmpty() && (excerpt.back() == u' ' || excerpt.back() == u'\t'))
        excerpt.chop(1);
    return (start > 0 ? QString(QChar(0x2026)) : QString()) + excerpt
        + (end < count ? QString(QChar(0x2026)) : QString());
}

TEST(MeetingLibrarySnippet, ReadsAsFarAsItsWindowAndCutsAsTheWholeText)
{
    QString filler;
    for (int i = 0; i < 30; ++i)
        filler += QStringLiteral("mot%1 ").arg(i);
    const struct
    {
        QString text;
        QString word;
    } cases[] = {
        { filler + "Straße " + filler, "STRASSE" },
        { filler + "e\u0301cole e\u0301te\u0301 " + filler, "ecole" },
        { "🙂🙂 " + filler + " 🇫🇷🇫🇷 flag " + filler, "flag" },
        { filler + "ﬁnal " + filler, "fin" },
        { "naïve\nrésumé\r\nline " + filler, "resume" },
        { filler + "\tΣΊΣΥΦΟΣ end", "σίσυφος" },
        { "short café", "CAFÉ" },
        { filler + "tail", "tail" },
        { filler + "nothing here é", "absent" },
        { "é", "" },
        { QString(), "x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingLibrary::snippet(c.text, c.word), plainSnippet(c.text, c.word))
            << c.text.toStdString() << " / " << c.word.toStdString();
}

} // namespace
} // namespace lumavert
