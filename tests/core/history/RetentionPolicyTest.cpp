#include "core/history/RetentionPolicy.h"
#include "tests/core/history/HistorySessionFixture.h"
#include "tests/core/history/LogCapture.h"

#include <set>

namespace lumavert {
namespace {

using Status = SessionMeta::Status;

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC);
constexpr qint64 kDay = 24 * 60;

class RetentionPolicyTest : public test::HistorySessionFixture
{
protected:
    // A session with both audio files.
    void session(const QString& name, Status status, qint64 minutesAgo,
        std::optional<QString> raw = QStringLiteral("text"))
    {
        makeSession({ name, status, minutesAgo, 5000, std::move(raw) }, kNow);
        writeFile(FileLayout::audioFLAC(folderOf(name)), "flac");
    }
    bool hasAudio(const QString& name) const
    {
        return QFileInfo::exists(FileLayout::audioCAF(folderOf(name)))
            || QFileInfo::exists(FileLayout::audioFLAC(folderOf(name)));
    }
    bool hasBothFiles(const QString& name) const
    {
        return QFileInfo::exists(FileLayout::audioCAF(folderOf(name)))
            && QFileInfo::exists(FileLayout::audioFLAC(folderOf(name)));
    }
};

TEST_F(RetentionPolicyTest, ThePeriodDecidesWhichAudioGoes)
{
    struct Case
    {
        int days;
        std::set<QString> losing;
        int filesDeleted;
    };
    const std::vector<Case> cases {
        { 7, { "transcribed8d", "silent8d" }, 4 },
        { 0, {}, 0 },
        { 30, {}, 0 },
        { -1, { "transcribed8d", "silent8d", "transcribed6d", "justNow" }, 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        QDir(recordings).removeRecursively();
        session("transcribed8d", Status::inserted, 8 * kDay);
        session("transcribed6d", Status::copiedToClipboard, 6 * kDay);
        session("failed8d", Status::failed, 8 * kDay, std::nullopt);
        session("cancelled8d", Status::cancelled, 8 * kDay, std::nullopt);
        session("silent8d", Status::silent, 8 * kDay, std::nullopt);
        session("justNow", Status::recovered, 0);
        // Unfinished sessions keep their audio, transcript or not.
        session("queued8d", Status::queuedForRetry, 8 * kDay);
        session("transcribing8d", Status::transcribing, 8 * kDay);
        session("recordingNow", Status::recording, 0, std::nullopt);
        // Typed from on-device speech while offline: the cloud never heard it.
        session("typedOffline8d", Status::inserted, 8 * kDay);
        SessionMeta typedOffline = record(QStringLiteral("typedOffline8d"));
        typedOffline.onDeviceModel = QStringLiteral("on-device/en-US");
        ASSERT_TRUE(typedOffline.write(folderOf(QStringLiteral("typedOffline8d"))));
        test::LogCapture log;

        RetentionPolicy { c.days }.purge(recordings, kNow);

        for (const char* name :
            { "transcribed8d", "transcribed6d", "failed8d", "cancelled8d", "silent8d", "justNow",
                "queued8d", "transcribing8d", "recordingNow", "typedOffline8d" }) {
            if (c.losing.count(name)) {
                EXPECT_FALSE(hasAudio(name)) << name;
            } else {
                EXPECT_TRUE(hasBothFiles(name)) << name;
            }
            EXPECT_TRUE(QFileInfo::exists(FileLayout::metaJSON(folderOf(name)))) << name;
        }
        const QString line
            = QStringLiteral("RetentionPolicy: purged %1 audio file(s) older than %2d")
                  .arg(c.filesDeleted)
                  .arg(c.days);
        EXPECT_EQ(log.count(QStringLiteral("RetentionPolicy: purged")), c.filesDeleted > 0 ? 1 : 0);
        if (c.filesDeleted > 0) {
            EXPECT_TRUE(log.contains(line)) << line.toStdString();
        }
    }
}

TEST_F(RetentionPolicyTest, ALoneUploadCopyIsDeletedAndCountedOnce)
{
    makeSession({ "flacOnly", Status::inserted, 8 * kDay, 0, QStringLiteral("text") }, kNow);
    writeFile(FileLayout::audioFLAC(folderOf("flacOnly")), "flac");
    writeFile(recordings + QStringLiteral("/stray.txt"), "not a session");
    test::LogCapture log;

    RetentionPolicy { 7 }.purge(recordings, kNow);

    EXPECT_FALSE(QFileInfo::exists(FileLayout::audioFLAC(folderOf("flacOnly"))));
    EXPECT_TRUE(
        log.contains(QStringLiteral("RetentionPolicy: purged 1 audio file(s) older than 7d")));
    EXPECT_TRUE(QFileInfo::exists(recordings + QStringLiteral("/stray.txt")));
}

TEST_F(RetentionPolicyTest, ReceiptsOlderThanAWeekLoseTheirScreenWordsWhateverThePeriod)
{
    auto withReceipt = [&](const QString& name, qint64 minutesAgo, bool hints) {
        SessionMeta meta
            = makeSession({ name, Status::inserted, minutesAgo, 5000, QStringLiteral("t") }, kNow);
        SentItem item(SentItem::Kind::audioUpload, QStringLiteral("host"), QStringLiteral("model"),
            QStringLiteral("transcribe"));
        item.vocabularyTerms = 4;
        if (hints) {
            item.windowNames = 2;
            item.hints = QStringList { QStringLiteral("Zorblat"), QStringLiteral("Quexin") };
            item.hintSources = QStringList { QStringLiteral("window"), QStringLiteral("title") };
        }
        SentItem text(SentItem::Kind::text, QStringLiteral("host"), QStringLiteral("model"),
            QStringLiteral("polish"));
        meta.sent = DictationReceipt({ item, text }, false);
        EXPECT_TRUE(meta.write(folderOf(name)));
        return meta;
    };
    withReceipt("old", 8 * kDay, true);
    const SessionMeta recent = withReceipt("recent", 6 * kDay, true);
    withReceipt("oldPlain", 8 * kDay, false);
    const QByteArray plainBytes = readFile(FileLayout::metaJSON(folderOf("oldPlain")));

    RetentionPolicy { 0 }.purge(recordings, kNow);

    const SessionMeta old = record("old");
    ASSERT_TRUE(old.sent.has_value());
    ASSERT_EQ(old.sent->items.size(), 2u);
    EXPECT_FALSE(old.sent->items[0].hints.has_value());
    EXPECT_FALSE(old.sent->items[0].hintSources.has_value());
    EXPECT_EQ(old.sent->items[0].windowNames, 2); // the counts stay
    EXPECT_EQ(old.sent->items[0].vocabularyTerms, 4);
    EXPECT_EQ(old.rawTranscript, QStringLiteral("t"));
    EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(folderOf("old")))); // period 0 keeps audio

