#include "core/history/SessionMeta.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace lumavert;

namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

SessionMeta fullRecord()
{
    SessionMeta meta(QUuid::fromString(QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-90a1b2c3d4e5")),
        utc("2025-03-04T09:15:02Z"), SessionMeta::Status::copiedToClipboard);
    meta.targetAppBundleID = QStringLiteral("org.gnome.TextEditor");
    meta.targetAppName = QStringLiteral("Text Editor");
    meta.audioDurationSeconds = 12.5;
    meta.gapMarkers = { 3.25, 7.5 };
    meta.rawTranscript = QStringLiteral("hello wrld");
    meta.cleanedTranscript = QStringLiteral("Hello world.");
    meta.errorCode = QStringLiteral("snippet");
    meta.errorMessage = QStringLiteral("detail");
    meta.modelID = QStringLiteral("gemini-2.5-flash");
    meta.pipelineSeconds = 1.75;
    meta.noiseFloorDBFS = -61.5;
    meta.speechPeakDBFS = -12.25;
    meta.aiSource = QStringLiteral("account");
    meta.appliedRules = QStringList { QStringLiteral("wrld → world") };
    meta.localSilence = SessionMeta::LocalSilence { false, -60.0, 14, 3, 21.33 };
    meta.speechLikelihood = 0.125;
    meta.spokenTranscript = QStringLiteral("hallo welt");
    meta.translatedTo = QStringLiteral("en");
    meta.translation = QStringLiteral("done");
    meta.finishing = QStringLiteral("polish+translate");
    meta.writingMode = QStringLiteral("clean");
    meta.matchedStyle = QStringLiteral("casual");
    meta.sanity = QStringLiteral("falseAlarm");
    SentItem item(SentItem::Kind::audioUpload, QStringLiteral("lumavert"),
        QStringLiteral("lumavert-edge"), QStringLiteral("transcribe"));
    item.times = 2;
    item.hints = QStringList { QStringLiteral("Zoë") };
    item.hintSources = QStringList { QStringLiteral("window") };
    meta.sent = DictationReceipt({ item }, false, QStringLiteral("on-device/en_US"));
    meta.purpose = QStringLiteral("ask");
    meta.onDeviceModel = QStringLiteral("on-device/en_US");
    meta.droppedAudioBuffers = 3;
    return meta;
}

QJsonObject minimalObject()
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5"));
    o.insert(QStringLiteral("startedAt"), QStringLiteral("2025-03-04T09:15:02Z"));
    o.insert(QStringLiteral("status"), QStringLiteral("inserted"));
    o.insert(QStringLiteral("gapMarkers"), QJsonArray());
    return o;
}

std::optional<SessionMeta> decode(const QJsonObject& o)
{
    return SessionMeta::decoded(QJsonDocument(o).toJson());
}

} // namespace

TEST(SessionMeta, WrittenRecordReadsBackEqualWithStartTruncatedToSeconds)
{
    QTemporaryDir dir;
    SessionMeta meta = fullRecord();
    meta.startedAt = meta.startedAt.addMSecs(789);
    ASSERT_TRUE(meta.write(dir.path()));

    auto back = SessionMeta::read(dir.path());
    ASSERT_TRUE(back.has_value());
    SessionMeta expected = meta;
    expected.startedAt = utc("2025-03-04T09:15:02Z");
    EXPECT_EQ(*back, expected);
}

