#include "core/finishing/OrdinaryWords.h"
#include "core/finishing/CommonWords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lumavert;

namespace {

QString writeList(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

} // namespace

TEST(OrdinaryWords, NothingIsKnownBeforeLoading)
{
    QTemporaryDir dir;
    OrdinaryWords words({ writeList(dir, QStringLiteral("list"), "the\n") });
    EXPECT_FALSE(words.contains(QStringLiteral("the")));
    words.load();
    EXPECT_TRUE(words.contains(QStringLiteral("the")));
}

TEST(OrdinaryWords, InflectedFormsOfBaseWords)
{
    QTemporaryDir dir;
    const QString web2
        = writeList(dir, QStringLiteral("web2"), "run\nberry\nbake\ncat\n\na\nstar\n");
    const QString names = writeList(dir, QStringLiteral("names"),
        "John\nMa\xc3\xaf"
        "a\n");
    OrdinaryWords words({ dir.filePath(QStringLiteral("missing")), web2, names });
    words.load();
    struct Case
    {
        const char* word;
        bool known;
    };
    const Case cases[] = {
        { "Running", true }, // doubled final consonant
        { "berries", true },
        { "baked", true },
        { "cats", true },
        { "John\u2019s", true },
        { "john's", true },
        { "STARS", true },
        { "baker", true },
        { "as", false }, // too short for the suffix rules
        { "ass", false },
        { "Ma\u00efa", true },
        { "Tomasz", false },
        { "ing", false },
        { "catses", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(words.contains(QString::fromUtf8(c.word)), c.known) << c.word;
}

TEST(OrdinaryWords, MissingListsLeaveEveryWordUnknown)
{
    OrdinaryWords words({ QStringLiteral("/nonexistent/web2") });
    words.load();
    EXPECT_FALSE(words.contains(QStringLiteral("the")));
}

TEST(OrdinaryWords, SystemListKnowsEverydayWords)
{
    if (!QFile::exists(QStringLiteral("/usr/share/dict/american-english")))
        GTEST_SKIP() << "no system word list";
    OrdinaryWords::shared().load();
    EXPECT_TRUE(OrdinaryWords::shared().contains(QStringLiteral("meetings")));
    EXPECT_FALSE(OrdinaryWords::shared().contains(QStringLiteral("Zephyrinexq")));
}

// The words live in a sorted file in the cache folder; whatever state that file is found in, the
// answers are those of the lists, down to the first and the last word in byte order.
TEST(OrdinaryWords, AnswersTheSameWhateverTheCacheFileHolds)
{
    enum class Before {
        nothing,
        earlierLoad,
        truncated,
        damagedHeader,
        listGrew,
        folderUnwritable
    };
    struct Case
    {
        const char* name;
        Before before;
    };
    const Case cases[] = {
        { "no cache file yet", Before::nothing },
        { "file of an earlier load", Before::earlierLoad },
        { "file cut short", Before::truncated },
        { "first line overwritten", Before::damagedHeader },
        { "a list grew since", Before::listGrew },
        { "cache folder cannot be made", Before::folderUnwritable },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // Unsorted, mixed case, repeated, and the second list without a final newline.
        const QString first = writeList(dir, QStringLiteral("first"),
            "Zyzzyva\nmeeting\nAardvark\nmeeting\n\xc3\xa9"
            "b\xc3\xa8ne\nbudget\n");
        const QString second = writeList(dir, QStringLiteral("second"), "Quentin\nbudget");
        QString cache = dir.filePath(QStringLiteral("cache"));
        if (c.before == Before::folderUnwritable) {
            writeList(dir, QStringLiteral("plain-file"), "x");
            cache = dir.filePath(QStringLiteral("plain-file/cache"));
        }
        const QStringList lists { first, dir.filePath(QStringLiteral("missing")), second };
        if (c.before != Before::nothing && c.before != Before::folderUnwritable) {
            OrdinaryWords earlier(lists, cache);
            earlier.load();
            ASSERT_TRUE(earlier.contains(QStringLiteral("zyzzyva"))) << c.name;
            QFile file(earlier.cacheFile());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << c.name;
            if (c.before == Before::truncated)
                file.resize(file.size() / 2);
            if (c.before == Before::damagedHeader)
                file.write("x");
            if (c.before == Before::listGrew)
                writeList(dir, QStringLiteral("second"), "Quentin\nbudget\nwombat\n");
        }
        OrdinaryWords words(lists, cache);
        words.load();
        const bool grew = c.before == Before::listGrew;
        const std::pair<const char*, bool> answers[] = {
            { "aardvark", true },
            { "Zyzzyva", true },
            { "\xc3\xa9"
              "b\xc3\xa8nes",
                true },
            { "meetings", true },
            { "budget", true },
            { "quentin", true },
            { "wombat", grew },
            { "aardvar", false },
            { "zyzzyvaa", false },
            { "a", false },
            { "\xff", false },
            { "", false },
        };
        for (const auto& [word, known] : answers)
            EXPECT_EQ(words.contains(QString::fromUtf8(word)), known) << c.name << ": " << word;
    }
}

// The cache is searched by halving, so it must hold every word of the lists once, lower-cased,
// in exact byte order: words alike in their first eight bytes, upper-case letters outside ASCII,
// bytes that are no UTF-8 and lines of one letter among them.
TEST(OrdinaryWords, TheCacheHoldsEachLowerCasedWordOnceInByteOrder)
{
    QTemporaryDir dir;
    const QByteArray lists[] = {
        "abbreviation\nAbbreviated\nabbreviate\nabbreviations\nabbreviatE\nB\nb\na\n",
        "\xc3\x89"
        "b\xc3\xa8ne\n\xc3\xa9"
        "b\xc3\xa8ne\n\xce\xa3\xce\xbf\xcf\x86\xce\xaf\xce\xb1\nZ\xff"
        "z\n"
        "supercalifragilistic\nsupercalifragilisti\nSUPERCALIFRAGILISTIC\n\n\nzebra",
    };
    QStringList paths;
    QByteArray all;
    for (const QByteArray& list : lists) {
        paths << writeList(dir, QStringLiteral("list%1").arg(paths.size()), list);
        all += list + '\n';
    }
    std::vector<QByteArray> expected;
    for (const QByteArray& line : QString::fromUtf8(all).toLower().toUtf8().split('\n')) {
        if (!line.isEmpty())
            expected.push_back(line);
    }
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

    OrdinaryWords words(paths, dir.filePath(QStringLiteral("cache")));
    words.load();
    QFile cache(words.cacheFile());
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    cache.readLine();
    QList<QByteArray> stored = cache.readAll().split('\n');
    ASSERT_EQ(stored.takeLast(), QByteArray());
    EXPECT_EQ(std::vector<QByteArray>(stored.begin(), stored.end()), expected);
    for (const QByteArray& word : expected)
        EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word.toStdString();
}

TEST(CommonWords, ShippedListIsFoundAndLowerCased)
{
    EXPECT_TRUE(CommonWords::contains(QStringLiteral("The")));
    EXPECT_TRUE(CommonWords::contains(QStringLiteral("meeting")));
    EXPECT_FALSE(CommonWords::contains(QStringLiteral("Kubernetes")));
    for (const QString& word : CommonWords::words())
        EXPECT_EQ(word, word.toLower());
}

TEST(CommonWords, FoundInAnInstalledDataFolder)
{
    QTemporaryDir root;
    const QString installed = root.filePath(QStringLiteral("share/lumavert"));
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/LumavertCore_LumavertCore.bundle")));
    writeList(root,
        QStringLiteral("share/lumavert/LumavertCore_LumavertCore.bundle/common_words.json"),
        "[\"zyx\"]");
    EXPECT_EQ(CommonWords::load({ root.filePath(QStringLiteral("nowhere")), installed }),
        QSet<QString> { QStringLiteral("zyx") });
    EXPECT_TRUE(CommonWords::load({ root.filePath(QStringLiteral("nowhere")) }).isEmpty());
}

TEST(CommonWords, MalformedResourceGivesNothing)
{
    EXPECT_EQ(CommonWords::parse("[\"the\", \"a\"]"),
        (QSet<QString> { QStringLiteral("the"), QStringLiteral("a") }));
    EXPECT_TRUE(CommonWords::parse("{\"the\": 1}").isEmpty());
    EXPECT_TRUE(CommonWords::parse("[\"the\", 3]").isEmpty());
    EXPECT_TRUE(CommonWords::parse("not json").isEmpty());
}
