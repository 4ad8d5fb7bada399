#include "core/history/HistoryRecall.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace lumavert {
namespace {

DictationRecord row(const QString& status, std::optional<QString> cleaned,
    std::optional<QString> raw = std::nullopt, std::optional<QString> errorCode = std::nullopt)
{
    DictationRecord record;
    record.id = QStringLiteral("ID");
    record.folder = QStringLiteral("/r/x");
    record.startedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    record.status = status;
    record.cleanedTranscript = std::move(cleaned);
    record.rawTranscript = std::move(raw);
    record.errorCode = std::move(errorCode);
    return record;
}

TEST(HistoryRecallTest, WhichRowsMayBePastedAgain)
{
    struct Case
    {
        DictationRecord record;
        bool recallable;
    };
    const std::vector<Case> cases {
        { row("inserted", "hi"), true },
        { row("copiedToClipboard", "hi"), true },
        { row("awaitingChip", "hi"), true },
        { row("heldSecure", "hi"), true },
        { row("recovered", std::nullopt, "raw only"), true },
        { row("failed", "hi"), false },
        { row("queuedForRetry", "hi"), false },
        { row("someFutureStatus", "hi"), false },
        { row("inserted", "", "raw has text"), false }, // an empty cleaned text wins
        { row("inserted", " \n\t "), false },
        { row("inserted", std::nullopt), false },
        { row("inserted", "hi", std::nullopt, "agent_answer"), false },
        { row("inserted", "hi", std::nullopt, "voice_edit_unchanged"), false },
        { row("inserted", "hi", std::nullopt, "agent_edit"), true },
        { row("inserted", "hi", std::nullopt, "snippet"), true },
        { row("inserted", "hi", std::nullopt, "voice_edit"), true },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(HistoryRecall::isRecallable(cases[i].record), cases[i].recallable)
            << "case " << i;
}

TEST(HistoryRecallTest, LatestSkipsNewerRowsThatMayNotBePasted)
{
    const std::vector<DictationRecord> newestFirst {
        row("failed", "newest but failed"),
        row("inserted", "agent said", std::nullopt, "agent_answer"),
        row("inserted", "  the one \n"),
        row("inserted", "older"),
    };
    EXPECT_EQ(HistoryRecall::latest(newestFirst), QStringLiteral("  the one \n"));
    EXPECT_EQ(HistoryRecall::latest({ row("failed", "x") }), std::nullopt);
    EXPECT_EQ(HistoryRecall::latest({}), std::nullopt);
}

TEST(DictationRecordTest, TextPrefersThePresentCleanedTranscript)
{
    EXPECT_EQ(row("inserted", "", "raw").text(), QString());
    EXPECT_EQ(row("inserted", std::nullopt, " raw ").text(), QStringLiteral(" raw "));
    EXPECT_EQ(row("inserted", std::nullopt).text(), QString());
}

TEST(DictationRecordTest, BuiltFromASessionRecordAndEncodedWithTwelveKeys)
{
    SessionMeta meta(QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}")),
        QDateTime(QDate(2026, 2, 1), QTime(9, 5, 3), Qt::UTC), SessionMeta::Status::failed);
    meta.targetAppName = QStringLiteral("Mail");
    meta.audioDurationSeconds = 4.5;
    meta.errorCode = QStringLiteral("bad_request");
    meta.errorMessage = QStringLiteral("nope");
    meta.modelID = QStringLiteral("not in the row");
    const DictationRecord record(meta, QStringLiteral("/r/20260201-090503-1B4E28BA"));
    EXPECT_EQ(record.id, QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(record.status, QStringLiteral("failed"));
    EXPECT_EQ(record.durationSeconds, 4.5);

    const QJsonObject json = record.toJson();
    EXPECT_EQ(json.keys(),
        (QStringList { "durationSeconds", "errorCode", "errorMessage", "folder", "id", "startedAt",
            "status", "targetAppName" }));
    auto back = DictationRecord::fromJson(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, record);

    QJsonObject broken = json;
    broken.insert(QStringLiteral("durationSeconds"), QStringLiteral("long"));
    EXPECT_FALSE(DictationRecord::fromJson(broken).has_value());
}

} // namespace
} // namespace lumavert