TEST(SessionMeta, FileFormatUsesUpperCaseIdUtcSecondsRawStatusAndSortedKeys)
{
    QTemporaryDir dir;
    SessionMeta meta = fullRecord();
    meta.startedAt = QDateTime(
        QDate(2025, 3, 4), QTime(10, 15, 2, 400), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    ASSERT_TRUE(meta.write(dir.path()));

    QFile file(QDir(dir.path()).filePath(QStringLiteral("meta.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("\"id\": \"6F1C2D3E-4A5B-4C6D-8E7F-90A1B2C3D4E5\""));
    EXPECT_TRUE(bytes.contains("\"startedAt\": \"2025-03-04T09:15:02Z\""));
    EXPECT_TRUE(bytes.contains("\"status\": \"copiedToClipboard\""));
    EXPECT_FALSE(bytes.contains("null"));
    // Pretty-printed, one member per line, keys in sorted order.
    EXPECT_LT(bytes.indexOf("\"aiSource\""), bytes.indexOf("\"appliedRules\""));
    EXPECT_LT(bytes.indexOf("\"appliedRules\""), bytes.indexOf("\"audioDurationSeconds\""));
    EXPECT_LT(bytes.indexOf("\"startedAt\""), bytes.indexOf("\"status\""));
    EXPECT_GT(bytes.count('\n'), 25);
}

TEST(SessionMeta, AbsentOptionalsAreLeftOut)
{
    SessionMeta meta(
        QUuid::createUuid(), utc("2025-03-04T09:15:02Z"), SessionMeta::Status::recording);
    const QJsonObject o = meta.toJson();
    EXPECT_EQ(o.keys(), (QStringList { "gapMarkers", "id", "startedAt", "status" }));
    EXPECT_TRUE(o.value(QStringLiteral("gapMarkers")).isArray());
}

TEST(SessionMeta, OldFileWithOnlyRequiredKeysReads)
{
    auto meta = decode(minimalObject());
    ASSERT_TRUE(meta.has_value());
    EXPECT_EQ(meta->status, SessionMeta::Status::inserted);
    EXPECT_TRUE(meta->gapMarkers.empty());
    SessionMeta expected(meta->id, utc("2025-03-04T09:15:02Z"), SessionMeta::Status::inserted);
    EXPECT_EQ(*meta, expected);
}

TEST(SessionMeta, NullOptionalsReadAsAbsentAndUnknownKeysAreDropped)
{
    QTemporaryDir dir;
    QJsonObject o = minimalObject();
    o.insert(QStringLiteral("rawTranscript"), QJsonValue::Null);
    o.insert(QStringLiteral("localSilence"), QJsonValue::Null);
    o.insert(QStringLiteral("sent"), QJsonValue::Null);
    o.insert(QStringLiteral("someFutureKey"), QStringLiteral("x"));
    auto meta = decode(o);
    ASSERT_TRUE(meta.has_value());
    EXPECT_FALSE(meta->rawTranscript.has_value());
    EXPECT_FALSE(meta->localSilence.has_value());
    EXPECT_FALSE(meta->sent.has_value());

    ASSERT_TRUE(meta->write(dir.path()));
    QFile file(QDir(dir.path()).filePath(QStringLiteral("meta.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("someFutureKey"));
}

TEST(SessionMeta, DamagedFilesAreUnreadableAsAWhole)
{
    struct Case
    {
        const char* name;
        std::function<void(QJsonObject&)> damage;
    };
    const Case cases[] = {
        { "no gapMarkers", [](QJsonObject& o) { o.remove(QStringLiteral("gapMarkers")); } },
        { "no id", [](QJsonObject& o) { o.remove(QStringLiteral("id")); } },
        { "no startedAt", [](QJsonObject& o) { o.remove(QStringLiteral("startedAt")); } },
        { "no status", [](QJsonObject& o) { o.remove(QStringLiteral("status")); } },
        { "unknown status", [](QJsonObject& o) { o.insert(QStringLiteral("status"), "done"); } },
        { "status in another case",
            [](QJsonObject& o) { o.insert(QStringLiteral("status"), "Inserted"); } },
        { "id not a UUID", [](QJsonObject& o) { o.insert(QStringLiteral("id"), "abc"); } },
        { "date not ISO",
            [](QJsonObject& o) { o.insert(QStringLiteral("startedAt"), "4 March 2025"); } },
        { "gap marker not a number",
            [](QJsonObject& o) { o.insert(QStringLiteral("gapMarkers"), QJsonArray { "1" }); } },
        { "number of the wrong type",
            [](QJsonObject& o) { o.insert(QStringLiteral("audioDurationSeconds"), "12"); } },
        { "localSilence missing bufferMs",
            [](QJsonObject& o) {
                o.insert(QStringLiteral("localSilence"),
                    QJsonObject { { "silent", true }, { "floorDB", -50 }, { "buffersAbove6dB", 0 },
                        { "buffersAbove12dB", 0 } });
            } },
        { "receipt with unknown kind",
            [](QJsonObject& o) {
                QJsonObject item = SentItem(SentItem::Kind::text, "h", "m", "p").toJson();
                item.insert(QStringLiteral("kind"), "video");
                o.insert(QStringLiteral("sent"),
                    QJsonObject { { "items", QJsonArray { item } }, { "partial", false } });
            } },
    };
    ASSERT_TRUE(decode(minimalObject()).has_value());
    for (const Case& c : cases) {
        QJsonObject o = minimalObject();
        c.damage(o);
        EXPECT_FALSE(decode(o).has_value()) << c.name;
    }
    EXPECT_FALSE(SessionMeta::decoded("{\"id\": ").has_value());
    EXPECT_FALSE(SessionMeta::decoded("[]").has_value());
}

TEST(SessionMeta, MissingFileReadsAsNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(SessionMeta::read(dir.path()).has_value());
}

TEST(SessionMeta, NonFiniteNumbersAreLeftOutAndTheRecordIsStillWritten)
{
    QTemporaryDir dir;
    SessionMeta meta = fullRecord();
    const double inf = std::numeric_limits<double>::infinity();
    meta.noiseFloorDBFS = -inf; // a muted input
    meta.speechPeakDBFS = std::nan("");
    meta.gapMarkers = { 1.0, inf, 2.0 };
    meta.localSilence = SessionMeta::LocalSilence { true, -inf, 0, 0, 21.33 };
    ASSERT_TRUE(meta.write(dir.path()));

    auto back = SessionMeta::read(dir.path());
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->noiseFloorDBFS.has_value());
    EXPECT_FALSE(back->speechPeakDBFS.has_value());
    EXPECT_FALSE(back->localSilence.has_value());
    EXPECT_EQ(back->gapMarkers, (std::vector<double> { 1.0, 2.0 }));
    EXPECT_EQ(back->cleanedTranscript, meta.cleanedTranscript);
    EXPECT_EQ(back->sent, meta.sent);

    // The next step's write still goes through.
    back->status = SessionMeta::Status::inserted;
    ASSERT_TRUE(back->write(dir.path()));
    EXPECT_EQ(SessionMeta::read(dir.path())->status, SessionMeta::Status::inserted);
}

TEST(SessionMeta, WriteIntoMissingFolderFailsAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QString gone = QDir(dir.path()).filePath(QStringLiteral("gone"));
    EXPECT_FALSE(fullRecord().write(gone));
    EXPECT_FALSE(QDir(gone).exists());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(SessionMeta, StatusRawValuesAreTheCaseNames)
{
    const std::pair<SessionMeta::Status, const char*> table[] = {
        { SessionMeta::Status::recording, "recording" },
        { SessionMeta::Status::recorded, "recorded" },
        { SessionMeta::Status::transcribing, "transcribing" },
        { SessionMeta::Status::inserted, "inserted" },
        { SessionMeta::Status::copiedToClipboard, "copiedToClipboard" },
        { SessionMeta::Status::awaitingChip, "awaitingChip" },
        { SessionMeta::Status::heldSecure, "heldSecure" },
        { SessionMeta::Status::queuedForRetry, "queuedForRetry" },
        { SessionMeta::Status::recovered, "recovered" },
        { SessionMeta::Status::silent, "silent" },
        { SessionMeta::Status::cancelled, "cancelled" },
        { SessionMeta::Status::failed, "failed" },
    };
    for (const auto& [status, raw] : table) {
        EXPECT_EQ(SessionMeta::toRaw(status), QLatin1String(raw));
        EXPECT_EQ(SessionMeta::statusFromRaw(QLatin1String(raw)), status);
        const bool unfinished = status == SessionMeta::Status::recording
            || status == SessionMeta::Status::recorded
            || status == SessionMeta::Status::transcribing;
        EXPECT_EQ(SessionMeta::isUnfinished(status), unfinished) << raw;
    }
    EXPECT_FALSE(SessionMeta::statusFromRaw(QStringLiteral("")).has_value());
}