    EXPECT_EQ(record("recent"), recent);
    EXPECT_EQ(readFile(FileLayout::metaJSON(folderOf("oldPlain"))), plainBytes); // not rewritten
}

TEST_F(RetentionPolicyTest, NoCopyOfTheRecordKeepsTheScreenWordsTheTrimRemoves)
{
    // Copies a killed write leaves beside the record: one trimmed before these copies were
    // cleaned, and one still to be trimmed.
    for (const bool trimmedAlready : { true, false }) {
        SCOPED_TRACE(trimmedAlready);
        QDir(recordings).removeRecursively();
        SessionMeta meta
            = makeSession({ "old", Status::inserted, 8 * kDay, 5000, QStringLiteral("t") }, kNow);
        SentItem item(SentItem::Kind::audioUpload, QStringLiteral("host"), QStringLiteral("model"),
            QStringLiteral("transcribe"));
        item.hints = QStringList { QStringLiteral("Zorblat") };
        meta.sent = DictationReceipt({ item }, false);
        const QString folder = folderOf("old");
        ASSERT_TRUE(meta.write(folder));
        const QByteArray withWords = readFile(FileLayout::metaJSON(folder));
        writeFile(FileLayout::metaJSON(folder) + QStringLiteral(".replaced-4"), withWords);
        writeFile(FileLayout::metaJSON(folder) + QStringLiteral(".tmp"), withWords);
        QFile stale(FileLayout::metaJSON(folder) + QStringLiteral(".tmp"));
        ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stale.setFileTime(kNow.addSecs(-3600), QFileDevice::FileModificationTime));
        stale.close();
        if (trimmedAlready) {
            meta.sent->items[0].hints.reset();
            ASSERT_TRUE(meta.write(folder));
        }

        RetentionPolicy { 0 }.purge(recordings, kNow);

        QStringList holding;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (readFile(QDir(folder).filePath(name)).contains("Zorblat"))
                holding << name;
        }
        EXPECT_EQ(holding, QStringList());
        EXPECT_TRUE(QFileInfo::exists(FileLayout::metaJSON(folder)));
        EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(folder)));
    }
}

TEST_F(RetentionPolicyTest, LinksInsideTheRecordingsFolderAreNeverFollowed)
{
    // A linked session folder leads outside; a linked record points at another folder's.
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    SessionMeta theirs(QUuid::createUuid(), kNow.addSecs(-30 * kDay * 60), Status::inserted);
    theirs.rawTranscript = QStringLiteral("theirs");
    theirs.sent = DictationReceipt();
    SentItem item;
    item.hints = QStringList { QStringLiteral("screen words") };
    theirs.sent->items.push_back(item);
    ASSERT_TRUE(theirs.write(outside));
    writeFile(FileLayout::audioCAF(outside), QByteArray(5000, '\0'));
    const QByteArray record = readFile(FileLayout::metaJSON(outside));
    ASSERT_TRUE(QFile::link(outside, folderOf(QStringLiteral("linked"))));
    ASSERT_TRUE(QDir().mkpath(folderOf(QStringLiteral("linkedMeta"))));
    ASSERT_TRUE(QFile::link(FileLayout::metaJSON(outside),
        FileLayout::metaJSON(folderOf(QStringLiteral("linkedMeta")))));
    writeFile(FileLayout::audioCAF(folderOf(QStringLiteral("linkedMeta"))), QByteArray(5000, '\0'));

    RetentionPolicy { -1 }.purge(recordings, kNow);
    EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(outside)));
    EXPECT_TRUE(QFileInfo::exists(FileLayout::audioCAF(folderOf(QStringLiteral("linkedMeta")))));
    EXPECT_EQ(readFile(FileLayout::metaJSON(outside)), record);

    // A record write never goes through a link either.
    SessionMeta ours(QUuid::createUuid(), kNow, Status::inserted);
    EXPECT_FALSE(ours.write(folderOf(QStringLiteral("linkedMeta"))));
    EXPECT_EQ(readFile(FileLayout::metaJSON(outside)), record);
}

TEST(RetentionPolicyRuleTest, CutoffsPerPeriod)
{
    EXPECT_EQ(RetentionPolicy { 0 }.cutoff(kNow), std::nullopt);
    EXPECT_EQ(RetentionPolicy { 7 }.cutoff(kNow), kNow.addDays(-7));
    EXPECT_EQ(RetentionPolicy { -1 }.cutoff(kNow), kNow.addSecs(60));
    EXPECT_EQ(RetentionPolicy { -30 }.cutoff(kNow), kNow.addSecs(60));
}

} // namespace
} // namespace lumavert
